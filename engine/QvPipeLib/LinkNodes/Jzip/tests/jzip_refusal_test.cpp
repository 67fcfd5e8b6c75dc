// Files the encoder refuses, with the same code from a validate run and from packing: what it cannot
// rebuild exactly (7015) or does not handle (7016); our own 12-bit files, which no tool here writes;
// and hostile packed streams, which end with their code, never with a short file reported as success.
#include <gtest/gtest.h>

#include <functional>

#include "QvJzipTestKit.h"

using namespace QvCodecTest;
using namespace QvJzipTest;

namespace {

using Blocks = std::vector<std::vector<int16_t>>;

Blocks FourBlocks(int16_t dc, int16_t ac) {
  Blocks b(4, std::vector<int16_t>(64, 0));
  for (int i = 0; i < 4; ++i) {
    b[static_cast<size_t>(i)][0] = static_cast<int16_t>(dc - i * 3);
    b[static_cast<size_t>(i)][1] = static_cast<int16_t>(ac - i);
    b[static_cast<size_t>(i)][5] = -7;
    b[static_cast<size_t>(i)][63] = static_cast<int16_t>(i);
  }
  return b;
}

Bytes Base() { return Cjpeg(64, 48, false, "-quality 80"); }

const Segment* Find(const std::vector<Segment>& s, uint8_t marker) {
  for (const auto& x : s)
    if (x.marker == marker) return &x;
  return nullptr;
}

// Drops every segment with the marker.
Bytes Without(const Bytes& j, uint8_t marker) {
  Bytes out(j.begin(), j.begin() + 2);
  size_t end = 2;
  for (const auto& s : Segments(j)) {
    if (s.marker != marker) out.insert(out.end(), j.begin() + static_cast<std::ptrdiff_t>(s.at), j.begin() + static_cast<std::ptrdiff_t>(s.at + s.length));
    end = s.at + s.length;
  }
  out.insert(out.end(), j.begin() + static_cast<std::ptrdiff_t>(end), j.end());
  return out;
}

TEST(JzipRefusal, SameCodeFromValidateAndPack) {
  if (!HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg missing";
  Bytes base = Base();
  ASSERT_FALSE(base.empty());
  auto segs = Segments(base);
  const Segment* sof = Find(segs, 0xC0);
  const Segment* dht = Find(segs, 0xC4);
  const Segment* sos = Find(segs, 0xDA);
  ASSERT_TRUE(sof && dht && sos);

  struct Case {
    const char* what;
    Bytes jpeg;
    int code;
  };
  std::vector<Case> cases;
  cases.push_back({"progressive", Cjpeg(64, 48, false, "-progressive"), 7016});
  cases.push_back({"arithmetic", Cjpeg(64, 48, false, "-arithmetic"), 7016});
  {
    Bytes j = base;
    j[sof->at + 1] = 0xC3;  // lossless
    cases.push_back({"lossless SOF", j, 7016});
  }
  cases.push_back({"first marker not SOI", Bytes(base.begin() + 2, base.end()), 7015});
  {
    Bytes j(129, 0x5A);
    j.insert(j.end(), base.begin(), base.end());
    cases.push_back({"129 stray bytes", j, 7015});
  }
  {
    size_t scan = FirstScanStart(base);
    cases.push_back({"truncated scan", Bytes(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(scan + 40)), 7015});
  }
  cases.push_back({"no DHT", Without(base, 0xC4), 7015});
  {
    Bytes j = base;
    size_t syms = dht->at + 5 + 16;  // first table's symbol values
    j[syms + 1] = j[syms];
    cases.push_back({"duplicate symbol", j, 7015});
  }
  {
    Bytes j = base;
    uint8_t* counts = &j[dht->at + 5];
    int total = 0;
    for (int l = 0; l < 16; ++l) total += counts[l];
    ASSERT_GE(total, 6);
    std::fill(counts, counts + 16, 0);
    counts[0] = 2;  // two codes of length 1 use the whole space...
    counts[1] = 2;  // ...so these over-fill it
    counts[2] = static_cast<uint8_t>(total - 4);
    cases.push_back({"over-full DHT", j, 7015});
  }
  {
    Bytes j = base;
    j[sos->at + 6] = 0x33;  // first scan component uses DC and AC tables 3
    cases.push_back({"undefined Huffman table", j, 7015});
    Bytes q = base;
    q[sof->at + 12] = 3;  // first frame component uses quantization table 3
    cases.push_back({"undefined quantization table", q, 7015});
  }
  {
    Bytes j = Cjpeg(64, 48, false, "-restart 1");
    size_t scan = FirstScanStart(j);
    for (size_t i = scan; i + 1 < j.size(); ++i)
      if (j[i] == 0xFF && j[i + 1] == 0xD0) {
        j[i + 1] = 0xD1;
        break;
      }
    cases.push_back({"wrong restart marker", j, 7015});
  }
  {
    // Our own file: its scan holds 209 bits, so the last byte carries 7 padding bits (and is 0xFF
    // followed by a stuffed 0x00 when its one data bit is 1).
    Bytes j = MakeOwnJpeg(8, FourBlocks(20, 3));
    ASSERT_FALSE(j.empty());
    ASSERT_EQ(ValidateError(j), 0);
    size_t last = j.size() - 3;
    if (j[last] == 0x00 && j[last - 1] == 0xFF) --last;
    j[last] &= 0xFE;
    cases.push_back({"zero padding bits", j, 7015});
  }
  cases.push_back({"12-bit AC magnitude 16386", MakeOwnJpeg(12, FourBlocks(100, 16386)), 7016});
  cases.push_back({"12-bit DC value 16384", MakeOwnJpeg(12, FourBlocks(16384 + 9, 1)), 7016});
  cases.push_back({"12-bit DC value -16385", MakeOwnJpeg(12, FourBlocks(-16385, 1)), 7016});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.jpeg.empty());
    EXPECT_EQ(ValidateError(c.jpeg), c.code);
    EXPECT_EQ(PackError(c.jpeg), c.code);
  }
}

TEST(JzipRefusal, OwnTwelveBitFilesWithinTheBoundsRoundTrip) {
  // DC values run from the first argument down by 3 a block, the AC at position 1 down by 1.
  for (const Blocks& b : {FourBlocks(100, 16385), FourBlocks(16383, -16382), FourBlocks(-16375, 2000)}) {
    for (int restart : {0, 1}) {
      Bytes j = MakeOwnJpeg(12, b, restart);
      ASSERT_FALSE(j.empty());
      EXPECT_EQ(ValidateError(j), 0);
      EXPECT_EQ(Unpack(Pack(j)), j);
    }
  }
}

// --- Hostile packed streams ---

Bytes ThreeScans() {
  TempDir dir;
  WriteFile(dir / "scans.txt", {'0', ';', '1', ';', '2', ';', '\n'});
  return Cjpeg(48, 40, false, "-sample 2x1 -restart 2 -scans " + Quote(dir / "scans.txt"));
}

TEST(JzipHostile, EveryCutFailsWithInputEnded) {
  Bytes jpeg = ThreeScans();
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg missing";
  Bytes packed = Pack(jpeg);
  ASSERT_EQ(Unpack(packed), jpeg);
  for (size_t cut = 0; cut < packed.size(); ++cut) {
    ASSERT_EQ(UnpackError(Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut))), 7006) << "cut at " << cut;
  }
}

Bytes Chunk(const Bytes& raw) {
  Bytes b = {static_cast<uint8_t>(raw.size()), static_cast<uint8_t>(raw.size() >> 8), 0, 0};
  b.insert(b.end(), raw.begin(), raw.end());
  return b;
}

TEST(JzipHostile, DamagedHeadersPrefixesAndPayloads) {
  Bytes jpeg = ThreeScans();
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg missing";
  Bytes packed = Pack(jpeg);
  uint32_t raw0 = packed[4] | packed[5] << 8, packed0 = packed[6] | packed[7] << 8;
  ASSERT_GT(packed0, 0u) << "the first chunk is LZMA-packed";

  struct Case {
    const char* what;
    std::function<void(Bytes&)> edit;
    int code;
  };
  const Case cases[] = {
      {"header byte 0", [](Bytes& b) { b[0] = 0x05; }, 7016},
      {"header version", [](Bytes& b) { b[2] = 0x02; }, 7016},
      {"LZMA payload", [](Bytes& b) { b[8] ^= 0x80; }, 7010},  // the range coder's first byte must be 0
      {"raw size over 16 MiB", [](Bytes& b) {
         Bytes p = {0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0};
         b.erase(b.begin() + 4, b.begin() + 8);
         b.insert(b.begin() + 4, p.begin(), p.end());
       }, 7016},
      {"packed size over 16 MiB", [](Bytes& b) {
         Bytes p = {0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0, 0, 0, 0x01, 0x00, 0x00, 0x01};
         b.erase(b.begin() + 4, b.begin() + 8);
         b.insert(b.begin() + 4, p.begin(), p.end());
       }, 7016},
  };
  for (const Case& c : cases) {
    Bytes b = packed;
    c.edit(b);
    EXPECT_EQ(UnpackError(b), c.code) << c.what;
  }
  (void)raw0;

  // Any byte flipped: the run ends (with a code, or a different file: scan data carries no check).
  for (size_t i = 4; i < packed.size(); i += 7) {
    Bytes b = packed;
    b[i] ^= 0x55;
    int code = UnpackError(b);
    EXPECT_TRUE(code == 0 || code == 7006 || code == 7010 || code == 7015 || code == 7016 || code == 7001) << i << ": " << code;
  }
}

TEST(JzipHostile, SliceExponentUnderAHugeFrame) {
  // A 65535 x 65535 three-component frame: slices of the whole scan (byte 3 of 0) or of 2^31 units
  // (25) are refused before anything is sized from them; 32-unit slices (31) run until the data ends.
  Bytes meta = {0xFF, 0xD8, 0xFF, 0xDB, 0, 67, 0};
  meta.insert(meta.end(), 64, 2);
  Bytes sof = {0xFF, 0xC0, 0, 17, 8, 0xFF, 0xFF, 0xFF, 0xFF, 3, 1, 0x22, 0, 2, 0x11, 0, 3, 0x11, 0};
  meta.insert(meta.end(), sof.begin(), sof.end());
  Bytes dht = {0xFF, 0xC4, 0, 2 + 17 + 1 + 17 + 1, 0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
               0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  meta.insert(meta.end(), dht.begin(), dht.end());
  Bytes sos = {0xFF, 0xDA, 0, 12, 3, 1, 0, 2, 0, 3, 0, 0, 63, 0};
  meta.insert(meta.end(), sos.begin(), sos.end());
  for (int k : {0, 25, 31}) {
    Bytes b = {0x04, 0x10, 0x01, static_cast<uint8_t>(k)};
    Bytes c = Chunk(meta);
    b.insert(b.end(), c.begin(), c.end());
    b.insert(b.end(), 64, 0x00);
    EXPECT_EQ(UnpackError(b), k == 31 ? 7006 : 7016) << "byte 3 = " << k;
  }
}

TEST(JzipHostile, SliceExponentZeroDecodesEachScanAsOneSlice) {
  // Our own stream with byte 3 = 0: the scan is coded as one segment per component.
  Bytes jpeg = Cjpeg(64, 48, false, "-sample 2x2");
  if (jpeg.empty()) GTEST_SKIP() << "cjpeg missing";
  Bytes packed = Pack(jpeg);
  Bytes zero = packed;
  zero[3] = 0;
  // A scan smaller than one slice codes the same either way.
  EXPECT_EQ(Unpack(zero), jpeg);
}

}  // namespace
