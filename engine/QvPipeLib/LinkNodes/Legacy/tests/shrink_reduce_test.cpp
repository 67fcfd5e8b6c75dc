// Unshrink and unreduce against streams built here from the algorithms' definitions (no tool on this
// system writes shrunk or reduced data), plus the hand-made cases of each format's corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "QvPipeLib/LinkNodes/Legacy/QvUnreduceCodec.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnshrinkCodec.h"
#include "LegacyTestSupport.h"
#include "testsupport/QvTestErrors.h"

using namespace QvPipeLib;
using Bytes = std::vector<uint8_t>;
using qvtest::ErrorId;
using legacytest::BitWriter;

namespace {

Bytes Unshrink(const Bytes& in) {
  QvUnshrinkCodec codec;
  QvSpanSource src(in);
  QvVectorSink sink;
  codec.Run(src, sink);
  return sink.out;
}

Bytes Unreduce(int factor, uint64_t size, const Bytes& in) {
  QvUnreduceCodec codec;
  QvSpanSource src(in);
  QvVectorSink sink;
  codec.Run(factor, size, src, sink);
  return sink.out;
}

// Shrink encoder: LZW over the same table the decoder keeps (lowest free code first), each entry
// defined when the code after it is written, as the decoder defines it; the code size grows by an
// escape (256, 1) before the first code that needs the extra bit. Once the table is full it stays so.
Bytes Shrink(const Bytes& data) {
  BitWriter w;
  if (data.empty()) return w.Done();
  std::map<std::pair<int, uint8_t>, int> dict;
  int codeSize = 9, nextFree = 257, prev = -1;
  auto emit = [&](int code, uint8_t firstByte) {
    while (code >= (1 << codeSize)) {
      w.Put(256, codeSize);
      w.Put(1, codeSize);
      codeSize++;
    }
    if (prev >= 0 && nextFree < 8192) dict[{prev, firstByte}] = nextFree++;
    w.Put(static_cast<uint32_t>(code), codeSize);
    prev = code;
  };
  int cur = data[0];
  uint8_t curFirst = data[0];
  for (size_t i = 1; i < data.size(); i++) {
    auto it = dict.find({cur, data[i]});
    if (it != dict.end()) {
      cur = it->second;
      continue;
    }
    emit(cur, curFirst);
    cur = data[i];
    curFirst = data[i];
  }
  emit(cur, curFirst);
  return w.Done();
}

Bytes Codes(std::initializer_list<std::pair<uint32_t, int>> codes) {
  BitWriter w;
  for (auto [c, n] : codes) w.Put(c, n);
  return w.Done();
}

// Reduce encoder: follower sets of up to `setSize` bytes for every byte value, then the byte stream
// (144 escaped as 144 0, copies as 144 V [extra length] distance), each stream byte coded through the
// follower set of the byte before it.
struct Reducer {
  int factor;
  unsigned setSize;
  std::vector<std::vector<uint8_t>> sets = std::vector<std::vector<uint8_t>>(256);

  Reducer(int f, unsigned s) : factor(f), setSize(s) {
    std::mt19937 rng(static_cast<uint32_t>(f * 100 + s));
    for (int x = 0; x < 256; x++)
      for (unsigned i = 0; i < s; i++) sets[x].push_back(static_cast<uint8_t>("abcdefgh \n\x90"[rng() % 11]));
  }

  Bytes Encode(const Bytes& data) const {
    BitWriter w;
    for (int x = 255; x >= 0; x--) {
      w.Put(static_cast<uint32_t>(sets[x].size()), 6);
      for (uint8_t f : sets[x]) w.Put(f, 8);
    }
    uint8_t last = 0;
    auto put = [&](uint8_t b) {
      const auto& s = sets[last];
      if (!s.empty()) {
        int bits = 1;
        while ((1u << bits) < s.size()) bits++;
        auto it = std::find(s.begin(), s.end(), b);
        if (it != s.end()) {
          w.Put(0, 1);
          w.Put(static_cast<uint32_t>(it - s.begin()), bits);
        } else {
          w.Put(1, 1);
          w.Put(b, 8);
        }
      } else {
        w.Put(b, 8);
      }
      last = b;
    };
    const uint32_t lenMask = 127u >> (factor - 1);
    const uint32_t maxDist = (1u << (8 + factor)) - 1 + 1;
    for (size_t i = 0; i < data.size();) {
      uint32_t bestLen = 0, bestDist = 0;
      for (uint32_t d = 1; d <= maxDist && d <= i; d += (d < 300 ? 1 : 97)) {
        uint32_t l = 0;
        while (l < lenMask + 255 + 3 && i + l < data.size() && data[i + l] == data[i + l - d]) l++;
        // A copy of 3 from distances up to 256 would start with V = 0, which means a literal 144.
        if (l > bestLen && !(l == 3 && d <= 256)) {
          bestLen = l;
          bestDist = d;
        }
      }
      if (bestLen >= 3) {
        const uint32_t len = bestLen - 3, dm1 = bestDist - 1;
        put(144);
        put(static_cast<uint8_t>(std::min(len, lenMask) | ((dm1 >> 8) << (8 - factor))));
        if (len >= lenMask) put(static_cast<uint8_t>(len - lenMask));
        put(static_cast<uint8_t>(dm1 & 0xFF));
        i += bestLen;
      } else {
        put(data[i]);
        if (data[i] == 144) put(0);
        i++;
      }
    }
    return w.Done();
  }
};

Bytes Sample(uint32_t seed, size_t n) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    if (b.size() > 10 && rng() % 3 == 0) {
      size_t from = b.size() - 1 - rng() % std::min<size_t>(b.size() - 1, 3000);
      size_t l = 1 + rng() % 300;
      for (size_t k = 0; k < l && b.size() < n; k++) b.push_back(b[from + k]);
    } else {
      b.push_back(static_cast<uint8_t>("abcdefgh \n\x90"[rng() % 11] + (rng() % 40 == 0 ? 50 : 0)));
    }
  }
  return b;
}

}  // namespace

TEST(QvUnshrink, DecodesStreamsFromTheDefinition) {
  std::mt19937 rng(1);
  Bytes random(30000);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  // Text fills the table (13-bit codes, then a full table); random data grows the codes quickly.
  for (const Bytes& data : {Bytes{'q'}, Sample(2, 300000), random, Bytes(70000, 'r')}) {
    EXPECT_EQ(Unshrink(Shrink(data)), data) << data.size();
  }
}

TEST(QvUnshrink, HandMadeStreams) {
  EXPECT_TRUE(Unshrink({}).empty());
  // 'a' then 257, the code being defined: "a" + "a".
  EXPECT_EQ(Unshrink(Codes({{'a', 9}, {257, 9}})), (Bytes{'a', 'a', 'a'}));
  // 256,1 twice: 9 to 11 bits.
  EXPECT_EQ(Unshrink(Codes({{'a', 9}, {256, 9}, {1, 9}, {'b', 10}, {256, 10}, {1, 10}, {'c', 11}, {257, 11}})),
            (Bytes{'a', 'b', 'c', 'a', 'b'}));
  // Partial clear: 257 = "ab" and 258 = "bc" are nobody's prefix and become free; the next code
  // defines 257 again, now "cd".
  EXPECT_EQ(Unshrink(Codes({{'a', 9}, {'b', 9}, {'c', 9}, {256, 9}, {2, 9}, {'d', 9}, {257, 9}})),
            (Bytes{'a', 'b', 'c', 'd', 'c', 'd'}));
  // A prefix survives the clear: 259 = "ab" + "c" keeps 257 = "ab".
  EXPECT_EQ(Unshrink(Codes({{'a', 9}, {'b', 9}, {257, 9}, {'c', 9}, {256, 9}, {2, 9}, {'x', 9}, {257, 9}})),
            (Bytes{'a', 'b', 'a', 'b', 'c', 'x', 'a', 'b'}));
  // Escape then the end, an unknown escape, and a code size past 13 bits are bad data.
  EXPECT_EQ(ErrorId([] { Unshrink(Codes({{'a', 9}, {256, 9}})); }), 7010);
  EXPECT_EQ(ErrorId([] { Unshrink(Codes({{'a', 9}, {256, 9}, {3, 9}})); }), 7010);
  EXPECT_EQ(ErrorId([] {
              Unshrink(Codes({{'a', 9}, {256, 9}, {1, 9}, {256, 10}, {1, 10}, {256, 11}, {1, 11}, {256, 12},
                              {1, 12}, {256, 13}, {1, 13}}));
            }),
            7010);
}

TEST(QvUnshrink, DamagedStreamsFailCleanly) {
  const Bytes packed = Shrink(Sample(3, 40000));
  std::mt19937 rng(4);
  for (int i = 0; i < 200; i++) {
    Bytes bad = packed;
    bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    int id = ErrorId([&] { Unshrink(bad); });
    EXPECT_TRUE(id == 0 || id == 7010) << id;
  }
}

TEST(QvUnshrink, PartialClearKeepsFreeCodesFree) {
  // Found by fuzzing: a code whose prefix is a free code, then a partial clear, turned the free entry
  // into a link outside the table.
  const Bytes crash = {0x10, 0x1c, 0x00, 0x00, 0x0a, 0x00, 0xb3, 0x10, 0x1c, 0x00, 0x00, 0x0a, 0x00, 0xb3, 0x10,
                       0xb3, 0x1c, 0x01, 0x10, 0x10, 0xb3, 0x1c, 0x01, 0x10, 0x80, 0x00, 0x00, 0x10, 0x25};
  int id = ErrorId([&] { Unshrink(crash); });
  EXPECT_TRUE(id == 0 || id == 7010) << id;
}

TEST(QvUnreduce, DecodesStreamsFromTheDefinition) {
  for (int factor = 1; factor <= 4; factor++) {
    for (unsigned setSize : {0u, 1u, 5u, 32u}) {
      const Reducer r(factor, setSize);
      for (const Bytes& data : {Bytes{}, Bytes{144}, Sample(static_cast<uint32_t>(factor), 100000)}) {
        EXPECT_EQ(Unreduce(factor, data.size(), r.Encode(data)), data) << factor << " " << setSize;
      }
    }
  }
}

TEST(QvUnreduce, HandMadeStreams) {
  const Reducer none(1, 0);
  Bytes sets = none.Encode({});  // 256 empty follower sets: 1536 zero bits
  ASSERT_EQ(sets.size(), 192u);
  auto stream = [&](Bytes bytes) {
    Bytes b = sets;
    b.insert(b.end(), bytes.begin(), bytes.end());
    return b;
  };
  // Size 0 still reads the follower sets.
  EXPECT_TRUE(Unreduce(1, 0, sets).empty());
  EXPECT_EQ(ErrorId([&] { Unreduce(1, 0, Bytes(sets.begin(), sets.end() - 1)); }), 7006);
  // 144 0 is a literal 144.
  EXPECT_EQ(Unreduce(1, 2, stream({144, 0, 'z'})), (Bytes{144, 'z'}));
  // 144 0x7F 0x05 0x09 (factor 1): 135 bytes from 10 back.
  Bytes ten = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  Bytes in = ten;
  in.insert(in.end(), {144, 0x7F, 0x05, 0x09});
  Bytes expect = ten;
  for (int i = 0; i < 135; i++) expect.push_back(expect[expect.size() - 10]);
  EXPECT_EQ(Unreduce(1, expect.size(), stream(in)), expect);
  // A copy from before the start of the data gives zero bytes.
  EXPECT_EQ(Unreduce(2, 5, stream({'k', 144, 0x01, 0x09})), (Bytes{'k', 0, 0, 0, 0}));
  // A copy longer than what is still due copies only that much and ends the data.
  EXPECT_EQ(Unreduce(1, 4, stream({'a', 'b', 144, 0x7F, 0xFF, 0x01})), (Bytes{'a', 'b', 'a', 'b'}));
  // Input that ends early.
  EXPECT_EQ(ErrorId([&] { Unreduce(1, 10, stream({'a', 'b'})); }), 7006);
  EXPECT_EQ(ErrorId([&] { Unreduce(5, 10, stream({'a'})); }), 7010);
}

TEST(QvUnreduce, DamagedStreamsFailCleanly) {
  const Bytes data = Sample(8, 30000);
  const Reducer r(3, 5);
  const Bytes packed = r.Encode(data);
  std::mt19937 rng(9);
  for (int i = 0; i < 200; i++) {
    Bytes bad = packed;
    bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
    int id = ErrorId([&] { Unreduce(3, data.size(), bad); });
    EXPECT_TRUE(id == 0 || id == 7006) << id;
  }
}
