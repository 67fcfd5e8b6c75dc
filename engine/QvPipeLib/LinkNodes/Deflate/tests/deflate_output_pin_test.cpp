// The optimal levels' output pinned byte for byte: a fingerprint of the stream for generated inputs of
// a few kinds (text, binary records, runs, random bytes, tiny inputs, an input longer than the buffer),
// so that work on the encoder's speed cannot change what it writes unnoticed. Each stream also decodes.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "DeflateTestSupport.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;
using namespace QvDeflateTest;

namespace {

uint64_t Fnv1a(const std::vector<uint8_t>& d) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : d) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Records of a binary file: little counters, flags and offsets with some noise.
std::vector<uint8_t> Records(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v;
  uint32_t offset = 0x1000;
  for (uint32_t i = 0; v.size() < n; ++i) {
    offset += 16 + rng() % 64;
    const uint32_t rec[4] = {i, offset, (rng() % 5 == 0) ? static_cast<uint32_t>(rng()) : 0x20u, 0xFFFF0000u | (i & 7)};
    for (uint32_t w : rec)
      for (int k = 0; k < 4; ++k) v.push_back(static_cast<uint8_t>(w >> (8 * k)));
  }
  v.resize(n);
  return v;
}

// Runs of one byte of many lengths, with short patterns between them.
std::vector<uint8_t> Runs(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v;
  while (v.size() < n) {
    const uint32_t len = 1 + (rng() % 4 == 0 ? rng() % 2000 : rng() % 40);
    v.insert(v.end(), len, static_cast<uint8_t>('a' + rng() % 6));
    for (uint32_t k = rng() % 6; k; --k) v.push_back(static_cast<uint8_t>(rng() % 3));
  }
  v.resize(n);
  return v;
}

struct Pin {
  const char* name;
  std::vector<uint8_t> in;
  int level;
  DeflateType type;
  uint64_t size;
  uint64_t hash;
};

}  // namespace

TEST(DeflateOutputPin, OptimalLevelsWriteTheSameBytes) {
  const auto text = MixedData(300000, 21);
  const auto records = Records(200000, 22);
  const auto runs = Runs(150000, 23);
  const auto random = RandomData(100000, 24);
  std::vector<uint8_t> tiny7(text.begin(), text.begin() + 7);
  std::vector<uint8_t> tiny300(text.begin() + 1000, text.begin() + 1300);
  std::vector<uint8_t> small(records.begin(), records.begin() + 3000);
  // Longer than the encoder's 4 MiB buffer, so it slides.
  auto big = MixedData(4800000, 25);
  for (size_t i = 0; i < big.size(); i += 7919) big[i] = static_cast<uint8_t>(i >> 5);
  // Expected values come from the encoder as it was built; levels 5 and 6, and 7 to 9, share
  // their settings.
  std::vector<Pin> pins = {
      {"empty", {}, 9, kDeflate, 2, 0x9a5ee100c5400f80ull},
      {"one byte", {'x'}, 9, kDeflate, 3, 0x95058c4d7c1acbb8ull},
      {"tiny 7", tiny7, 8, kDeflate, 9, 0x15e8830ac1afc5b6ull},
      {"tiny 300", tiny300, 7, kDeflate, 93, 0x9066421b9c9f2e98ull},
      {"small records", small, 9, kDeflate, 1244, 0xb987a6e3c9860e3bull},
      {"text", text, 9, kDeflate, 18205, 0xc27338f8ca3eff12ull},
      {"text", text, 8, kDeflate64, 14500, 0xb725af9141be4927ull},
      {"text", text, 6, kDeflate, 19864, 0x53d02927551ab2a4ull},
      {"records", records, 7, kDeflate, 68869, 0x6fed67f2f099a399ull},
      {"records", records, 9, kDeflate64, 68814, 0x7ce8d052ac5eb4bcull},
      {"records", records, 6, kDeflate, 73169, 0x3bc2526d87674c92ull},
      {"runs", runs, 9, kDeflate, 1988, 0x2900936572a7c2ecull},
      {"runs", runs, 5, kDeflate64, 2561, 0x5cd5a395163e14abull},
      {"random", random, 9, kDeflate, 100030, 0x7eb5fa7419ddd33aull},
      {"big", big, 9, kDeflate, 322412, 0xda8c953c0e2bb816ull},
  };
  // One encoder a level and type, reused in this order as the add path reuses its encoders.
  std::map<std::pair<int, DeflateType>, std::unique_ptr<QvDeflateEncoder>> encs;
  for (const Pin& p : pins) {
    auto& slot = encs[{p.level, p.type}];
    if (!slot) {
      slot = std::make_unique<QvDeflateEncoder>();
      slot->Configure(p.level, p.type);
    }
    QvDeflateEncoder& enc = *slot;
    const auto c = EncodeWith(enc, p.in);
    const uint64_t h = Fnv1a(c);
    EXPECT_EQ(c.size(), p.size) << p.name << " level " << p.level << " type " << p.type;
    EXPECT_EQ(h, p.hash) << std::hex << h << std::dec << " " << p.name << " level " << p.level << " type " << p.type;
    uint64_t used = 0;
    EXPECT_TRUE(QvInflateBuffer(c.data(), c.size(), p.type, &used) == p.in) << p.name;
    EXPECT_EQ(used, c.size()) << p.name;
  }
}
