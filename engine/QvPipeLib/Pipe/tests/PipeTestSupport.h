// Helpers shared by the pipe tests: the error record a call throws, reproducible test data, a UI
// callback, copying and forwarding link nodes, and a pipe run with a failure injected into one node.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Check/QvPassThroughNode.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"

namespace QvPipeTest {

// Runs f and answers the record of the QvError it throws ((-1, 0) when it throws none).
template <class F>
QvLib::QvErrorInfo Caught(F f) {
  try {
    f();
  } catch (const QvLib::QvError& e) {
    return QvLib::QvErrorInfo(e);
  }
  return QvLib::QvErrorInfo(-1, QvLib::kQvLevelNone);
}

// n bytes of a linear congruential sequence.
inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

// Counts its calls and notes the thread of the last one; answers false on call abortAt (0: never).
class GoOn : public QvPipeLib::QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override {
    ++calls;
    thread = std::this_thread::get_id();
    return abortAt == 0 || calls < abortAt;
  }
  std::thread::id thread;
  std::atomic<int> calls{0};
  int abortAt = 0;
};

// Copies its input through two cursors (ReadQueue/ReadSkip in, WriteBytes out) and notes the thread it
// ran on; calls thrower, when set, before passing byte failAt on (or at the end when failAt >= size).
class CopyLink : public QvPipeLib::QvLinkNode {
 public:
  CopyLink() : m_Out(GetDataStream()) {}
  void operator()() override {
    thread = std::this_thread::get_id();
    m_In.SetDataStream(GetSourceDataStream());
    try {
      unsigned char* p = nullptr;
      uint64_t seen = 0;
      while (unsigned long n = m_In.ReadQueue(p, QvPipeLib::QvBufStream::kAll, 0)) {
        if (thrower && seen + n > failAt) thrower();
        m_Out.WriteBytes(p, n);
        m_In.ReadSkip(n);
        seen += n;
      }
      if (thrower && seen >= failAt) thrower();
      m_Out.Finalize();
    } catch (...) {
      m_Out.FinalizeNoThrow();
      throw;
    }
  }
  void Reset() {
    QvLinkNode::Reset();
    m_Out.Reset();
  }
  std::function<void()> thrower;
  uint64_t failAt = 0;
  std::thread::id thread;

 private:
  QvPipeLib::QvBufStream m_In, m_Out;
};

// Forwards the very buffers it receives.
class PassLink : public QvPipeLib::QvPassThroughNode {
 protected:
  void OnBuffer(QvPipeLib::QvPipeBuffer&) override {}
};

// One kind of failure a node may meet, and the record the pipe run ends with.
struct Thrower {
  const char* name;
  std::function<void()> fn;
  QvLib::QvErrorInfo expect;
};

inline std::vector<Thrower> Throwers() {
  using QvLib::kQvLevelFatal;
  return {
      {"severe", [] { throw QvLib::QvSevereError(7010); }, {7010, QvLib::kQvLevelSevere}},
      {"fatal", [] { throw QvLib::QvFatalError(7008); }, {7008, kQvLevelFatal}},
      {"bad_alloc", [] { throw std::bad_alloc(); }, {7001, kQvLevelFatal}},
      {"std", [] { throw std::out_of_range(""); }, {7030, kQvLevelFatal}},
      {"other", [] { throw 42; }, {7030, kQvLevelFatal}},
  };
}

// Runs input through a source, two copy links and a target (on the calling thread or across threads)
// with every kind of failure after each of `times` bytes in each node, and expects the run to end with
// that failure's record.
inline void ExpectAFailureInAnyNodeEndsTheRun(const std::vector<uint8_t>& input,
                                              std::initializer_list<uint64_t> times, bool inlineRun) {
  for (const Thrower& t : Throwers()) {
    for (uint64_t at : times) {
      for (int where = 0; where < 4; ++where) {  // source, first link, second link, target
        SCOPED_TRACE(testing::Message() << t.name << " at " << at << " in node " << where);
        QvPipeLib::QvMemoryIn source(input);
        source.SetPieceSizes({65536, 4093});
        CopyLink link1;
        CopyLink link2;
        QvPipeLib::QvMemoryOut target;
        if (where == 0) source.FailAfter(at, t.fn);
        if (where == 1) link1.thrower = t.fn, link1.failAt = at;
        if (where == 2) link2.thrower = t.fn, link2.failAt = at;
        if (where == 3) target.FailAfter(at, t.fn);
        QvPipeLib::QvPipe pipe(source);
        pipe.AddNode(link1);
        pipe.AddNode(link2);
        pipe.SetTargetNode(target);
        GoOn goOn;
        QvLib::QvErrorInfo e =
            Caught([&] { inlineRun ? pipe.ExecuteInline(goOn) : pipe.Execute(goOn); });
        EXPECT_EQ(e.id, t.expect.id);
        EXPECT_EQ(e.level, t.expect.level);
      }
    }
  }
}

}  // namespace QvPipeTest
