// The xz nodes in real pipes: multi-threaded encoding chained into decoding, single-stream mode that
// counts exactly one stream of concatenated input, node reuse, and failures leaving Execute.
#include <gtest/gtest.h>

#include "QvCodecTestKit.h"
#include "QvNodeTestKit.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzDecoder.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzEncoder.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

// Each test builds encoder and decoder nodes, runs them through in-memory pipes and compares the
// resulting bytes or the failure code. A node that has already run gets Reset before its next run,
// with new parameters for an encoder and none for a decoder. The later runs therefore also show
// that nothing is carried over, even from a run that failed.
TEST(QvXzNodes, ThreadedEncoderChainsIntoTheDecoder) {
  Bytes data = TextData(size_t{9} << 20, 3);
  QvXzEncoder enc(static_cast<int64_t>(data.size()), 1, {kQvXzFltDelta, 2}, kQvXzDigestCrc32, 4);
  // The round trip below would pass just as well with a single thread, so the thread count is
  // checked on its own.
  EXPECT_GT(enc.Core().CoderThreads(), 1);
  QvXzDecoder dec;
  EXPECT_EQ(QvRunMemoryPipe({&enc, &dec}, data, {1 << 20, 333}), data);
  // Size, level, filter and thread count all change here, so a setting kept from the first run can
  // show up in the second.
  enc.Reset(1000, 6, {kQvXzFltX86, 0}, 1);
  dec.Reset();
  Bytes small = CodeData(1000);
  EXPECT_EQ(QvRunMemoryPipe({&enc, &dec}, small), small);
}

TEST(QvXzNodes, SingleStreamModeCountsExactlyOneStream) {
  Bytes a = TextData(50000, 1), b = TextData(60000, 2);
  QvXzEncoder enc(50000, 5, {}, kQvXzDigestCrc64, 1);
  Bytes za = QvRunMemoryPipe({&enc}, a);
  enc.Reset(60000, 5, {}, 1);
  Bytes zb = QvRunMemoryPipe({&enc}, b);
  Bytes z = za;
  z.insert(z.end(), zb.begin(), zb.end());
  QvXzDecoder dec;
  dec.SetSingleStream(true);
  OneNodePipe pipe;
  EXPECT_EQ(pipe.Run(dec, z, {1000}), a);
  // The expected count is that of za, not of z: bytes of the second stream that arrive in the same
  // piece as the end of the first must not be counted.
  EXPECT_EQ(dec.TotalBytesRead(), static_cast<int64_t>(za.size()));
  QvXzDecoder all;
  Bytes ab = a;
  ab.insert(ab.end(), b.begin(), b.end());
  OneNodePipe pipe2;
  EXPECT_EQ(pipe2.Run(all, z, {1000}), ab);
  EXPECT_EQ(all.TotalBytesRead(), static_cast<int64_t>(z.size()));
}

TEST(QvXzNodes, FailuresLeaveExecuteWithTheirCodes) {
  Bytes data = TextData(300000);
  QvXzEncoder enc(300000, 5, {}, kQvXzDigestCrc32, 2);
  Bytes z = QvRunMemoryPipe({&enc}, data);
  QvXzDecoder dec;
  // A stream cut 5 bytes before its end is reported as missing input, not as bad data.
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&dec}, Bytes(z.begin(), z.end() - 5)); }), 7006);
  dec.Reset();
  Bytes bad = z;
  bad[0] = 0;
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&dec}, bad); }), 7015);
  // The constructor stands outside FailureOf, so it has to accept level 10 without throwing; the
  // failure may come only from the run.
  QvXzEncoder wide(100, 10, {}, kQvXzDigestNone, 1);
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&wide}, TextData(100)); }), 7030);
  dec.Reset();
  EXPECT_EQ(QvRunMemoryPipe({&dec}, z), data);
}
