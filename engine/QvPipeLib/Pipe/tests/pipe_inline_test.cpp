// Pipes run on one thread (QvPipe::ExecuteInline): the data arrives whole through any chain of link
// nodes, every node runs on the calling thread and no pool thread is started, a failure anywhere ends
// the run with it, and data that outgrows the streams fails with 7001 instead of hanging. The nodes
// run threaded again afterwards.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "PipeTestSupport.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"

using namespace QvPipeLib;
using QvPipeTest::Caught;
using QvPipeTest::CopyLink;
using QvPipeTest::GoOn;
using QvPipeTest::PassLink;
using QvPipeTest::Pattern;
using QvLib::QvErrorInfo;
using QvLib::kQvLevelFatal;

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
  QvPipeTest::ExpectAFailureInAnyNodeEndsTheRun(Pattern(100000), {0, 50000, 100000}, true);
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
