// The Zip LZMA nodes in real pipes: encoder and decoder chained across every buffer boundary, a
// known size that leaves the rest of the input unread (and counts only the stream), node reuse, and
// failures that leave Execute with their codes.
#include <gtest/gtest.h>

#include "QvCodecTestKit.h"
#include "QvNodeTestKit.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaDecoder.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaEncoder.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

TEST(QvLzmaNodes, ChainedEncoderAndDecoderRoundTripInOnePipe) {
  Bytes data = TextData(3000000);
  for (long long size : {static_cast<long long>(data.size()), -1LL}) {
    QvLzmaEncoder enc(size, 5, 2);
    QvLzmaDecoder dec(size);
    for (std::vector<size_t> pieces : {std::vector<size_t>{}, std::vector<size_t>{1, 7, 65536, 3}}) {
      enc.Reset(size, 5, 2);
      dec.Reset(size);
      EXPECT_EQ(QvRunMemoryPipe({&enc, &dec}, data, pieces), data) << size;
    }
  }
}

TEST(QvLzmaNodes, KnownSizeStopsAtTheEndOfTheStream) {
  Bytes data = TextData(200000);
  QvLzmaEncoder enc(200000, 3, 1);
  Bytes z = QvRunMemoryPipe({&enc}, data);
  Bytes padded = z;
  padded.insert(padded.end(), 100000, 0xAB);
  QvLzmaDecoder dec(200000);
  OneNodePipe pipe;
  EXPECT_EQ(pipe.Run(dec, padded, {4096}), data);
  EXPECT_EQ(dec.TotalBytesRead(), static_cast<int64_t>(z.size()));
}

TEST(QvLzmaNodes, FailuresLeaveExecuteWithTheirCodes) {
  Bytes data = TextData(100000);
  QvLzmaEncoder enc(100000, 5, 1);
  Bytes z = QvRunMemoryPipe({&enc}, data);
  QvLzmaDecoder dec(100000);
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&dec}, Bytes(z.begin(), z.end() - 30)); }), 7010);
  dec.Reset(100000);
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&dec}, Bytes{9, 20, 5}); }), 7006);
  dec.Reset(100000);
  Bytes bad = z;
  bad[2] = 6;
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&dec}, bad); }), 7015);
  dec.Reset(-1);
  EXPECT_EQ(FailureOf([&] { QvRunMemoryPipe({&dec}, z); }), 7010) << "no end marker";
  dec.Reset(100000);
  EXPECT_EQ(QvRunMemoryPipe({&dec}, z), data) << "the node is whole again after failures";
}
