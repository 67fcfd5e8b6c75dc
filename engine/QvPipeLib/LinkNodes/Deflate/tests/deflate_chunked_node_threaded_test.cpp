// The Deflate node with several coders in a real pipe, whose coder threads read the node's input and
// write its output: a target that aborts mid-run and a source that fails mid-run end the pipe with
// their failure, without a hang (the coders' waits on the streams see the node's interruption), with
// every coder permit given back; the same node then compresses a whole input again.
#include <gtest/gtest.h>

#include <atomic>

#include "DeflateTestSupport.h"
#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Deflate/QvCoderThreadLimiter.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflate.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"
#include "QvPipeLib/Pipe/QvPipe.h"
#include "QvPipeLib/SourceNodes/QvMemoryIn.h"
#include "QvPipeLib/TargetNodes/QvMemoryOut.h"

using namespace QvPipeLib;
using namespace QvDeflateTest;

namespace {

class GoOn : public QvUICallBack {
 public:
  bool operator()(QvLib::QvThreadedMsgQueue&) override { return abortAt == 0 || ++calls < abortAt; }
  std::atomic<int> calls{0};
  int abortAt = 0;  // answer false on this call (0: never)
};

int RunPipe(QvMemoryIn& source, QvDeflate& def, QvMemoryOut& target, GoOn& goOn) {
  QvPipe pipe(source);
  pipe.AddNode(def);
  pipe.SetTargetNode(target);
  try {
    pipe.Execute(goOn);
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  }
  return 0;
}

}  // namespace

TEST(DeflateChunkedNode, AbortAndSourceFailureMidRunEndEveryCoder) {
  // Random bytes come out as stored blocks, so the output buffers reach the target early and often.
  const auto d = RandomData(24 << 20, 60);
  struct Case {
    int abortAt;
    uint64_t failAt;
    int id;
  } cases[] = {{2, 0, 7002}, {6, 0, 7002}, {0, 5 << 20, 7010}, {0, 17 << 20, 7010}};
  for (const Case& c : cases) {
    QvMemoryIn source(d);
    source.SetPieceSizes({65536, 777});
    if (c.failAt) source.FailAfter(c.failAt, [] { throw QvLib::QvSevereError(7010); });
    QvDeflate def(static_cast<long long>(d.size()), 1, kDeflate, false, 8);
    ASSERT_EQ(def.Coders(), 8);
    QvMemoryOut target;
    GoOn goOn;
    goOn.abortAt = c.abortAt;
    EXPECT_EQ(RunPipe(source, def, target, goOn), c.id) << c.abortAt << " " << c.failAt;
    EXPECT_EQ(QvCoderThreadLimiter::Instance().InUse(), 0);

    // The node runs a whole input again after Reset.
    QvMemoryIn again(d);
    def.Reset(static_cast<long long>(d.size()), 1, kDeflate, false, 8);
    QvMemoryOut whole;
    GoOn on;
    ASSERT_EQ(RunPipe(again, def, whole, on), 0);
    EXPECT_TRUE(QvInflateBuffer(whole.Data().data(), whole.Data().size(), kDeflate) == d);
  }
}
