// Pipes run on one thread (QvPipe::ExecuteInline): the data arrives whole through any chain of link
// nodes, every node runs on the calling thread and no pool thread is started, a failure anywhere ends
// the run with it, and data that outgrows the streams fails with 7001 instead of hanging. The nodes
// run threaded again afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "PipeTestSupport.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"

using namespace QvPipeLib;
using QvPipeTest::Caught;
using QvPipeTest::Pattern;
using QvLib::QvError;
using QvLib::QvErrorInfo;
using QvLib::kQvLevelFatal;
using QvLib::kQvLevelSevere;

namespace {

class GoOn : public QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override {
    thread = std::this_thread::get_id();
    return true;
  }
  std::thread::id thread;
};

// Copies its input through the byte cursors and notes the thread it ran on.
class CopyLink : public QvLinkNode {
 public:
  CopyLink() : m_Out(GetDataStream()) {}
  void operator()() override {
    thread = std::this_thread::get_id();
    m_In.SetDataStream(GetSourceDataStream());
    try {
      unsigned char* p = nullptr;
      uint64_t seen = 0;
      while (unsigned long n = m_In.ReadQueue(p, QvBufStream::kAll, 0)) {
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
  QvBufStream m_In, m_Out;
};

// Forwards the very buffers it receives.
class PassLink : public QvLinkNode {
 public:
  void operator()() override {
    QvDataStream* out = GetDataStream();
    QvPipeBuffer* spare = out->AcquireEmptyBuffer();
    try {
      QvPipeBuffer* data = nullptr;
      while (GetSourceDataStream()->SwapEmptyBufferForNextDataBuffer(spare, data)) {
        out->WriteDataBuffer(data);
        spare = out->AcquireEmptyBuffer();
      }
      out->WriteClose(&spare);
      out->SetNoMoreData();
    } catch (...) {
      try {
        out->WriteClose(&spare);
        out->SetNoMoreData();
      } catch (...) {
      }
      delete spare;
      throw;
    }
  }
};

}  // namespace

TEST(QvPipeInline, CopiesThroughLinkNodesOnTheCallingThreadWithoutPoolThreads) {
  const int poolThreads = QvNodeThreadPool::Instance().ThreadCount();
  const std::vector<std::vector<uint8_t>> inputs = {{}, Pattern(1), Pattern(20000), Pattern(256 * 1024 + 3)};
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.size());
    QvMemoryIn source(input);
    CopyLink copy1;
    PassLink pass;
    CopyLink copy2;
    QvMemoryOut target;
    QvPipe pipe(source);
    pipe.AddNode(copy1);
    pipe.AddNode(pass);
    pipe.AddNode(copy2);
    pipe.SetTargetNode(target);
    GoOn goOn;
    EXPECT_TRUE(pipe.ExecuteInline(goOn));
    EXPECT_EQ(target.Data(), input);
    EXPECT_EQ(copy1.thread, std::this_thread::get_id());
    EXPECT_EQ(copy2.thread, std::this_thread::get_id());
    if (!input.empty()) {
      EXPECT_EQ(goOn.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(copy2.TotalBytesRead(), static_cast<int64_t>(input.size()));
  }
  EXPECT_EQ(QvNodeThreadPool::Instance().ThreadCount(), poolThreads);
}

TEST(QvPipeInline, AFailureInAnyNodeEndsTheRunWithIt) {
  const std::vector<uint8_t> input = Pattern(100000);
  struct Case {
    const char* name;
    std::function<void()> fn;
    QvErrorInfo expect;
  };
  const std::vector<Case> cases = {
      {"severe", [] { throw QvLib::QvSevereError(7010); }, {7010, kQvLevelSevere}},
      {"fatal", [] { throw QvLib::QvFatalError(7008); }, {7008, kQvLevelFatal}},
      {"bad_alloc", [] { throw std::bad_alloc(); }, {7001, kQvLevelFatal}},
      {"other", [] { throw 42; }, {7030, kQvLevelFatal}},
  };
  for (const Case& c : cases) {
    for (uint64_t at : {uint64_t{0}, uint64_t{50000}, uint64_t{input.size()}}) {
      for (int where = 0; where < 4; ++where) {  // source, first link, second link, target
        SCOPED_TRACE(testing::Message() << c.name << " at " << at << " in node " << where);
        QvMemoryIn source(input);
        source.SetPieceSizes({65536, 4093});
        CopyLink link1;
        CopyLink link2;
        QvMemoryOut target;
        if (where == 0) source.FailAfter(at, c.fn);
        if (where == 1) link1.thrower = c.fn, link1.failAt = at;
        if (where == 2) link2.thrower = c.fn, link2.failAt = at;
        if (where == 3) target.FailAfter(at, c.fn);
        QvPipe pipe(source);
        pipe.AddNode(link1);
        pipe.AddNode(link2);
        pipe.SetTargetNode(target);
        GoOn goOn;
        QvErrorInfo e = Caught([&] { pipe.ExecuteInline(goOn); });
        EXPECT_EQ(e.id, c.expect.id);
        EXPECT_EQ(e.level, c.expect.level);
      }
    }
  }
}

TEST(QvPipeInline, DataThatOutgrowsTheStreamsFailsInsteadOfWaitingAndTheNodesRunThreadedAfterwards) {
  // One buffer a piece: more pieces than a stream may allocate on one thread.
  const std::vector<uint8_t> input = Pattern(1 << 20);
  QvMemoryIn source(input);
  source.SetPieceSizes({4096});
  PassLink pass;
  QvMemoryOut target;
  {
    QvPipe pipe(source);
    pipe.AddNode(pass);
    pipe.SetTargetNode(target);
    GoOn goOn;
    QvErrorInfo e = Caught([&] { pipe.ExecuteInline(goOn); });
    EXPECT_EQ(e.id, 7001);
    EXPECT_EQ(e.level, kQvLevelFatal);
  }
  // The same nodes, reset, run between threads with their usual bound: everything arrives.
  source.Reset(input);
  pass.Reset();
  target.Reset();
  EXPECT_FALSE(source.GetDataStream()->IsInline());
  EXPECT_FALSE(pass.GetDataStream()->IsInline());
  QvPipe pipe(source);
  pipe.AddNode(pass);
  pipe.SetTargetNode(target);
  GoOn goOn;
  EXPECT_TRUE(pipe.Execute(goOn));
  EXPECT_EQ(target.Data(), input);
}
