// Deflate encoder: every level and both types round-trip through our Inflate and, for Deflate, through
// python3 zlib; the exact bytes of the small edge cases; the marker contract of partial bytes.
#include <gtest/gtest.h>

#include "DeflateTestSupport.h"
#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;
using namespace QvDeflateTest;

namespace {

struct VecSource : QvDeflateSource {
  const std::vector<uint8_t>& d;
  size_t pos = 0;
  size_t step;
  explicit VecSource(const std::vector<uint8_t>& v, size_t s = 1 << 20) : d(v), step(s) {}
  size_t Read(uint8_t* b, size_t n) override {
    n = std::min({n, d.size() - pos, step});
    if (n) std::memcpy(b, d.data() + pos, n);
    pos += n;
    return n;
  }
};

struct VecSink : QvDeflateSink {
  std::vector<uint8_t> out;
  std::vector<std::pair<size_t, unsigned>> markers;  // (bytes so far, marker)
  void Write(const uint8_t* p, size_t n, unsigned marker) override {
    out.insert(out.end(), p, p + n);
    if (marker) markers.push_back({out.size(), marker});
  }
};

std::vector<uint8_t> Compress(const std::vector<uint8_t>& in, int level, DeflateType t, bool finish = true,
                              VecSink* keep = nullptr) {
  QvDeflateEncoder enc;
  enc.Configure(level, t);
  VecSource src(in, 100000);
  VecSink sink;
  uint64_t n = enc.Encode(src, sink, finish);
  EXPECT_EQ(n, sink.out.size());
  EXPECT_EQ(enc.BytesRead(), in.size());
  if (keep) *keep = sink;
  return sink.out;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> Inputs() {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> v;
  v.push_back({"empty", {}});
  v.push_back({"one byte", {0x42}});
  v.push_back({"incompressible", RandomData(300000)});
  v.push_back({"long run", std::vector<uint8_t>(1 << 20, 'r')});
  v.push_back({"mixed", MixedData(1500000, 3)});
  std::vector<uint8_t> periodic(200000);
  for (size_t i = 0; i < periodic.size(); ++i) periodic[i] = static_cast<uint8_t>("abcdefghij"[i % 7] + (i / 40000));
  v.push_back({"periodic", periodic});
  return v;
}

}  // namespace

TEST(DeflateEncoder, EveryLevelRoundTripsThroughOurInflateAndZlib) {
  TempDir dir;
  auto inputs = Inputs();
  int k = 0;
  std::string check = "import zlib, sys\nok = True\n";
  for (auto& [name, data] : inputs) {
    WriteFile(dir / ("in" + std::to_string(k)), data);
    for (int level = 0; level <= 9; ++level) {
      for (DeflateType t : {kDeflate, kDeflate64}) {
        auto c = Compress(data, level, t);
        uint64_t used = 0;
        auto back = QvInflateBuffer(c.data(), c.size(), t, &used);
        EXPECT_TRUE(back == data) << name << " level " << level << " type " << t;
        EXPECT_EQ(used, c.size()) << name << " level " << level;
        if (t == kDeflate) {
          std::string f = "c" + std::to_string(k) + "_" + std::to_string(level);
          WriteFile(dir / f, c);
          check += "d = zlib.decompress(open('" + f + "','rb').read(), -15)\n";
          check += "if d != open('in" + std::to_string(k) + "','rb').read(): print('mismatch " + f +
                   "'); ok = False\n";
        }
      }
    }
    ++k;
  }
  check += "sys.exit(0 if ok else 1)\n";
  EXPECT_EQ(Python(dir, check), 0);
}

TEST(DeflateEncoder, FastestLevelEdgeCasesDecodeWithZlib) {
  // Level 1 takes matches of three bytes or more from small hash buckets: matches that end at the end of the
  // input, inputs shorter than a match, runs longer than the longest match, and the farthest distance
  // each type allows (python3 zlib rejects a distance beyond 32768 in a Deflate stream).
  TempDir dir;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
  for (size_t n = 1; n <= 9; ++n) cases.push_back({"abcd" + std::to_string(n), std::vector<uint8_t>(n, 'a')});
  cases.push_back({"abcabcab", {'a', 'b', 'c', 'a', 'b', 'c', 'a', 'b'}});
  cases.push_back({"run 258*3+1", std::vector<uint8_t>(258 * 3 + 1, 0)});
  for (size_t dist : {32767u, 32768u, 32769u, 65536u, 65537u}) {
    auto r = RandomData(dist, static_cast<uint32_t>(dist));
    std::vector<uint8_t> d = r;
    d.insert(d.end(), r.begin(), r.begin() + 300);  // the only repeat is exactly dist back
    cases.push_back({"distance " + std::to_string(dist), d});
  }
  // Two candidates in one bucket: the older one is the longer match.
  std::vector<uint8_t> two;
  for (const char* p : {"WXYZ0123456789", "WXYZ01", "WXYZ0123456789"}) two.insert(two.end(), p, p + strlen(p));
  cases.push_back({"older longer", two});
  cases.push_back({"periodic 4", std::vector<uint8_t>{}});
  for (int i = 0; i < 100000; ++i) cases.back().second.push_back(static_cast<uint8_t>("wxyz"[i % 4]));
  std::string check = "import zlib, sys\nok = True\n";
  for (size_t k = 0; k < cases.size(); ++k) {
    auto& [name, data] = cases[k];
    WriteFile(dir / ("in" + std::to_string(k)), data);
    for (DeflateType t : {kDeflate, kDeflate64}) {
      auto c = Compress(data, 1, t);
      EXPECT_TRUE(QvInflateBuffer(c.data(), c.size(), t) == data) << name << " type " << t;
      if (t == kDeflate) {
        WriteFile(dir / ("c" + std::to_string(k)), c);
        check += "if zlib.decompress(open('c" + std::to_string(k) + "','rb').read(), -15) != open('in" +
                 std::to_string(k) + "','rb').read(): print('mismatch " + name + "'); ok = False\n";
      }
    }
  }
  check += "sys.exit(0 if ok else 1)\n";
  EXPECT_EQ(Python(dir, check), 0);
  // The reachable repeats are found: 300 bytes as one or two matches instead of literals.
  auto sizeAt = [&](size_t dist, DeflateType t) {
    auto r = RandomData(dist, static_cast<uint32_t>(dist));
    std::vector<uint8_t> d = r;
    d.insert(d.end(), r.begin(), r.begin() + 300);
    return Compress(d, 1, t).size();
  };
  EXPECT_LT(sizeAt(32768, kDeflate), 32768u + 100);
  EXPECT_GT(sizeAt(32769, kDeflate), 32769u + 250);
  EXPECT_LT(sizeAt(65536, kDeflate64), 65536u + 100);
  EXPECT_GT(sizeAt(65537, kDeflate64), 65537u + 250);
}

TEST(DeflateEncoder, FastestLevelIsNoLargerThanZlibLevel1) {
  // On text-like data and on machine code (a program of this system), level 1 stays at or below
  // python3 zlib's level 1.
  TempDir dir;
  std::vector<uint8_t> binary = ReadFile("/usr/bin/python3");
  if (binary.size() > (4u << 20)) binary.resize(4u << 20);
  for (auto* d : {new std::vector<uint8_t>(MixedData(3 << 20, 41)), new std::vector<uint8_t>(binary)}) {
    std::unique_ptr<std::vector<uint8_t>> own(d);
    if (d->empty()) continue;
    WriteFile(dir / "in", *d);
    ASSERT_EQ(Python(dir, "import zlib\nc=zlib.compressobj(1,zlib.DEFLATED,-15)\n"
                          "open('z','wb').write(c.compress(open('in','rb').read())+c.flush())\n"),
              0);
    auto ours = Compress(*d, 1, kDeflate);
    EXPECT_LE(ours.size(), ReadFile(dir / "z").size()) << d->size();
    EXPECT_TRUE(QvInflateBuffer(ours.data(), ours.size(), kDeflate) == *d);
  }
}

TEST(DeflateEncoder, EmptyInputBytes) {
  for (int level = 0; level <= 6; ++level)
    EXPECT_EQ(Compress({}, level, kDeflate), (std::vector<uint8_t>{0x01, 0x00, 0x00, 0xFF, 0xFF})) << level;
  for (int level = 7; level <= 9; ++level) EXPECT_EQ(Compress({}, level, kDeflate), (std::vector<uint8_t>{0x03, 0x00}));
}

TEST(DeflateEncoder, LevelsThatShareSettingsGiveEqualOutput) {
  auto d = MixedData(400000, 8);
  EXPECT_EQ(Compress(d, 0, kDeflate), Compress(d, 1, kDeflate));
  EXPECT_EQ(Compress(d, 5, kDeflate), Compress(d, 6, kDeflate));
  EXPECT_EQ(Compress(d, 7, kDeflate), Compress(d, 9, kDeflate));
  // Higher levels do better on text-like data.
  EXPECT_LT(Compress(d, 6, kDeflate).size(), Compress(d, 1, kDeflate).size());
  EXPECT_LE(Compress(d, 9, kDeflate).size(), Compress(d, 6, kDeflate).size());
}

TEST(DeflateEncoder, IncompressibleInputGivesStoredBlocks) {
  auto d = RandomData(100000, 4);
  for (int level : {1, 6, 9}) {
    VecSink sink;
    auto c = Compress(d, level, kDeflate, true, &sink);
    // Every stored block is announced by a marker; its LEN/NLEN follow on a byte boundary.
    ASSERT_GE(sink.markers.size(), 2u) << level;
    size_t total = 0;
    for (size_t i = 0; i + 1 < sink.markers.size(); ++i) {
      size_t p = sink.markers[i].first;
      unsigned len = c[p] | (c[p + 1] << 8);
      unsigned nlen = c[p + 2] | (c[p + 3] << 8);
      EXPECT_EQ(len ^ 0xFFFFu, nlen);
      EXPECT_LE(len, 65535u);
      total += len;
    }
    EXPECT_EQ(total, d.size()) << level;
  }
}

TEST(DeflateEncoder, UnfinishedOutputEndsWithPartialByteMarker) {
  auto d = MixedData(50000, 2);
  VecSink sink;
  auto c = Compress(d, 6, kDeflate, false, &sink);
  ASSERT_FALSE(sink.markers.empty());
  EXPECT_EQ(sink.markers.back().first, c.size());
  EXPECT_GE(sink.markers.back().second, 8u);
  // Closing it with an empty final stored block on a byte boundary gives a valid stream.
  unsigned valid = sink.markers.back().second & 7;
  std::vector<uint8_t> s = c;
  if (valid) {
    s.back() |= static_cast<uint8_t>(1u << valid);  // final bit, type 00 in the same byte
    if (valid > 5) s.push_back(0);
  } else {
    s.push_back(1);
  }
  for (uint8_t b : {0x00, 0x00, 0xFF, 0xFF}) s.push_back(b);
  EXPECT_TRUE(QvInflateBuffer(s.data(), s.size(), kDeflate) == d);
}

TEST(DeflateEncoder, RunOf200BytesAtLevel9IsLiteralAndOneMatch) {
  std::vector<uint8_t> d(200, 'z');
  auto c = Compress(d, 9, kDeflate);
  EXPECT_LE(c.size(), 8u);
  EXPECT_TRUE(QvInflateBuffer(c.data(), c.size(), kDeflate) == d);
}

TEST(DeflateEncoder, Deflate64ReachesFartherThanDeflate) {
  // A 40000-byte random block repeated: only Deflate64 can reach back 40000 bytes.
  auto r = RandomData(40000, 12);
  std::vector<uint8_t> d = r;
  d.insert(d.end(), r.begin(), r.end());
  auto c32 = Compress(d, 6, kDeflate);
  auto c64 = Compress(d, 6, kDeflate64);
  EXPECT_GT(c32.size(), 80000u);
  EXPECT_LT(c64.size(), 42000u);
  EXPECT_TRUE(QvInflateBuffer(c64.data(), c64.size(), kDeflate64) == d);
}

struct ThrowingSink : QvDeflateSink {
  void Write(const uint8_t*, size_t, unsigned) override { throw QvLib::QvSevereError(7008); }
};

TEST(DeflateEncoder, SinkFailurePassesThrough) {
  auto d = MixedData(10000);
  QvDeflateEncoder enc;
  VecSource src(d);
  ThrowingSink sink;
  EXPECT_THROW(enc.Encode(src, sink, true), QvLib::QvSevereError);
}

TEST(DeflateEncoder, SevenZipExtractsOurDeflate64) {
  if (!HaveTool("7z")) GTEST_SKIP() << "7z missing";
  TempDir dir;
  auto d = MixedData(600000, 17);
  auto r = RandomData(50000, 18);
  d.insert(d.end(), r.begin(), r.end());
  d.insert(d.end(), r.begin(), r.end());  // a repeat 50000 bytes back: only Deflate64 reaches it
  WriteFile(dir / "data.bin", d);
  for (int level : {1, 6, 9}) {
    WriteFile(dir / ("m" + std::to_string(level)), Compress(d, level, kDeflate64));
  }
  // A Zip archive with one method-9 member per level, written by hand around our raw streams.
  ASSERT_EQ(Python(dir, R"(
import struct, zlib
d = open('data.bin','rb').read()
crc = zlib.crc32(d)
out = b''; cd = b''
for lvl in (1, 6, 9):
  c = open('m%d' % lvl, 'rb').read()
  name = ('l%d.bin' % lvl).encode()
  off = len(out)
  out += struct.pack('<IHHHHHIIIHH', 0x04034b50, 21, 0, 9, 0, 0, crc, len(c), len(d), len(name), 0) + name + c
  cd += struct.pack('<IHHHHHHIIIHHHHHII', 0x02014b50, 21, 21, 0, 9, 0, 0, crc, len(c), len(d), len(name), 0, 0, 0, 0, 0, off) + name
end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, 3, 3, len(cd), len(out), 0)
open('ours.zip', 'wb').write(out + cd + end)
)"),
            0);
  ASSERT_EQ(Shell("cd '" + dir.path().string() + "' && mkdir x && cd x && 7z x -y ../ours.zip >/dev/null"), 0);
  for (int level : {1, 6, 9}) EXPECT_TRUE(ReadFile(dir / ("x/l" + std::to_string(level) + ".bin")) == d) << level;
}
