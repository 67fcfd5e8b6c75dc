// The Unix compress decoder against data made by ncompress's compress at every code size, against
// streams built here from the format's definition (block mode and not, every code size, clears inside
// a group), and on damaged and hand-made streams.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "QvPipeLib/LinkNodes/Legacy/QvUnLZCCodec.h"
#include "testsupport/QvTestErrors.h"
#include "testsupport/QvTestFiles.h"

using namespace QvPipeLib;
using Bytes = std::vector<uint8_t>;
using qvtest::ErrorId;
using qvtest::TempDir;

namespace {

// Decodes the data after the two magic bytes.
Bytes Decode(const Bytes& z, size_t from = 2) {
  QvUnLZCCodec codec;
  QvSpanSource src(std::span<const uint8_t>(z).subspan(std::min(from, z.size())));
  QvVectorSink sink;
  codec.Run(src, sink);
  return sink.out;
}

// compress with the given options; empty when it refuses (it will not write output that grows).
Bytes Compress(const TempDir& dir, const Bytes& in, const std::string& opts) {
  qvtest::WriteAll(dir / "in", in);
  std::string cmd = "compress -c " + opts + " < " + (dir / "in") + " > " + (dir / "out.Z") + " 2>/dev/null";
  (void)std::system(cmd.c_str());
  return qvtest::ReadAll<Bytes>(dir / "out.Z");
}

Bytes Inputs(int which) {
  std::mt19937 rng(static_cast<uint32_t>(which));
  Bytes b;
  switch (which) {
    case 0: {  // text with repeats: grows the table to its limit and past it
      const char* words[] = {"alpha ", "beta ", "gamma\n", "delta ", "the ", "code ", "table "};
      while (b.size() < 600000) {
        const char* w = words[rng() % 7];
        b.insert(b.end(), w, w + strlen(w));
        if (rng() % 5 == 0) b.push_back(static_cast<uint8_t>(rng()));
      }
      break;
    }
    case 1:  // incompressible: forces clears in block mode
      b.resize(300000);
      for (auto& x : b) x = static_cast<uint8_t>(rng());
      break;
    case 2:  // one long run: long strings, KwKwK codes
      b.assign(200000, 'z');
      break;
    default:
      b = {'a'};
  }
  return b;
}

// A .Z encoder written from the format's definition, to hand-build streams: LZW over a table of at
// most 2^maxBits entries (256 single bytes, in block mode 256 the clear code, then the strings in the
// order they are defined); codes least significant bit first, 9 bits to start with, one bit more once
// the entry to be defined no longer fits the width (never more than maxBits). Codes go out in groups of
// 8 of one width, that is n_bits bytes: a change of width and a clear pad the group to its end.
// clearEvery > 0 writes a clear after every that many codes (block mode), at any point of a group.
// tenBitsWhenFull: at a largest size of 9 bits, go on with 10-bit codes once the table is full, as the
// original compress does (the table stays full; only the width changes).
Bytes HandBuilt(const Bytes& in, int maxBits, bool block, int clearEvery = 0, bool tenBitsWhenFull = false) {
  Bytes out{0x1F, 0x9D, static_cast<uint8_t>(maxBits | (block ? 0x80 : 0))};
  uint64_t acc = 0;
  int accBits = 0;
  int nBits = 9;
  int inGroup = 0;
  auto emit = [&](uint32_t code) {
    acc |= static_cast<uint64_t>(code) << accBits;
    accBits += nBits;
    while (accBits >= 8) {
      out.push_back(static_cast<uint8_t>(acc));
      acc >>= 8;
      accBits -= 8;
    }
    inGroup = (inGroup + 1) % 8;
  };
  auto padGroup = [&] {  // the rest of the group as zero codes: n_bits bytes hold 8 codes
    while (inGroup != 0) emit(0);
  };
  const uint32_t maxMax = 1u << maxBits;
  const uint32_t first = block ? 257 : 256;
  uint32_t freeEnt = first;
  std::unordered_map<uint32_t, uint32_t> table;  // (prefix code << 8 | byte) -> code
  if (in.empty()) return out;
  uint32_t ent = in[0];
  int sinceClear = 0;
  auto put = [&](uint32_t code) {
    emit(code);
    if (freeEnt > (1u << nBits) - 1 && (nBits < maxBits || (tenBitsWhenFull && maxBits == 9 && nBits == 9))) {
      padGroup();
      nBits++;
    }
  };
  for (size_t i = 1; i < in.size(); i++) {
    const uint32_t key = ent << 8 | in[i];
    auto it = table.find(key);
    if (it != table.end()) {
      ent = it->second;
      continue;
    }
    put(ent);
    if (freeEnt < maxMax) table[key] = freeEnt++;
    ent = in[i];
    if (block && clearEvery > 0 && ++sinceClear == clearEvery) {
      emit(256);
      padGroup();
      nBits = 9;
      table.clear();
      freeEnt = first;
      sinceClear = 0;
    }
  }
  put(ent);
  if (accBits > 0) out.push_back(static_cast<uint8_t>(acc));
  return out;
}

}  // namespace

TEST(QvUnLZC, HandBuiltStreamsOfEveryCodeSize) {
  // Every largest code size, with and without block mode, inputs that fill the table (at 9 bits after
  // some 900 bytes of text) and clears at points that do not fall on a group.
  // (Random bytes fill even the 16-bit table; the text fills those up to 13 bits.)
  for (int which = 0; which < 4; which++) {
    Bytes in = Inputs(which);
    in.resize(std::min<size_t>(in.size(), which == 1 ? 100000 : 30000));
    for (int bits = 9; bits <= 16; bits++) {
      for (bool block : {true, false}) {
        for (int clearEvery : {0, 1, 7, 300, 1001}) {
          if (clearEvery > 0 && (!block || (bits != 9 && bits != 12 && bits != 16))) continue;
          const Bytes z = HandBuilt(in, bits, block, clearEvery);
          EXPECT_EQ(Decode(z), in) << which << " -b " << bits << (block ? "" : " no block mode") << " clear every "
                                   << clearEvery;
        }
      }
    }
  }
  // Without block mode the first width holds 257 codes, so the group it ends in is padded.
  Bytes in = Inputs(0);
  in.resize(5000);
  EXPECT_EQ(Decode(HandBuilt(in, 12, false)), in);
  EXPECT_TRUE(Decode(HandBuilt({}, 16, true)).empty());
}

TEST(QvUnLZC, NineBitStreamsInBothForms) {
  // A 9-bit table that fills: the stream goes on at 9 bits (ncompress) or at 10 bits (the original
  // compress, and what gzip reads). Both decode, with and without clears, for text, random bytes and
  // runs; so do short tails after the table fills.
  for (int which = 0; which < 3; which++) {
    Bytes in = Inputs(which);
    in.resize(std::min<size_t>(in.size(), 60000));
    for (bool ten : {false, true}) {
      for (int clearEvery : {0, 300, 1001}) {
        Bytes out;
        const int id = ErrorId([&] { out = Decode(HandBuilt(in, 9, true, clearEvery, ten)); });
        EXPECT_EQ(id, 0) << which << (ten ? " ten bits" : " nine bits") << " clear every " << clearEvery;
        EXPECT_EQ(out, in) << which << (ten ? " ten bits" : " nine bits") << " clear every " << clearEvery;
      }
    }
  }
  Bytes random = Inputs(1);
  for (size_t n : {size_t(300), size_t(310), size_t(330), size_t(400)}) {  // the table fills after ~280 bytes
    Bytes in(random.begin(), random.begin() + static_cast<long>(n));
    for (bool ten : {false, true}) {
      Bytes out;
      EXPECT_EQ(ErrorId([&] { out = Decode(HandBuilt(in, 9, true, 0, ten)); }), 0) << n << " " << ten;
      EXPECT_EQ(out, in) << n << " " << ten;
    }
  }
  // Damaged 9-bit streams of either form end cleanly: the data so far, or 7010.
  std::mt19937 rng(9);
  for (bool ten : {false, true}) {
    const Bytes z = HandBuilt(Bytes(random.begin(), random.begin() + 3000), 9, true, 0, ten);
    for (int i = 0; i < 100; i++) {
      Bytes bad = z;
      bad[3 + rng() % (bad.size() - 3)] ^= static_cast<uint8_t>(1 + rng() % 255);
      const int id = ErrorId([&] { Decode(bad); });
      EXPECT_TRUE(id == 0 || id == 7010) << id;
    }
  }
  // gzip, a peer that reads .Z, reads the 10-bit form.
  if (std::system("command -v gzip >/dev/null 2>&1") == 0) {
    TempDir dir;
    Bytes in = Inputs(0);
    in.resize(20000);
    qvtest::WriteAll(dir / "ten.Z", HandBuilt(in, 9, true, 0, true));
    std::string cmd = "gzip -dc < " + (dir / "ten.Z") + " > " + (dir / "ten.out") + " 2>/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(qvtest::ReadAll<Bytes>(dir / "ten.out"), in);
  }
}

TEST(QvUnLZC, HandBuiltStreamsAreWhatCompressWrites) {
  // Where compress writes no clear (the table does not fill), its output is the hand-built stream byte
  // for byte, at every code size and across the width changes.
  if (!qvtest::Have("compress")) GTEST_SKIP() << "compress (ncompress) missing";
  TempDir dir;
  Bytes text = Inputs(0);
  for (int bits = 10; bits <= 16; bits++) {
    for (size_t n : {size_t(1), size_t(300), size_t(3000), size_t(20000)}) {
      Bytes in(text.begin(), text.begin() + static_cast<long>(n));
      const Bytes z = Compress(dir, in, "-f -b " + std::to_string(bits));
      if (bits == 10 && n == 20000) continue;  // the 10-bit table fills: compress may clear
      EXPECT_EQ(z, HandBuilt(in, bits, true)) << "-b " << bits << ", " << n << " bytes";
      EXPECT_EQ(Decode(z), in);
    }
  }
}

TEST(QvUnLZC, CompressAtNineBitsOnceTheTableIsFull) {
  // compress -b 9 of inputs that fill the 9-bit table. Its stream decodes to the input when it is the
  // 9-bit stream built here; compress itself reads 10-bit codes there and fails, so its answer is only
  // reported. (For some inputs compress writes a stream that is neither form; then it does not hold
  // the input, and it must not be the 9-bit stream built here.)
  if (!qvtest::Have("compress")) GTEST_SKIP() << "compress (ncompress) missing";
  TempDir dir;
  for (int which = 0; which < 3; which++) {
    Bytes in = Inputs(which);
    in.resize(std::min<size_t>(in.size(), 110000));
    const Bytes hand = HandBuilt(in, 9, true);
    EXPECT_EQ(Decode(hand), in) << which;
    const Bytes z = Compress(dir, in, "-f -b 9");
    ASSERT_GE(z.size(), 3u);
    qvtest::WriteAll(dir / "nine.Z", z);
    std::string cmd = "compress -dc < " + (dir / "nine.Z") + " > " + (dir / "nine.out") + " 2>/dev/null";
    const bool peerReadsIt = std::system(cmd.c_str()) == 0 && qvtest::ReadAll<Bytes>(dir / "nine.out") == in;
    Bytes out;
    const int id = ErrorId([&] { out = Decode(z); });
    if (id == 0 && out == in) {
      if (!peerReadsIt) std::printf("input %d: compress -d cannot read its own -b 9 stream; decoded here\n", which);
    } else {
      EXPECT_NE(z, hand) << which;
      EXPECT_TRUE(id == 0 || id == 7010) << id;
    }
  }
}

TEST(QvUnLZC, DecodesCompressAtEveryCodeSize) {
  // compress -b 9 writes streams that its own decoder (and gzip) cannot read back once the 9-bit table
  // fills, so at 9 bits only inputs that leave the table short of full are compared.
  if (!qvtest::Have("compress")) GTEST_SKIP() << "compress (ncompress) missing";
  TempDir dir;
  for (int which = 0; which < 4; which++) {
    const Bytes in = Inputs(which);
    for (int bits = 9; bits <= 16; bits++) {
      Bytes data = in;
      if (bits == 9 && data.size() > 300) data.resize(300);
      // (compress -C writes a stream that neither it nor gzip reads back, so only block mode here;
      // the compatible mode is covered by the hand-made streams.)
      for (const char* mode : {""}) {
        const Bytes z = Compress(dir, data, "-f -b " + std::to_string(bits) + mode);
        ASSERT_GE(z.size(), 3u) << which << " " << bits << mode;
        ASSERT_EQ(z[0], 0x1F);
        ASSERT_EQ(z[1], 0x9D);
        EXPECT_EQ(Decode(z), data) << which << " -b " << bits << mode;
      }
    }
  }
}

TEST(QvUnLZC, TruncatedAndCorruptedStreamsFailCleanly) {
  if (!qvtest::Have("compress")) GTEST_SKIP() << "compress (ncompress) missing";
  TempDir dir;
  Bytes in = Inputs(0);
  in.resize(60000);
  const Bytes z = Compress(dir, in, "-f -b 12");
  // A cut at any point is the end of the data: what was decoded is a prefix of the input.
  for (size_t cut : {size_t(3), size_t(4), size_t(100), z.size() / 2, z.size() - 1}) {
    Bytes t(z.begin(), z.begin() + static_cast<long>(cut));
    Bytes out = Decode(t);
    ASSERT_LE(out.size(), in.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin())) << cut;
  }
  std::mt19937 rng(3);
  for (int i = 0; i < 200; i++) {
    Bytes bad = z;
    bad[3 + rng() % (bad.size() - 3)] ^= static_cast<uint8_t>(1 + rng() % 255);
    int id = ErrorId([&] { Decode(bad); });
    EXPECT_TRUE(id == 0 || id == 7010) << id;
  }
}

TEST(QvUnLZC, FlagsAndHandMadeStreams) {
  // Flags byte only: empty output. 0x90 (block mode, 16 bits) is accepted; 8 bits or bit 5 set are not.
  EXPECT_TRUE(Decode({0x90}, 0).empty());
  EXPECT_EQ(ErrorId([] { Decode({0x88}, 0); }), 7010);
  EXPECT_EQ(ErrorId([] { Decode({0xB0}, 0); }), 7010);
  EXPECT_EQ(ErrorId([] { Decode({}, 0); }), 7006);
  // 9-bit codes, least significant bit first.
  auto pack = [](uint8_t flags, std::initializer_list<uint32_t> codes) {
    Bytes b{flags};
    uint64_t acc = 0;
    int n = 0;
    for (uint32_t c : codes) {
      acc |= static_cast<uint64_t>(c) << n;
      n += 9;
      while (n >= 8) {
        b.push_back(static_cast<uint8_t>(acc));
        acc >>= 8;
        n -= 8;
      }
    }
    if (n > 0) b.push_back(static_cast<uint8_t>(acc));
    return b;
  };
  // 'a', then 257 (the code being defined: "a" + "a"), then 'b'.
  EXPECT_EQ(Decode(pack(0x90, {'a', 257, 'b'}), 0), (Bytes{'a', 'a', 'a', 'b'}));
  // A first code of 256 or more, and a code beyond the next free one, are bad data.
  EXPECT_EQ(ErrorId([&] { Decode(pack(0x90, {300}), 0); }), 7010);
  EXPECT_EQ(ErrorId([&] { Decode(pack(0x90, {'a', 259}), 0); }), 7010);
  // Without block mode 256 is an ordinary code: here the one being defined.
  EXPECT_EQ(Decode(pack(0x10, {'x', 256}), 0), (Bytes{'x', 'x', 'x'}));
  // A clear as the 13th code: codes 14 to 16 are skipped, decoding restarts with a fresh table.
  std::initializer_list<uint32_t> clear13 = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l',
                                             256, 'X', 'Y', 'Z', 'm', 257};
  EXPECT_EQ(Decode(pack(0x90, clear13), 0), (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'm', 'm'}));
}
