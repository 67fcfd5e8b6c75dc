// Explode against streams built here from the algorithm's definition: no tool on this system writes
// imploded data. The test's encoder assigns Shannon-Fano codes the way the format's notes describe
// (sorted by length, codes counted from the longest), writes the tree lists and items, and the decoder
// must give back the input for all four dictionary/tree combinations.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "LegacyTestSupport.h"
#include "QvPipeLib/LinkNodes/Legacy/QvExplodeCodec.h"
#include "testsupport/QvTestErrors.h"

using namespace QvPipeLib;
using Bytes = std::vector<uint8_t>;
using legacytest::BitWriter;
using qvtest::ErrorId;

namespace {

Bytes Explode(ImplodeType type, uint64_t size, const Bytes& in) {
  QvExplodeCodec codec;
  QvSpanSource src(in);
  QvVectorSink sink;
  codec.Run(type, size, src, sink);
  return sink.out;
}

// Shannon-Fano codes from bit lengths: sort by length (stable), then walk from the longest, adding
// 1 << (16 - length) each step. The top `length` bits of the 16-bit value are the code.
struct ShannonFano {
  std::vector<uint8_t> len;
  std::vector<uint16_t> code;

  explicit ShannonFano(std::vector<uint8_t> lengths) : len(std::move(lengths)), code(len.size()) {
    std::vector<int> order(len.size());
    for (size_t i = 0; i < order.size(); i++) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return len[a] < len[b]; });
    uint32_t c = 0, inc = 0;
    int lastLen = 0;
    for (int i = static_cast<int>(order.size()) - 1; i >= 0; i--) {
      c += inc;
      if (len[order[i]] != lastLen) {
        lastLen = len[order[i]];
        inc = 1u << (16 - lastLen);
      }
      code[order[i]] = static_cast<uint16_t>(c);
    }
  }
  void Write(BitWriter& w, unsigned sym) const {  // most significant code bit first
    for (int b = 15; b > 15 - len[sym]; b--) w.PutBit((code[sym] >> b) & 1);
  }
  // The run-length list: a byte of entries - 1, then per entry (length - 1) | (repeat - 1) << 4.
  void WriteList(BitWriter& w) const {
    std::vector<uint8_t> entries;
    for (size_t i = 0; i < len.size();) {
      size_t j = i;
      while (j < len.size() && len[j] == len[i] && j - i < 16) j++;
      entries.push_back(static_cast<uint8_t>((len[i] - 1) | ((j - i - 1) << 4)));
      i = j;
    }
    w.Align();
    w.Put(static_cast<uint32_t>(entries.size() - 1), 8);
    for (uint8_t e : entries) w.Put(e, 8);
  }
};

// Complete codes with mixed lengths.
std::vector<uint8_t> Lengths64() {
  std::vector<uint8_t> l = {1, 2, 7, 7};
  l.resize(64, 8);
  std::rotate(l.begin(), l.begin() + 3, l.end());  // lengths not in symbol order
  return l;
}
std::vector<uint8_t> Lengths256() {
  std::vector<uint8_t> l;
  for (int i = 0; i < 256; i++) l.push_back(i % 4 == 0 ? 7 : (i % 4 == 1 ? 8 : 9));
  // 64 x 7 + 64 x 8 + 128 x 9: 1/2 + 1/4 + 1/4.
  return l;
}

struct Item {
  bool literal;
  uint8_t byte;
  uint32_t distance, length;
};

// Greedy matching within the dictionary; the result is both the items and the bytes they make.
std::vector<Item> Parse(const Bytes& data, ImplodeType type) {
  const uint32_t dict = (type & 1) ? 8192 : 4096;
  const uint32_t minLen = (type & 2) ? 3 : 2;
  const uint32_t maxLen = minLen + 63 + 255;
  std::vector<Item> items;
  for (size_t i = 0; i < data.size();) {
    uint32_t bestLen = 0, bestDist = 0;
    for (uint32_t d = 1; d <= dict && d <= i; d = d < 64 ? d + 1 : d * 2 + 1) {
      uint32_t l = 0;
      while (l < maxLen && i + l < data.size() && data[i + l] == data[i + l - d]) l++;
      if (l > bestLen) {
        bestLen = l;
        bestDist = d;
      }
    }
    if (bestLen >= minLen) {
      items.push_back({false, 0, bestDist, bestLen});
      i += bestLen;
    } else {
      items.push_back({true, data[i], 0, 0});
      i++;
    }
  }
  return items;
}

Bytes Implode(const std::vector<Item>& items, ImplodeType type) {
  const bool large = type & 1, litTree = type & 2;
  const int lowBits = large ? 7 : 6;
  const uint32_t minLen = litTree ? 3 : 2;
  ShannonFano lit(Lengths256()), len(Lengths64()), dist(Lengths64());
  BitWriter w;
  if (litTree) lit.WriteList(w);
  len.WriteList(w);
  dist.WriteList(w);
  for (const Item& it : items) {
    if (it.literal) {
      w.PutBit(1);
      if (litTree)
        lit.Write(w, it.byte);
      else
        w.Put(it.byte, 8);
      continue;
    }
    w.PutBit(0);
    const uint32_t d = it.distance - 1;
    w.Put(d & ((1u << lowBits) - 1), lowBits);
    dist.Write(w, d >> lowBits);
    const uint32_t l = it.length - minLen;
    if (l >= 63) {
      len.Write(w, 63);
      w.Put(l - 63, 8);
    } else {
      len.Write(w, l);
    }
  }
  return w.Done();
}

Bytes Sample(uint32_t seed, size_t n) {
  std::mt19937 rng(seed);
  Bytes b;
  while (b.size() < n) {
    if (b.size() > 50 && rng() % 3 == 0) {
      size_t from = b.size() - 1 - rng() % std::min<size_t>(b.size() - 1, 9000);
      size_t l = 2 + rng() % 400;
      for (size_t k = 0; k < l && b.size() < n; k++) b.push_back(b[from + k]);
    } else {
      b.push_back(static_cast<uint8_t>("abcdefgh \n"[rng() % 10] + (rng() % 50 == 0 ? 100 : 0)));
    }
  }
  return b;
}

const ImplodeType kTypes[] = {kImplode4K2Trees, kImplode8K2Trees, kImplode4K3Trees, kImplode8K3Trees};

}  // namespace

TEST(QvExplode, DecodesStreamsFromTheDefinition) {
  for (ImplodeType t : kTypes) {
    for (size_t n : {size_t(1), size_t(1000), size_t(1200000)}) {  // past the 1 MiB window
      const Bytes data = Sample(static_cast<uint32_t>(n + t), n);
      EXPECT_EQ(Explode(t, data.size(), Implode(Parse(data, t), t)), data) << "type " << t << " size " << n;
    }
  }
}

TEST(QvExplode, FlagsGiveTheType) {
  EXPECT_EQ(QvImplodeTypeFromFlags(0), kImplode4K2Trees);
  EXPECT_EQ(QvImplodeTypeFromFlags(2), kImplode8K2Trees);
  EXPECT_EQ(QvImplodeTypeFromFlags(4), kImplode4K3Trees);
  EXPECT_EQ(QvImplodeTypeFromFlags(6), kImplode8K3Trees);
}

TEST(QvExplode, LongestLengthsAndFarthestDistances) {
  // Length code 63 with 8 extra bits all set: 320 with two trees, 321 with three; the largest
  // distance of each dictionary, including 7 low bits plus 1 + 128 x code for type 3.
  for (ImplodeType t : kTypes) {
    const uint32_t dict = (t & 1) ? 8192 : 4096;
    const uint32_t longest = (t & 2) ? 321 : 320;
    std::vector<Item> items;
    Bytes expect;
    for (uint32_t i = 0; i < dict; i++) {
      items.push_back({true, static_cast<uint8_t>(i * 7), 0, 0});
      expect.push_back(static_cast<uint8_t>(i * 7));
    }
    items.push_back({false, 0, dict, longest});
    for (uint32_t i = 0; i < longest; i++) expect.push_back(expect[expect.size() - dict]);
    EXPECT_EQ(Explode(t, expect.size(), Implode(items, t)), expect) << t;
  }
}

TEST(QvExplode, EdgesOfTheData) {
  for (ImplodeType t : kTypes) {
    // Size 0: the trees are still read, nothing is produced, and the trees must be there.
    const Bytes onlyTrees = Implode({}, t);
    EXPECT_TRUE(Explode(t, 0, onlyTrees).empty());
    EXPECT_EQ(ErrorId([&] { Explode(t, 0, Bytes(onlyTrees.begin(), onlyTrees.end() - 1)); }), 7006);
    // A distance before the first byte copies zero bytes.
    const Bytes z = Explode(t, 12, Implode({{true, 'A', 0, 0}, {false, 0, 100, 11}}, t));
    EXPECT_EQ(z, (Bytes{'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A match longer than what is still due copies only that much: the data ends there.
    const Bytes m = Explode(t, 5, Implode({{true, 'x', 0, 0}, {true, 'y', 0, 0}, {false, 0, 2, 50}}, t));
    EXPECT_EQ(m, (Bytes{'x', 'y', 'x', 'y', 'x'}));
    // Data that ends before the size is reached.
    const Bytes data = Sample(5, 2000);
    const Bytes packed = Implode(Parse(data, t), t);
    EXPECT_EQ(ErrorId([&] { Explode(t, data.size() + 1000, packed); }), 7006);
    EXPECT_EQ(ErrorId([&] { Explode(t, data.size(), Bytes(packed.begin(), packed.begin() + static_cast<long>(packed.size() / 2))); }), 7006);
  }
}

TEST(QvExplode, BadTreeListsAreRefused) {
  auto withList = [](std::vector<uint8_t> entries) {
    Bytes b{static_cast<uint8_t>(entries.size() - 1)};
    b.insert(b.end(), entries.begin(), entries.end());
    b.resize(b.size() + 64, 0);
    return b;
  };
  // Repeat counts that overrun 64 entries, or fall short of them.
  EXPECT_EQ(ErrorId([&] { Explode(kImplode4K2Trees, 10, withList({0xF5, 0xF5, 0xF5, 0xF5, 0x05})); }), 7010);
  EXPECT_EQ(ErrorId([&] { Explode(kImplode4K2Trees, 10, withList({0xF5, 0xF5, 0xF5})); }), 7010);
  // 64 lengths of 5: oversubscribed; 64 lengths of 7: incomplete.
  EXPECT_EQ(ErrorId([&] { Explode(kImplode4K2Trees, 10, withList({0xF4, 0xF4, 0xF4, 0xF4})); }), 7010);
  EXPECT_EQ(ErrorId([&] { Explode(kImplode4K2Trees, 10, withList({0xF6, 0xF6, 0xF6, 0xF6})); }), 7010);
  // A literal tree of 256 entries that stops at 255.
  std::vector<uint8_t> lit(15, 0xF7);
  lit.push_back(0xE7);
  EXPECT_EQ(ErrorId([&] { Explode(kImplode4K3Trees, 10, withList(lit)); }), 7010);
}

TEST(QvExplode, DamagedStreamsFailCleanly) {
  const Bytes data = Sample(11, 20000);
  for (ImplodeType t : kTypes) {
    const Bytes packed = Implode(Parse(data, t), t);
    std::mt19937 rng(t);
    for (int i = 0; i < 100; i++) {
      Bytes bad = packed;
      bad[rng() % bad.size()] ^= static_cast<uint8_t>(1 + rng() % 255);
      int id = ErrorId([&] { Explode(t, data.size(), bad); });
      EXPECT_TRUE(id == 0 || id == 7006 || id == 7010) << id;
    }
  }
}
