// The PPMd nodes in a pipe: encoder and decoder back to back at several levels, the in-memory coder's
// output decoded by the node (and the reverse) across small buffer pieces, header refusal, truncation
// and the bytes left after the end marker.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdBuffer.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdDecoder.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdEncoder.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"
#include "testsupport/QvTestErrors.h"

using namespace QvPipeLib;
using Bytes = std::vector<uint8_t>;
using qvtest::ErrorId;

namespace {

Bytes Text(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  const char* words[] = {"node ", "pipe ", "buffer ", "stream\n", "model ", "order ", "x"};
  Bytes b;
  while (b.size() < n) {
    const char* w = words[rng() % 7];
    while (*w && b.size() < n) b.push_back(static_cast<uint8_t>(*w++));
  }
  return b;
}

}  // namespace

TEST(QvPPMdNodes, EncoderAndDecoderBackToBack) {
  const Bytes text = Text(300000, 1);
  for (int level : {1, 4, 9, 12}) {
    QvPPMdEncoder enc(level);
    QvPPMdDecoder dec;
    EXPECT_EQ(QvRunMemoryPipe({&enc, &dec}, text, {1, 7, 4096, 100000}), text) << level;
  }
  QvPPMdEncoder enc(1);
  QvPPMdDecoder dec;
  EXPECT_TRUE(QvRunMemoryPipe({&enc, &dec}, {}).empty());
}

TEST(QvPPMdNodes, NodesAndInMemoryCoderAgree) {
  const Bytes text = Text(200000, 2);
  QvPPMdEncoder enc(1);
  enc.Reset(1, 1, 6, MRM_CUT_OFF);
  const Bytes packed = QvRunMemoryPipe({&enc}, text, {3, 5000});
  EXPECT_EQ(packed, QvPPMdCompressBuffer(text, 1, 6, MRM_CUT_OFF));
  QvPPMdDecoder dec;
  EXPECT_EQ(QvRunMemoryPipe({&dec}, packed, {1, 1, 2, 33}), text);

  QvPPMdEncoder level1(1);
  const Bytes l1 = QvRunMemoryPipe({&level1}, Bytes{'a'});
  ASSERT_GE(l1.size(), 2u);
  EXPECT_EQ(l1[0], 0xF2);
  EXPECT_EQ(l1[1], 0x01);
}

TEST(QvPPMdNodes, RefusedTruncatedAndTrailingInput) {
  const Bytes text = Text(50000, 3);
  const Bytes packed = QvPPMdCompressBuffer(text, 2, 8, MRM_RESTART);
  QvPPMdDecoder dec;
  EXPECT_EQ(ErrorId([&] { QvRunMemoryPipe({&dec}, Bytes{0x00, 0x00, 1, 2, 3, 4}); }), 7010);
  dec.Reset();
  EXPECT_EQ(ErrorId([&] { QvRunMemoryPipe({&dec}, Bytes{0x05, 0x30, 1, 2, 3, 4}); }), 7010);
  dec.Reset();
  EXPECT_EQ(ErrorId([&] { QvRunMemoryPipe({&dec}, Bytes{0x05}); }), 7006);
  dec.Reset();
  EXPECT_EQ(ErrorId([&] { QvRunMemoryPipe({&dec}, Bytes(packed.begin(), packed.end() - 3)); }), 7006);

  // Bytes after the end marker stay unread: the next node sees only the decoded data.
  Bytes trailing = packed;
  trailing.insert(trailing.end(), 100, 0xEE);
  QvPPMdDecoder again;
  EXPECT_EQ(QvRunMemoryPipe({&again}, trailing, {1000}), text);
  // The decoder counts exactly the bytes of the member it read.
  QvPPMdEncoder enc(3);
  QvPPMdDecoder counted;
  EXPECT_EQ(QvRunMemoryPipe({&enc, &counted}, text), text);
  EXPECT_EQ(counted.TotalBytesRead(), static_cast<int64_t>(QvPPMdCompressBuffer(text, 64, 6, MRM_RESTART).size()));
}
