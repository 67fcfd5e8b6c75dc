// Pipes and streams across threads: data integrity through link nodes, early ends, every kind of
// failure at every place and time (no hang, the most severe failure wins), start failures, reuse.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "QvLib/QvHooks.h"
#include "PipeTestSupport.h"
#include "QvPipeLib/Pipe/QvBitStream.h"
#include "QvPipeLib/Pipe/QvBufStream.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;
using QvPipeTest::Caught;
using QvPipeTest::CopyLink;
using QvPipeTest::GoOn;
using QvPipeTest::PassLink;
using QvPipeTest::Pattern;
using QvLib::QvErrorInfo;
using QvLib::kQvLevelFatal;
using QvLib::kQvLevelSevere;

namespace {

// Reads only the first `want` bytes, then ends its output and returns.
class PrefixLink : public QvLinkNode {
 public:
  // The output cursor can be bound here because the node owns that stream from construction, while
  // the input cursor must wait for operator(), when the source's stream is known.
  explicit PrefixLink(unsigned long want) : m_ulWant(want), m_Out(GetDataStream()) {}
  void operator()() override {
    m_In.SetDataStream(GetSourceDataStream());
    std::vector<unsigned char> head(m_ulWant);
    // A minimum of 0 lets an input shorter than m_ulWant pass: n is then the shorter length, and
    // only n bytes are written on. A higher minimum would turn the short read into error 7006.
    unsigned long n = m_In.ReadBytes(head.data(), m_ulWant, 0);
    m_Out.WriteBytes(head.data(), n);
    // This marks the end of the output for the next node. The rest of the input stays unread, so
    // the source has to be stopped by the pipe and not by running out of data.
    m_Out.Finalize();
  }

 private:
  unsigned long m_ulWant;
  QvBufStream m_In, m_Out;
};

// Packs bytes as 8-bit fields through the bit cursors, exercising refill and drain at every boundary.
class BitCopyLink : public QvLinkNode {
 public:
  BitCopyLink() : m_Out(GetDataStream()) {}
  void operator()() override {
    m_In.SetDataStream(GetSourceDataStream());
    try {
      // Fields of 3 bits straddle byte and buffer edges: the third field of a byte pair takes bits
      // 6 and 7 of the first byte and bit 0 of the second. The copy is exact when the input's byte
      // count is a multiple of 3.
      while (m_In.TryNeedBits(3)) {
        m_Out.PutBits(m_In.GetBits(3), 3);
      }
      // Fewer than 3 bits remain: whole bytes only, so none.
      m_Out.Finalize();
    } catch (...) {
      // The output is ended before the exception goes on, through the variant that does not throw,
      // so that the exception caught here is the one that leaves the node.
      m_Out.FinalizeNoThrow();
      throw;
    }
  }

 private:
  QvBitStream m_In, m_Out;
};

}  // namespace

// With a bound of one buffer, and that one held by the test, the producer's acquire has to wait.
// Done must end that wait with id 0 and no level, which is a normal end and not a failure.
TEST(QvDataStreamThreads, DoneWakesAWaitingProducerWhichEndsQuietly) {
  QvDataStream s(1, 16);
  QvPipeBuffer* held = s.AcquireEmptyBuffer();  // the only buffer
  QvErrorInfo e;
  std::thread producer([&] { e = Caught([&] { s.AcquireEmptyBuffer(); }); });
  // The pause gives the producer time to reach its wait, so that Done has a waiter to wake.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  s.Done();
  producer.join();
  EXPECT_EQ(e.id, 0);
  EXPECT_EQ(e.level, QvLib::kQvLevelNone);
  // The buffer was acquired but never queued, so it still belongs to the test.
  delete held;
}

// WriteClose waits here as an acquire would, because the only buffer is taken. Unlike Done,
// Shutdown ends the wait with a fatal error.
TEST(QvDataStreamThreads, ShutdownWakesAWaitingProducerWith7003) {
  QvDataStream s(1, 16);
  QvPipeBuffer* held = s.AcquireEmptyBuffer();
  QvErrorInfo e;
  std::thread producer([&] { e = Caught([&] { s.WriteClose(nullptr); }); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  s.Shutdown();
  producer.join();
  EXPECT_EQ(e.id, 7003);
  EXPECT_EQ(e.level, kQvLevelFatal);
  delete held;
}

// Nothing is ever queued, so the consumer waits on an empty stream, and it comes without an empty
// buffer to swap in. The error set from the other thread must reach it with both id and level
// unchanged.
TEST(QvDataStreamThreads, SetErrorWakesAWaitingConsumer) {
  QvDataStream s(2, 16);
  QvErrorInfo e;
  std::thread consumer([&] {
    QvPipeBuffer* own = nullptr;
    QvPipeBuffer* data = nullptr;
    e = Caught([&] { s.SwapEmptyBufferForNextDataBuffer(own, data); });
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  s.SetError(QvErrorInfo(7010, kQvLevelSevere));
  // Joining comes before the checks because the consumer thread writes e without a lock.
  consumer.join();
  EXPECT_EQ(e.id, 7010);
  EXPECT_EQ(e.level, kQvLevelSevere);
}

TEST(QvPipe, CopiesThroughAnyChainOfLinkNodesAtAnyPieceSize) {
  // The odd 17 bytes make the length no multiple of 65536: 48 whole pieces leave a last one of 17
  // bytes.
  const std::vector<uint8_t> input = Pattern(3 * 1024 * 1024 + 17);
  const std::vector<std::vector<size_t>> pieceSets = {{}, {1, 7, 4096}, {65536}, {1000003}};
  for (const auto& pieces : pieceSets) {
    CopyLink copy1;
    PassLink pass;
    CopyLink copy2;
    EXPECT_EQ(QvRunMemoryPipe({}, input, pieces), input);
    EXPECT_EQ(QvRunMemoryPipe({&copy1, &pass, &copy2}, input, pieces), input);
    EXPECT_EQ(copy2.TotalBytesRead(), static_cast<int64_t>(input.size()));
    EXPECT_EQ(pass.TotalBytesRead(), 0);  // swaps count nothing
    EXPECT_EQ(copy1.TotalBytesRead(), -1);  // the harness's source is gone: input unset
  }
  // 300000 bytes are 2400000 bits, which BitCopyLink moves as exactly 800000 fields of 3 bits with
  // none left over. Keep the length a multiple of 3 when changing it.
  const std::vector<uint8_t> small(input.begin(), input.begin() + 300000);
  BitCopyLink bits;
  EXPECT_EQ(QvRunMemoryPipe({&bits}, small, {1, 2, 3, 5, 4096}), small);
  EXPECT_TRUE(QvRunMemoryPipe({}, {}).empty());
  CopyLink copy;
  EXPECT_TRUE(QvRunMemoryPipe({&copy}, {}).empty());
}

TEST(QvPipe, ALinkNodeThatStopsEarlyEndsTheSourceQuietly) {
  // The input has to be far larger than what the streams can queue. Otherwise the source could
  // send everything before the link returns, and the BytesSent check below would fail.
  const std::vector<uint8_t> input = Pattern(64 * 1024 * 1024);
  QvMemoryIn source(input);
  source.SetPieceSizes({65536});
  PrefixLink prefix(1000);
  QvMemoryOut target;
  QvPipe pipe(source);
  pipe.AddNode(prefix);
  pipe.SetTargetNode(target);
  GoOn goOn;
  EXPECT_TRUE(pipe.Execute(goOn));
  EXPECT_EQ(target.Data(), std::vector<uint8_t>(input.begin(), input.begin() + 1000));
  EXPECT_LT(source.BytesSent(), input.size());  // it stopped, it did not send everything
}

TEST(QvPipe, ATargetThatStopsEarlyEndsEveryNodeQuietly) {
  const std::vector<uint8_t> input = Pattern(40 * 1024 * 1024);
  QvMemoryIn source(input);
  source.SetPieceSizes({65536});
  CopyLink copy;
  PassLink pass;
  QvMemoryOut target;
  // The stop starts at the far end here, so it has to travel back through both link nodes before
  // the source notices it.
  target.StopAfter(1);
  QvPipe pipe(source);
  pipe.AddNode(copy);
  pipe.AddNode(pass);
  pipe.SetTargetNode(target);
  GoOn goOn;
  EXPECT_TRUE(pipe.Execute(goOn));
  EXPECT_LT(source.BytesSent(), input.size());
}

TEST(QvPipe, AFailureAnywhereAtAnyTimeEndsThePipeWithIt) {
  const uint64_t size = 6 * 1024 * 1024;
  // The failure points are before any data, after 1 byte, halfway at 3145728 bytes and after all
  // 6291456. The last argument is true in the inline test and false here, for the run between
  // threads.
  QvPipeTest::ExpectAFailureInAnyNodeEndsTheRun(Pattern(size), {0, 1, size / 2, size}, false);
}

TEST(QvPipe, AnAbortFromTheCallbackIs7002AfterEveryThreadEnded) {
  const std::vector<uint8_t> input = Pattern(4 * 1024 * 1024);
  QvMemoryIn source(input);
  source.SetPieceSizes({65536});
  CopyLink copy;
  QvMemoryOut target;
  QvPipe pipe(source);
  pipe.AddNode(copy);
  pipe.SetTargetNode(target);
  GoOn abort;
  // The callback refuses on its second call, so calls ends at 2, and the target holds 2 buffers
  // because it records each one before asking.
  abort.abortAt = 2;
  QvErrorInfo e = Caught([&] { pipe.Execute(abort); });
  EXPECT_EQ(e.id, 7002);
  EXPECT_EQ(e.level, kQvLevelFatal);
  EXPECT_EQ(abort.calls, 2);
  EXPECT_EQ(target.BufferSizes().size(), 2u);  // the target kept what it received before
  EXPECT_EQ(abort.thread, std::this_thread::get_id());  // the target runs on the calling thread
}

TEST(QvPipe, TheHighestLevelWinsAndTheFirstOfEqualLevels) {
  struct Case {
    QvErrorInfo first, second, kept;
  } cases[] = {
      {{7010, kQvLevelSevere}, {7011, kQvLevelSevere}, {7010, kQvLevelSevere}},
      {{7010, kQvLevelSevere}, {7002, kQvLevelFatal}, {7002, kQvLevelFatal}},
      {{7002, kQvLevelFatal}, {7010, kQvLevelSevere}, {7002, kQvLevelFatal}},
      {{7005, kQvLevelSevere}, {7008, kQvLevelFatal}, {7008, kQvLevelFatal}},
  };
  // The handler keeps its result in the record, so calling it twice shows the rule: 7011 after
  // 7010 at the same level changes nothing, while a fatal 7002 replaces a severe 7010 and is not
  // replaced by it.
  for (const Case& c : cases) {
    QvErrorInfo record;
    std::mutex lock;
    QvPipeErrorHandler handler(&record, &lock);
    QvErrorInfo a = c.first, b = c.second;
    handler(a);
    handler(b);
    EXPECT_EQ(record.id, c.kept.id);
    EXPECT_EQ(record.level, c.kept.level);
  }
  // In a real pipe: a source failing at level 30 and the target aborting at level 40 give 7002.
  const std::vector<uint8_t> input = Pattern(2 * 1024 * 1024);
  QvMemoryIn source(input);
  source.SetPieceSizes({65536});
  // The source fails halfway through its 2 MiB while the target aborts on its first callback, so
  // the two failures come from different threads and the level has to decide between them.
  source.FailAfter(1024 * 1024, [] { throw QvLib::QvSevereError(7010); });
  QvMemoryOut target;
  QvPipe pipe(source);
  pipe.SetTargetNode(target);
  GoOn abort;
  abort.abortAt = 1;
  EXPECT_EQ(Caught([&] { pipe.Execute(abort); }).id, 7002);
}

TEST(QvPipe, ExecuteWithoutATargetReportsTheCheckAndFails) {
  QvMemoryIn source;
  QvPipe pipe(source);
  GoOn goOn;
  // The report count is shared by the whole process, so only its growth by one is checked.
  unsigned long before = QvLib::QvHookReportCount();
  QvErrorInfo e = Caught([&] { pipe.Execute(goOn); });
  EXPECT_EQ(e.id, 7030);
  EXPECT_EQ(QvLib::QvHookReportCount(), before + 1);
}

TEST(QvPipe, ThreadStartFailuresEndTheStartedThreadsAndFail) {
  const std::vector<uint8_t> input = Pattern(20 * 1024 * 1024);
  struct Case {
    int allowed;
    // The source and three links need four threads, as the target runs on the caller's. With no
    // start allowed the error is 7004; once one or two threads run, it is 7005 and those threads
    // must be ended too.
    QvErrorInfo expect;
  } cases[] = {{0, {7004, kQvLevelFatal}}, {1, {7005, kQvLevelFatal}}, {2, {7005, kQvLevelFatal}}};
  for (const Case& c : cases) {
    QvMemoryIn source(input);
    source.SetPieceSizes({65536});
    CopyLink link1, link2, link3;
    QvMemoryOut target;
    QvPipe pipe(source);
    pipe.AddNode(link1);
    pipe.AddNode(link2);
    pipe.AddNode(link3);
    pipe.SetTargetNode(target);
    GoOn goOn;
    QvNodeThreadPool::FailStartsAfter(c.allowed);
    QvErrorInfo e = Caught([&] { pipe.Execute(goOn); });
    // The limit is static and would reach later pipes, so it is lifted before the checks. Caught
    // returns the error instead of letting it pass, so this line is reached.
    QvNodeThreadPool::FailStartsAfter(-1);
    EXPECT_EQ(e.id, c.expect.id) << c.allowed;
    EXPECT_EQ(e.level, c.expect.level);
    EXPECT_EQ(goOn.calls, 0);  // the target never ran
  }
}

TEST(QvPipe, NodesAreReusedAfterResetAndThreadsArePooled) {
  CopyLink copy;
  QvMemoryIn source;
  QvMemoryOut target;
  for (int run = 0; run < 30; ++run) {
    // Run 0 has empty input and run 29 has 2900087 bytes. The run number is also the pattern's
    // second argument, to tell one run's data from another's.
    const std::vector<uint8_t> input = Pattern(static_cast<size_t>(run) * 100003, static_cast<uint32_t>(run));
    source.Reset(input);
    copy.Reset();
    target.Reset();
    QvPipe pipe(source);
    pipe.AddNode(copy);
    pipe.SetTargetNode(target);
    GoOn goOn;
    ASSERT_TRUE(pipe.Execute(goOn));
    ASSERT_EQ(target.Data(), input) << run;
    ASSERT_EQ(copy.TotalBytesRead(), static_cast<int64_t>(input.size()));
  }
  // Sequential pipes of two node threads reuse the same few pool threads.
  EXPECT_LE(QvNodeThreadPool::Instance().ThreadCount(), 16);
}

TEST(QvPipe, ManyPipesRunAtOnce) {
  constexpr int kPipes = 12;
  std::vector<std::thread> callers;
  std::atomic<int> good{0};
  for (int i = 0; i < kPipes; ++i) {
    callers.emplace_back([&, i] {
      // Length and pattern argument both depend on i, so that data crossing from one pipe to
      // another would show as a mismatch.
      const std::vector<uint8_t> input = Pattern(1024 * 1024 + static_cast<size_t>(i), static_cast<uint32_t>(i));
      CopyLink a;
      PassLink b;
      if (QvRunMemoryPipe({&a, &b}, input, {8191}) == input) ++good;
    });
  }
  for (auto& t : callers) t.join();
  EXPECT_EQ(good, kPipes);
}

TEST(QvPipe, AStalledConsumerBoundsTheBuffersEachStreamAllocates) {
  // A target that takes its time: every stream fills up to its bound, and no further.
  class SlowTarget : public QvMemoryOut {
   public:
    void operator()() override {
      QvDataStream* in = GetSourceDataStream();
      QvPipeBuffer* own = new QvPipeBuffer(size_t{4096});
      QvPipeBuffer* data = nullptr;
      while (in->SwapEmptyBufferForNextDataBuffer(own, data)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        bytes += data->Size();
        // The drained buffer becomes the empty one handed back on the next swap, so the target
        // needs no further allocation. After the loop own is the last buffer held, and the target
        // must delete it.
        own = data;
      }
      delete own;
    }
    // A plain integer is enough: the target runs on the thread that calls Execute, which also
    // reads the sum.
    uint64_t bytes = 0;
  };
  const std::vector<uint8_t> input = Pattern(48 * 1024 * 1024);
  QvMemoryIn source(input);
  source.SetPieceSizes({512 * 1024});
  CopyLink copy;
  PassLink pass;
  SlowTarget target;
  QvPipe pipe(source);
  pipe.AddNode(copy);
  pipe.AddNode(pass);
  pipe.SetTargetNode(target);
  GoOn goOn;
  ASSERT_TRUE(pipe.Execute(goOn));
  EXPECT_EQ(target.bytes, input.size());
  const int bound = QvPipeRegistry::Instance().m_i32BuffersCommitted;
  EXPECT_LE(source.GetDataStream()->BuffersCreated(), bound);
  EXPECT_LE(copy.GetDataStream()->BuffersCreated(), bound);
  EXPECT_LE(pass.GetDataStream()->BuffersCreated(), bound);
  EXPECT_GE(source.GetDataStream()->BuffersCreated(), 1);
}

TEST(QvPipe, ANodeThatEndsWithoutClosingItsOutputDoesNotHangThePipe) {
  // Queues one buffer, then returns (or throws QvNoError) with the output still open.
  class Forgetful : public QvLinkNode {
   public:
    explicit Forgetful(bool throwNoError) : m_bThrow(throwNoError) {}
    // The node neither reads its input nor closes its output. The pipe therefore has to stop the
    // source, which has 30 MiB to send, and end the stream the target waits on.
    void operator()() override {
      QvPipeBuffer* b = GetDataStream()->AcquireEmptyBuffer();
      std::memcpy(b->Start(), "abc", 3);
      b->SetSize(3);
      GetDataStream()->WriteDataBuffer(b);
      // QvNoError counts as a quiet end: Execute still returns true, and the buffer queued before
      // the throw still reaches the target.
      if (m_bThrow) throw QvLib::QvNoError(0);
    }

   private:
    bool m_bThrow;
  };
  for (bool throwNoError : {false, true}) {
    QvMemoryIn source(Pattern(30 * 1024 * 1024));
    source.SetPieceSizes({65536});
    Forgetful node(throwNoError);
    QvMemoryOut target;
    QvPipe pipe(source);
    pipe.AddNode(node);
    pipe.SetTargetNode(target);
    GoOn goOn;
    EXPECT_TRUE(pipe.Execute(goOn));
    EXPECT_EQ(target.Data(), std::vector<uint8_t>({'a', 'b', 'c'}));
  }
}
