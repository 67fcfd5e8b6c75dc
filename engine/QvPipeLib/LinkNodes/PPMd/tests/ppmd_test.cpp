// PPMd (Zip method 98): header rules, round trips through every restoration method, damaged input, and
// interoperation with 7z in both directions (7z's members decode here; ours are read by 7z and match
// 7z's own output byte for byte for the same parameters).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdBuffer.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdHeader.h"
#include "testsupport/QvTestErrors.h"
#include "testsupport/QvTestFiles.h"

using namespace QvPipeLib;
using Bytes = std::vector<uint8_t>;
using qvtest::ErrorId;
using qvtest::TempDir;

namespace {

// Text-like data with long-range repeats, so that small heaps run out and models grow deep.
Bytes MakeText(size_t n, uint32_t seed) {
  static const char* words[] = {"archive", "member", "stream", "context", "symbol", "order", "model",
                                "escape",  "the",    "of",     "and",     "int",    "return", "{",
                                "}",       "(",      ")",      ";",       "\n",     "  ",     "static"};
  // The standard fixes the output of mt19937, and the code takes plain remainders instead of a
  // library distribution, so a given seed yields the same bytes with every standard library.
  std::mt19937 rng(seed);
  Bytes out;
  out.reserve(n);
  while (out.size() < n) {
    // The size check keeps the subtraction below from wrapping or giving a zero divisor. A copy
    // starts at most at size - 501 and runs at most 419 bytes, so its last source byte is at size
    // - 83 or lower and always exists already.
    if (out.size() > 1000 && rng() % 40 == 0) {
      size_t from = rng() % (out.size() - 500), len = 20 + rng() % 400;
      for (size_t i = 0; i < len && out.size() < n; i++) out.push_back(out[from + i]);
      continue;
    }
    const char* w = words[rng() % std::size(words)];
    for (const char* p = w; *p && out.size() < n; p++) out.push_back(static_cast<uint8_t>(*p));
    // About one separator in seven is a random byte instead of a space, so the model also meets
    // symbols that occur in none of the words.
    if (out.size() < n) out.push_back(rng() % 7 == 0 ? static_cast<uint8_t>(rng()) : ' ');
  }
  return out;
}

// Takes the first member's raw data out of a Zip file.
const char* kExtractScript = R"PY(
import struct, sys
d = open(sys.argv[1], 'rb').read()
assert d[:4] == b'PK\x03\x04'
flag, meth = struct.unpack('<HH', d[6:10])
csz, nl, xl = struct.unpack('<I', d[18:22])[0], *struct.unpack('<HH', d[26:30])
if csz in (0, 0xFFFFFFFF) or flag & 8:
    i = d.rfind(b'PK\x01\x02')
    csz = struct.unpack('<I', d[i + 20:i + 24])[0]
assert meth == 98, meth
off = 30 + nl + xl
open(sys.argv[2], 'wb').write(d[off:off + csz])
)PY";

// Wraps raw method 98 data into a one-member Zip file.
const char* kWrapScript = R"PY(
import struct, sys, zlib
raw = open(sys.argv[1], 'rb').read()
plain = open(sys.argv[2], 'rb').read()
name = b'data.bin'
crc = zlib.crc32(plain) & 0xFFFFFFFF
local = struct.pack('<IHHHHHIIIHH', 0x04034b50, 63, 0, 98, 0, 0x21, crc, len(raw), len(plain), len(name), 0) + name
central = struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 63, 63, 0, 98, 0, 0x21, crc, len(raw), len(plain),
                      len(name), 0, 0, 0, 0, 0, 0) + name
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 1, 1, len(central), len(local) + len(raw), 0)
open(sys.argv[3], 'wb').write(local + raw + central + end)
)PY";

}  // namespace

TEST(QvPPMdHeader, LevelsAndRefusedHeaders) {
  struct Case {
    int level;
    uint8_t b0, b1;
  } levels[] = {{1, 0xF2, 0x01}, {12, 0xF8, 0x0F}, {9, 0xFF, 0x03}};
  // The two bytes form a little-endian word: order - 1 in the low 4 bits, memory in MiB - 1 in the
  // next 8, the method in the top 4. F2 01 is 0x01F2: 2 gives order 3, 0x1F gives 32 MiB, and 0 is
  // restart.
  for (const auto& c : levels) {
    QvPPMdLevel l = QvPPMdLevelParams(c.level);
    char out[2];
    QvPPMdHeader h(static_cast<int>(l.memMiB), static_cast<int>(l.order), MRM_RESTART, out);
    EXPECT_EQ(static_cast<uint8_t>(out[0]), c.b0) << c.level;
    EXPECT_EQ(static_cast<uint8_t>(out[1]), c.b1) << c.level;
  }
  EXPECT_EQ(QvPPMdLevelParams(0).order, 3u);  // clamped, never outside the table
  char clamped[2];
  // Memory 0 rises to 1, order 40 drops to 16 and method 7 drops to freeze. The word is then
  // 0x200F: order nibble 15, memory field 0, method 2, stored as 0F 20.
  QvPPMdHeader c(0, 40, static_cast<MR_METHOD>(7), clamped);  // reported, then clamped
  EXPECT_EQ(c.Memory(), 1u);
  EXPECT_EQ(c.Order(), 16u);
  EXPECT_EQ(c.Method(), MRM_FREEZE);
  EXPECT_EQ(static_cast<uint8_t>(clamped[0]), 0x0F);
  EXPECT_EQ(static_cast<uint8_t>(clamped[1]), 0x20);
  EXPECT_EQ(QvPPMdLevelParams(99).memMiB, 256u);

  const char accepted[2] = {static_cast<char>(0xFF), 0x2F};
  QvPPMdHeader h(accepted);
  EXPECT_EQ(h.Order(), 16u);
  EXPECT_EQ(h.Memory(), 256u);
  EXPECT_EQ(h.Method(), MRM_FREEZE);

  // The first header has order nibble 0, meaning order 1, which is below the minimum of 2. The
  // second has a usable order but method 3, one past freeze. The third fails on both counts, with
  // order 1 and method 15.
  const char refused[][2] = {{0x00, 0x00}, {0x05, 0x30}, {0x10, static_cast<char>(0xF0)}};
  for (const auto& r : refused) EXPECT_EQ(ErrorId([&] { QvPPMdHeader x(r); }), 7010);
}

TEST(QvPPMd, RoundTripsAcrossOrdersMethodsAndShapes) {
  std::mt19937 rng(7);
  Bytes random(50000);
  for (auto& b : random) b = static_cast<uint8_t>(rng());
  // Nothing at all, a single symbol, one long run, incompressible noise and text. The run needs
  // parentheses, because braces would make a list of two elements.
  const Bytes shapes[] = {{}, {0x41}, Bytes(100000, 0x00), random, MakeText(200000, 1)};
  for (const Bytes& in : shapes) {
    // 2 and 16 are the limits of the model's order.
    for (unsigned order : {2u, 3u, 8u, 16u}) {
      for (MR_METHOD m : {MRM_RESTART, MRM_CUT_OFF, MRM_FREEZE}) {
        Bytes packed = QvPPMdCompressBuffer(in, 1, order, m);
        EXPECT_EQ(QvPPMdDecompressBuffer(packed), in) << in.size() << " o" << order << " m" << m;
      }
    }
  }
}

TEST(QvPPMd, ExhaustedHeapUnderEveryRestorationMethod) {
  // With 1 MiB the allocator starts with 917,448 bytes for units and 131,128 for text, so this
  // input is larger than the whole heap.
  const Bytes in = MakeText(1500000, 2);
  for (MR_METHOD m : {MRM_RESTART, MRM_CUT_OFF, MRM_FREEZE}) {
    for (unsigned order : {4u, 16u}) {
      Bytes packed = QvPPMdCompressBuffer(in, 1, order, m);
      EXPECT_EQ(QvPPMdDecompressBuffer(packed), in) << "o" << order << " m" << m;
    }
  }
}

TEST(QvPPMd, EmptyInputIsHeaderAndEndMarker) {
  Bytes packed = QvPPMdCompressBuffer({}, 32, 3, MRM_RESTART);
  // An ASSERT, because the lines below index the vector and must not run on a shorter one.
  ASSERT_GE(packed.size(), 3u);
  EXPECT_EQ(packed[0], 0xF2);
  EXPECT_EQ(packed[1], 0x01);
  size_t consumed = 0;
  EXPECT_TRUE(QvPPMdDecompressBuffer(packed, SIZE_MAX, &consumed).empty());
  EXPECT_EQ(consumed, packed.size());
}

TEST(QvPPMd, TrailingBytesAreLeftUnread) {
  const Bytes in = MakeText(5000, 3);
  Bytes packed = QvPPMdCompressBuffer(in, 2, 6, MRM_RESTART);
  const size_t size = packed.size();
  packed.insert(packed.end(), {1, 2, 3, 4, 5});
  size_t consumed = 0;
  EXPECT_EQ(QvPPMdDecompressBuffer(packed, SIZE_MAX, &consumed), in);
  // The caller finds the end of the member from this count, so the decoder may not read ahead past
  // the coder's last byte.
  EXPECT_EQ(consumed, size);
}

TEST(QvPPMd, TruncatedAndCorruptedStreamsFailCleanly) {
  const Bytes in = MakeText(20000, 4);
  const Bytes packed = QvPPMdCompressBuffer(in, 1, 6, MRM_RESTART);
  // Cuts 0 and 1 fall inside the header, and 2 leaves the header with no coded data. Dropping only
  // the final byte must fail as well, so the decoder needs every byte the encoder flushed.
  for (size_t cut : {size_t(0), size_t(1), size_t(2), size_t(5), packed.size() / 2, packed.size() - 1}) {
    Bytes t(packed.begin(), packed.begin() + static_cast<long>(cut));
    EXPECT_EQ(ErrorId([&] { QvPPMdDecompressBuffer(t); }), 7006) << cut;
  }
  std::mt19937 rng(9);
  for (int i = 0; i < 200; i++) {
    Bytes bad = packed;
    // The index starts at 2 to leave the header intact, and the mask is 1 to 255, never 0, so the
    // chosen byte really changes.
    bad[2 + rng() % (bad.size() - 2)] ^= static_cast<uint8_t>(1 + rng() % 255);
    // Damage can hide the end marker, so the output is capped at 80,000 bytes, four times the
    // original.
    int id = ErrorId([&] { QvPPMdDecompressBuffer(bad, 4 * in.size()); });
    // Id 0 is accepted because changed data may still decode to an end marker; the decoded bytes
    // are not compared.
    EXPECT_TRUE(id == 0 || id == 7006 || id == 7010) << id;
  }
}

TEST(QvPPMdInterop, SevenZipMembersDecodeAndOurOutputMatchesThem) {
  if (!qvtest::Have("7z") || !qvtest::Have("python3")) GTEST_SKIP() << "7z or python3 missing";
  TempDir dir;
  std::ofstream(dir / "extract.py") << kExtractScript;
  const Bytes text = MakeText(1200000, 5);
  qvtest::WriteAll(dir / "in.txt", text);
  // mem=1m exhausts the heap; -mx=9 selects the cut-off method.
  const char* options[] = {"-mm=PPMd -mx=1",           "-mm=PPMd -mx=5",
                           "-mm=PPMd -mx=9",           "-m0=PPMd:o=2:mem=1m",
                           "-m0=PPMd:o=16:mem=1m",     "-mx=9 -m0=PPMd:o=8:mem=1m",
                           "-mx=7 -m0=PPMd:o=3:mem=1m", "-m0=PPMd:o=6:mem=16m"};
  for (const char* opt : options) {
    // 7z updates an archive that already exists, so each option set starts without one.
    std::filesystem::remove(dir / "a.zip");
    ASSERT_EQ(qvtest::Run("cd " + (dir / "") + " && 7z a -tzip " + opt + " a.zip in.txt"), 0) << opt;
    ASSERT_EQ(qvtest::Run("python3 " + (dir / "extract.py") + " " + (dir / "a.zip") + " " + (dir / "raw")), 0);
    const Bytes raw = qvtest::ReadAll<Bytes>(dir / "raw");
    ASSERT_GE(raw.size(), 2u);
    EXPECT_EQ(QvPPMdDecompressBuffer(raw), text) << opt;
    // Order, memory and method come from 7z's own header, so the test need not know what each -mx
    // level selects. For o=2:mem=1m the first byte is 0x01: order nibble 1, memory field 0.
    QvPPMdHeader h(reinterpret_cast<const char*>(raw.data()));
    // Equality here also depends on the allocator: with mem=1m, a block placed differently could
    // exhaust the heap at another symbol and change the stream from there on.
    EXPECT_EQ(QvPPMdCompressBuffer(text, h.Memory(), h.Order(), h.Method()), raw) << opt;
  }
}

TEST(QvPPMdInterop, SevenZipReadsOurMembers) {
  if (!qvtest::Have("7z") || !qvtest::Have("python3")) GTEST_SKIP() << "7z or python3 missing";
  TempDir dir;
  std::ofstream(dir / "wrap.py") << kWrapScript;
  const Bytes text = MakeText(800000, 6);
  qvtest::WriteAll(dir / "plain", text);
  struct Case {
    unsigned mem, order;
    MR_METHOD method;
  } cases[] = {{1, 2, MRM_RESTART}, {1, 16, MRM_CUT_OFF}, {32, 3, MRM_RESTART}, {8, 10, MRM_CUT_OFF}};
  // 7z has no freeze method ("Unsupported Method"), so that one is covered by the round trips only.
  for (const auto& c : cases) {
    qvtest::WriteAll(dir / "raw", QvPPMdCompressBuffer(text, c.mem, c.order, c.method));
    ASSERT_EQ(qvtest::Run("python3 " + (dir / "wrap.py") + " " + (dir / "raw") + " " + (dir / "plain") + " " + (dir / "o.zip")), 0);
    // 7z checks its decoded data against the CRC that the wrap script computed from the plain
    // file.
    EXPECT_EQ(qvtest::Run("7z t " + (dir / "o.zip")), 0) << c.order << " " << c.method;
    // Removes the previous case's file, so that the comparison below can only see what this
    // extraction wrote.
    std::filesystem::remove(dir / "data.bin");
    ASSERT_EQ(qvtest::Run("cd " + (dir / "") + " && 7z x -y o.zip"), 0);
    EXPECT_EQ(qvtest::ReadAll<Bytes>(dir / "data.bin"), text) << c.order << " " << c.method;
  }
}
