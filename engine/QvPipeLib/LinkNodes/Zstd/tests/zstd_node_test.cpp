// The Zstandard nodes in real pipes: compression chained into decompression (also with workers),
// output handed on per input buffer, a short input failing the member, and truncated frames.
#include <gtest/gtest.h>

#include "QvCodecTestKit.h"
#include "QvPipeLib/LinkNodes/Zstd/QvZstdDecoder.h"
#include "QvPipeLib/LinkNodes/Zstd/QvZstdEncoder.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

TEST(QvZstdNodes, ChainedNodesRoundTrip) {
  Bytes data = TextData(5000000);
  for (int workers : {0, 3}) {
    QvZstdEncoder enc(static_cast<int64_t>(data.size()), 5, workers);
    QvZstdDecoder dec;
    EXPECT_EQ(QvRunMemoryPipe({&enc, &dec}, data, {1, 99999, 1 << 20}), data) << workers;
    enc.Reset(-1, 3, workers);
    dec.Reset();
    EXPECT_EQ(QvRunMemoryPipe({&enc, &dec}, data), data) << workers;
  }
}

TEST(QvZstdNodes, ShortInputAndTruncatedFramesFail) {
  Bytes data = TextData(400000);
  QvZstdEncoder enc(400001, 3, 0);
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&enc}, data); }), 7011);
  enc.Reset(400000, 3, 0);
  Bytes z = QvRunMemoryPipe({&enc}, data);
  QvZstdDecoder dec;
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&dec}, Bytes(z.begin(), z.end() - 3)); }), 7006);
  dec.Reset();
  EXPECT_EQ(QvRunMemoryPipe({&dec}, z, {17}), data);
}
