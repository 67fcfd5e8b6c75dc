// The bzip2 nodes in real pipes: compression chained into decompression, concatenated streams with
// trailing bytes counted exactly, and failures leaving Execute with their codes.
#include <gtest/gtest.h>

#include "QvCodecTestKit.h"
#include "QvNodeTestKit.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBunzip2.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

TEST(QvBzip2Nodes, ChainedNodesRoundTrip) {
  Bytes data = TextData(2000000);
  QvBzip2 enc(9);
  QvBunzip2 dec;
  EXPECT_EQ(QvRunMemoryPipe({&enc, &dec}, data, {1, 5000, 1 << 20}), data);
  // The same nodes run again after Reset, now at level 1, and an empty input has to pass through
  // both.
  enc.Reset(1);
  dec.Reset();
  EXPECT_EQ(QvRunMemoryPipe({&enc, &dec}, Bytes{}), Bytes{});
}

TEST(QvBzip2Nodes, ConcatenatedStreamsAndTrailingBytes) {
  Bytes a = TextData(100000, 1), b = RandomData(30000, 2);
  QvBzip2 enc(1);
  Bytes z = QvRunMemoryPipe({&enc}, a);
  enc.Reset(2);
  Bytes zb = QvRunMemoryPipe({&enc}, b);
  z.insert(z.end(), zb.begin(), zb.end());
  // Taken before the zeros are added, so the read count checked below must leave out all 5000 of
  // them.
  const size_t streams = z.size();
  z.insert(z.end(), 5000, 0);
  Bytes ab = a;
  ab.insert(ab.end(), b.begin(), b.end());
  QvBunzip2 dec;
  OneNodePipe pipe;
  EXPECT_EQ(pipe.Run(dec, z, {3, 4096}), ab);
  EXPECT_EQ(dec.Streams(), 2);
  EXPECT_EQ(dec.TotalBytesRead(), static_cast<int64_t>(streams));
}

TEST(QvBzip2Nodes, FailuresLeaveExecuteWithTheirCodes) {
  Bytes data = TextData(300000);
  QvBzip2 enc(9);
  Bytes z = QvRunMemoryPipe({&enc}, data);
  QvBunzip2 dec;
  // Four bytes less cuts into the stream CRC while every block is still whole, so the failure
  // depends on the end of the stream being checked.
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&dec}, Bytes(z.begin(), z.end() - 4)); }), 7010);
  dec.Reset();
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&dec}, TextData(1000)); }), 7010);
  // Level 10 is accepted on construction and fails when the pipe runs.
  QvBzip2 badBlock(10);
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&badBlock}, data); }), 7001);
  dec.Reset();
  // After two failed runs, Reset must leave nothing behind that disturbs a good stream.
  EXPECT_EQ(QvRunMemoryPipe({&dec}, z), data);
}
