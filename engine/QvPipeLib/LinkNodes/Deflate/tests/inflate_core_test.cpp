// Inflate core against streams made by real encoders (python3 zlib, libdeflate-gzip, pigz, 7z's
// Deflate64) and against hand-made streams that hit the edges of the format and the bad-data checks.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "DeflateTestSupport.h"
#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;
using namespace QvDeflateTest;

namespace {

// LSB-first bit writer for hand-made streams; Huffman codes are written most significant bit first.
struct Bits {
  // Bytes already complete; a partly filled byte stays in acc until it reaches 8 bits or Done is
  // called.
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  // Number of bits held in acc, 0 to 7 between calls, and so also the position of the next bit.
  int n = 0;
  // Appends the low bits of v, lowest first, as header fields and extra bits are stored: Put(1, 2)
  // writes 1 and then 0. bits must not exceed 32, or the shift of v is undefined.
  void Put(uint32_t v, int bits) {
    for (int i = 0; i < bits; ++i) {
      acc |= ((v >> i) & 1u) << n;
      if (++n == 8) {
        out.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        n = 0;
      }
    }
  }
  // Sends the top bit of the code first by calling Put a bit at a time, so Code(2, 5) writes 0, 0,
  // 0, 1, 0. Put(2, 5) would write the same five bits in reverse.
  void Code(uint32_t code, int len) {
    for (int i = len - 1; i >= 0; --i) Put((code >> i) & 1u, 1);
  }
  // Fixed-code symbols (RFC 1951 3.2.6).
  void FixedLit(int sym) {
    // Each range continues from its first code: 'A' (65) becomes 0x71 in 8 bits, 256 becomes seven
    // zero bits, and 285 becomes 0xC5 in 8 bits. Symbols 286 and 287 can be written as well, which
    // the bad-data test relies on.
    if (sym < 144) Code(0x30 + sym, 8);
    else if (sym < 256) Code(0x190 + sym - 144, 9);
    else if (sym < 280) Code(sym - 256, 7);
    else Code(0xC0 + sym - 280, 8);
  }
  // Pads the last byte with zero bits and returns a copy. The finished bytes stay in out, so
  // anything put afterwards would continue from a byte boundary.
  std::vector<uint8_t> Done() {
    if (n) out.push_back(static_cast<uint8_t>(acc));
    acc = 0;
    n = 0;
    return out;
  }
};

// Turns a decode into a number the tests can compare: the id of the QvError, or 0 when the stream
// decodes. Exceptions of other types pass through and fail the test.
int FailureId(const std::vector<uint8_t>& s, DeflateType t = kDeflate) {
  try {
    QvInflateBuffer(s.data(), s.size(), t);
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  }
  return 0;
}

// Strips the gzip header and trailer so the raw Deflate stream remains.
std::vector<uint8_t> GzipBody(const std::vector<uint8_t>& g) {
  // The smallest possible member has a 10-byte fixed header and an 8-byte trailer.
  EXPECT_GE(g.size(), 18u);
  size_t p = 10;
  uint8_t flg = g[3];
  // The optional fields follow the fixed header in this order: extra field, name, comment, header
  // checksum. Each step moves p, so the order of the tests matters. The extra field starts with
  // its own two-byte length, low byte first.
  if (flg & 4) p += 2 + (g[10] | (g[11] << 8));
  // The name and the comment end in a zero byte, and p++ steps over that byte too. With only the
  // name "in.bin" present, p goes from 10 to 17.
  if (flg & 8) while (g[p++]) {}
  if (flg & 16) while (g[p++]) {}
  if (flg & 2) p += 2;
  // The last 8 bytes are the checksum and the uncompressed length, which are not part of the
  // Deflate stream.
  return std::vector<uint8_t>(g.begin() + static_cast<long>(p), g.end() - 8);
}

}  // namespace

TEST(InflateCore, PythonZlibEveryLevelAndStrategy) {
  TempDir dir;
  auto data = MixedData(700000);
  // A long run and an incompressible tail make stored, RLE and long-distance paths appear.
  data.insert(data.end(), 5000, 'a');
  auto rnd = RandomData(70000);
  data.insert(data.end(), rnd.begin(), rnd.end());
  WriteFile(dir / "in.bin", data);
  // Ten levels, five strategies and two memory settings give 100 files, and the small-window
  // stream makes 101. Negative window bits ask zlib for raw Deflate with no header or trailer;
  // memory level 1 keeps its symbol buffer small, so blocks are short.
  ASSERT_EQ(Python(dir, R"(
import zlib
d = open('in.bin','rb').read()
for lvl in range(10):
  for st in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED, zlib.Z_HUFFMAN_ONLY, zlib.Z_RLE, zlib.Z_FIXED):
    for mem in (1, 9):
      c = zlib.compressobj(lvl, zlib.DEFLATED, -15, mem, st)
      open('z_%d_%d_%d.raw' % (lvl, st, mem), 'wb').write(c.compress(d) + c.flush())
c = zlib.compressobj(6, zlib.DEFLATED, -9)
open('z_small_window.raw', 'wb').write(c.compress(d) + c.flush())
)"), 0);
  // Counted so that a directory without any .raw file cannot pass with nothing decoded.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    if (e.path().extension() != ".raw") continue;
    ++files;
    auto comp = ReadFile(e.path().string());
    // Trailing bytes after the stream must stay unread.
    comp.push_back(0xAB);
    uint64_t used = 0;
    auto out = QvInflateBuffer(comp.data(), comp.size(), kDeflate, &used);
    // A decoder that loads ahead must still report the exact end: the added 0xAB may be looked at
    // but must not be counted as used.
    EXPECT_EQ(used, comp.size() - 1) << e.path();
    EXPECT_TRUE(out == data) << e.path();
  }
  EXPECT_GT(files, 0);
}

TEST(InflateCore, PeerToolsLibdeflateAndPigz) {
  TempDir dir;
  auto data = MixedData(3 << 20, 5);
  WriteFile(dir / "in.bin", data);
  // The commands all write t.gz, so each round replaces the one before and must be decoded before
  // the next starts. pigz compresses its input in chunks and joins them into one stream, which
  // adds block joins that a single-pass encoder does not make.
  struct Tool {
    const char* name;
    const char* cmd;
  } tools[] = {{"libdeflate-gzip", "libdeflate-gzip -12 -c in.bin > t.gz"},
               {"libdeflate-gzip", "libdeflate-gzip -1 -c in.bin > t.gz"},
               {"pigz", "pigz -9 -c in.bin > t.gz"},
               {"pigz", "pigz -1 -b 128 -c in.bin > t.gz"},
               {"pigz", "pigz -11 -c in.bin > t.gz"},
               {"gzip", "gzip -9 -c in.bin > t.gz"}};
  for (auto& t : tools) {
    if (!HaveTool(t.name)) {
      // A missing tool fails the test but the loop goes on, so the remaining tools are still
      // tried.
      ADD_FAILURE() << t.name << " missing";
      continue;
    }
    ASSERT_EQ(Shell("cd '" + dir.path().string() + "' && " + t.cmd), 0) << t.cmd;
    auto body = GzipBody(ReadFile(dir / "t.gz"));
    uint64_t used = 0;
    auto out = QvInflateBuffer(body.data(), body.size(), kDeflate, &used);
    // The last byte counts as used even when the final code fills just a part of it.
    EXPECT_EQ(used, body.size()) << t.cmd;
    EXPECT_TRUE(out == data) << t.cmd;
  }
}

TEST(InflateCore, SevenZipDeflate64Members) {
  if (!HaveTool("7z")) GTEST_SKIP() << "7z missing";
  TempDir dir;
  auto mixed = MixedData(900000, 9);
  WriteFile(dir / "a.bin", mixed);
  std::vector<uint8_t> runs(300000, 'x');
  // Leaves stretches of 70000 'x' between the 'y' bytes, longer than the 65538 bytes one Deflate64
  // match can cover, so a stretch needs more than one match.
  for (size_t i = 0; i < runs.size(); i += 70001) runs[i] = 'y';
  WriteFile(dir / "b.bin", runs);
  WriteFile(dir / "c.bin", RandomData(100000));
  for (const char* mx : {"-mx1", "-mx9"}) {
    std::string zip = dir / "t.zip";
    // The 7z command "a" updates an archive that exists, so the one from the previous level has to
    // go first.
    std::filesystem::remove(zip);
    ASSERT_EQ(Shell("cd '" + dir.path().string() + "' && 7z a -tzip -mm=Deflate64 " + mx +
                  " t.zip a.bin b.bin c.bin >/dev/null"),
              0);
    // Copies each Deflate64 member (method 9) out of the archive. The data begins after the
    // 30-byte local header plus the name and extra lengths, which are read from that local header
    // because the central directory's extra field can differ in length.
    ASSERT_EQ(Python(dir, R"(
import struct, zipfile
z = zipfile.ZipFile('t.zip')
raw = open('t.zip', 'rb').read()
for i in z.infolist():
  if i.compress_type != 9: continue
  off = i.header_offset
  n, e = struct.unpack('<HH', raw[off + 26:off + 30])
  start = off + 30 + n + e
  open(i.filename + '.d64', 'wb').write(raw[start:start + i.compress_size])
)"),
              0);
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
      if (!std::filesystem::exists(dir / (std::string(name) + ".d64"))) {
        EXPECT_STREQ(name, "c.bin");  // 7z stores incompressible data
        continue;
      }
      auto comp = ReadFile(dir / (std::string(name) + ".d64"));
      uint64_t used = 0;
      auto out = QvInflateBuffer(comp.data(), comp.size(), kDeflate64, &used);
      EXPECT_EQ(used, comp.size()) << name << mx;
      EXPECT_TRUE(out == ReadFile(dir / name)) << name << mx;
    }
  }
}

TEST(InflateCore, EmptyStoredBlockUsesFiveBytes) {
  // 0x01 is the final bit, type 0 and five padding bits; then come length 0 and its complement
  // 0xFFFF. The two 0x77 bytes lie after the stream and must not be counted.
  std::vector<uint8_t> s = {0x01, 0x00, 0x00, 0xFF, 0xFF, 0x77, 0x77};
  uint64_t used = 0;
  EXPECT_TRUE(QvInflateBuffer(s.data(), s.size(), kDeflate, &used).empty());
  EXPECT_EQ(used, 5u);
}

TEST(InflateCore, StoredBlockAfterShortFixedBlockReadsHeldBytes) {
  Bits b;
  b.Put(0, 1);
  b.Put(1, 2);
  b.FixedLit('A');
  b.FixedLit(256);
  // The fixed block took 3 + 8 + 7 = 18 bits, so this 3-bit header ends at bit 21 and the stored
  // length starts at byte 3. A decoder that fills its bit buffer ahead may already hold those
  // length and data bytes and has to take them from there.
  b.Put(1, 1);
  b.Put(0, 2);
  auto s = b.Done();
  // Length 3, its complement 0xFFFC, then the three data bytes.
  for (uint8_t v : std::initializer_list<uint8_t>{3, 0, 0xFC, 0xFF, 'x', 'y', 'z'}) s.push_back(v);
  auto out = QvInflateBuffer(s.data(), s.size(), kDeflate);
  EXPECT_EQ(std::string(out.begin(), out.end()), "Axyz");
}

TEST(InflateCore, LengthCode285DiffersByType) {
  // literal 'q', then length symbol 285 at distance 1 (distance code 0).
  auto make = [](bool d64) {
    Bits b;
    b.Put(1, 1);
    b.Put(1, 2);
    b.FixedLit('q');
    b.FixedLit(285);
    // In Deflate64 symbol 285 means 3 plus 16 extra bits, here 3 + 65535 = 65538. In Deflate it
    // means 258 with no extra bits, so writing them there would shift every later code.
    if (d64) b.Put(0xFFFF, 16);
    b.Code(0, 5);
    b.FixedLit(256);
    return b.Done();
  };
  auto s64 = make(true);
  auto o64 = QvInflateBuffer(s64.data(), s64.size(), kDeflate64);
  EXPECT_EQ(o64.size(), 1u + 65538u);
  EXPECT_EQ(o64.back(), 'q');
  auto s32 = make(false);
  EXPECT_EQ(QvInflateBuffer(s32.data(), s32.size(), kDeflate).size(), 1u + 258u);
}

TEST(InflateCore, DistanceCodes30And31DecodeInBothTypes) {
  for (DeflateType t : {kDeflate, kDeflate64}) {
    // 60000 literals via stored block, then a fixed block copying 3 bytes from distance 49153 + 100.
    std::vector<uint8_t> lit = RandomData(60000, 3);
    // A stored block that is not the last: length 0xEA60 = 60000 and its complement 0x159F, both
    // low byte first.
    std::vector<uint8_t> s = {0x00, 0x60, 0xEA, 0x9F, 0x15};
    s.insert(s.end(), lit.begin(), lit.end());
    Bits b;
    b.Put(1, 1);
    b.Put(1, 2);
    b.FixedLit(257);
    // Distance code 31 starts at 49153 and takes 14 extra bits. With 100 added the distance is
    // 49253, beyond the 32 KiB that Deflate defines, yet the core is expected to decode it for
    // kDeflate too.
    b.Code(31, 5);
    b.Put(100, 14);
    b.FixedLit(256);
    auto tail = b.Done();
    s.insert(s.end(), tail.begin(), tail.end());
    auto out = QvInflateBuffer(s.data(), s.size(), t);
    ASSERT_EQ(out.size(), 60003u);
    // The copy starts at literal 60000 - 49253 = 10747.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[60000 + i], lit[60000 - 49253 + i]);
  }
}

TEST(InflateCore, BadDataCases) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    // Expected error id: 7010 where the data breaks a rule of the format, 7006 where the input
    // ends too early.
    int id;
  };
  std::vector<Case> cases;
  {
    Bits b;  // block type 3
    b.Put(1, 1);
    b.Put(3, 2);
    cases.push_back({"block type 3", b.Done(), 7010});
  }
  // The complement of 5 is 0xFFFA; the stream holds 0xFEFA, one bit off.
  cases.push_back({"stored NLEN mismatch", {0x01, 0x05, 0x00, 0xFA, 0xFE, 1, 2, 3, 4, 5}, 7010});
  {
    Bits b;  // a match before the first output byte
    b.Put(1, 1);
    b.Put(1, 2);
    b.FixedLit(257);
    b.Code(0, 5);
    b.FixedLit(256);
    cases.push_back({"distance before the stream start", b.Done(), 7010});
  }
  {
    Bits b;  // two literals then distance 3
    b.Put(1, 1);
    b.Put(1, 2);
    b.FixedLit('a');
    b.FixedLit('b');
    b.FixedLit(257);
    // Distance code 2 means distance 3, while just two bytes have been written.
    b.Code(2, 5);
    b.FixedLit(256);
    cases.push_back({"distance one past the start", b.Done(), 7010});
  }
  {
    Bits b;  // literal/length symbol 286
    b.Put(1, 1);
    b.Put(1, 2);
    // The fixed code has a bit pattern for 286, so the symbol decodes; it must be refused because
    // it stands for no length.
    b.FixedLit(286);
    cases.push_back({"length symbol 286", b.Done(), 7010});
  }
  {
    Bits b;  // dynamic block, oversubscribed code-length code: four lengths of 1
    b.Put(1, 1);
    b.Put(2, 2);
    b.Put(0, 5);
    b.Put(0, 5);
    b.Put(0, 4);
    // A count field of 0 means four code-length lengths. Four codes of one bit claim 4/2 = 2 times
    // the code space.
    for (int i = 0; i < 4; ++i) b.Put(1, 3);
    cases.push_back({"oversubscribed code lengths", b.Done(), 7010});
  }
  {
    Bits b;  // dynamic block with all code-length lengths 0
    b.Put(1, 1);
    b.Put(2, 2);
    // The three count fields in one go (5 + 5 + 4 bits), all at their minimum: 257 literal/length
    // symbols, 1 distance symbol and 4 code-length lengths.
    b.Put(0, 14);
    b.Put(0, 12);
    cases.push_back({"empty code-length code", b.Done(), 7010});
  }
  {
    Bits b;  // code-length code {18: 1, 0: 1}; 18 with 138 zeros repeated past the list end
    b.Put(1, 1);
    b.Put(2, 2);
    b.Put(0, 5);
    b.Put(0, 5);
    b.Put(0, 4);
    b.Put(0, 3);  // 16
    b.Put(0, 3);  // 17
    b.Put(1, 3);  // 18
    b.Put(1, 3);  // 0
    b.Code(1, 1);  // 18 (symbol 18 sorts after 0: code 1)
    // 127 + 11 = 138 zeros. The two lists together hold 257 + 1 = 258 lengths, so the first repeat
    // fits and the second would reach 276.
    b.Put(127, 7);
    b.Code(1, 1);
    b.Put(127, 7);
    cases.push_back({"repeat past the list", b.Done(), 7010});
  }
  {
    Bits b;  // cut short
    b.Put(0, 1);
    b.Put(1, 2);
    // Header and literal take 11 bits, leaving five zero padding bits. They could begin the
    // seven-bit end code but cannot finish it, so the decoder has to ask for more input.
    b.FixedLit('a');
    cases.push_back({"cut short", b.Done(), 7006});
  }
  cases.push_back({"empty input", {}, 7006});
  cases.push_back({"stored cut short", {0x01, 0x05, 0x00, 0xFA, 0xFF, 1, 2}, 7006});
  for (auto& c : cases) EXPECT_EQ(FailureId(c.stream), c.id) << c.what;
}

// A dynamic block: literal/length lengths all 8 for 0..255 and 256 (257 symbols), distance lengths as
// given; the code-length code gives every length 0..15 a 4-bit code (exactly 16 used = complete).
static std::vector<uint8_t> DynamicBlock(int nl, const std::vector<int>& distLens, const std::vector<int>& body) {
  Bits b;
  b.Put(1, 1);
  b.Put(2, 2);
  // The header stores counts less their minimum: 257 for literal/length symbols, 1 for distances,
  // and 4 for the code-length lengths, hence 15 for 19. nl must be at least 257 and distLens must
  // not be empty.
  b.Put(nl - 257, 5);
  b.Put(static_cast<int>(distLens.size()) - 1, 5);
  b.Put(15, 4);  // 19 code-length lengths
  const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  // Symbols 16 to 18 get no code, so the lists below are written out without repeats, one 4-bit
  // code per length.
  for (int i = 0; i < 19; ++i) b.Put(order[i] < 16 ? 4 : 0, 3);
  // Symbols 0..15 have 4-bit codes equal to their value.
  std::vector<int> lens(nl, 0);
  // 256 literals + EOB of length 9 would not fit; use 8 for 0..254 and 9 for 255, 256 (complete).
  for (int i = 0; i < 255; ++i) lens[i] = 8;
  lens[255] = 9;
  // 255 codes of 8 bits and two of 9 fill the code space exactly: 255/256 + 2/512 = 1.
  lens[256] = 9;
  if (nl > 257) {
    // make room: symbol 254 gets 9 as well and 257 gets 9
    lens[254] = 9;
    // Still complete with the extra symbol: 254/256 + 4/512 = 1. This holds for nl = 258; a larger
    // nl leaves the further symbols at length 0.
    lens[257] = 9;
  }
  for (int l : lens) b.Code(l, 4);
  for (int l : distLens) b.Code(l, 4);
  for (int v : body) {
    // Each entry gives one bit of block data, and negative entries are skipped.
    if (v >= 0) b.Put(v, 1);
  }
  return b.Done();
}

TEST(InflateCore, DynamicBlockDistanceTableRules) {
  // nl = 257 with no distance code: accepted (literals only); the data is cut after the header.
  auto s = DynamicBlock(257, {0}, {});
  // 7006 shows that the header was accepted: the decoder got as far as the data and ran out of
  // input.
  EXPECT_EQ(FailureId(s), 7006);
  // Symbol 257 is a match length and now has a code, so a match could occur with no distance code
  // to go with it. The header itself is refused, with 7010 instead of 7006.
  auto s2 = DynamicBlock(258, {0}, {});
  EXPECT_EQ(FailureId(s2), 7010);
  // A single distance code of length 3 is an incomplete code that is accepted.
  auto s3 = DynamicBlock(258, {3}, {});
  EXPECT_EQ(FailureId(s3), 7006);
}

TEST(InflateCore, WindowIsNotSharedBetweenStreams) {
  QvInflateCore core;
  struct In : QvInflateInput {
    std::vector<uint8_t> d;
    bool given = false;
    // Hands over the whole vector once as the range from b up to but not including e, then returns
    // false to signal the end of input.
    bool Next(const uint8_t*& b, const uint8_t*& e) override {
      if (given) return false;
      given = true;
      b = d.data();
      e = d.data() + d.size();
      return true;
    }
  };
  struct Out : QvInflateOutput {
    std::vector<uint8_t> d;
    void Write(const uint8_t* p, size_t n) override { d.insert(d.end(), p, p + n); }
  };
  In first;
  first.d = {0x01, 0x03, 0x00, 0xFC, 0xFF, 'a', 'b', 'c'};
  Out o1;
  core.Run(first, o1);
  EXPECT_EQ(o1.d.size(), 3u);
  Bits b;
  b.Put(1, 1);
  b.Put(1, 2);
  b.FixedLit(257);
  b.Code(0, 5);
  b.FixedLit(256);
  In second;
  second.d = b.Done();
  Out o2;
  // The second stream opens with a match at distance 1. Without forgetting the first stream's
  // output, the core could copy its 'c' instead of failing.
  core.Reset(kDeflate);
  EXPECT_THROW(core.Run(second, o2), QvLib::QvSevereError);
  EXPECT_TRUE(o2.d.empty());
}

TEST(InflateCore, PiecesOfOneByteAndPartialOutputOnFailure) {
  auto data = MixedData(3 << 20, 11);
  TempDir dir;
  WriteFile(dir / "in.bin", data);
  ASSERT_EQ(Python(dir, "import zlib\nc=zlib.compressobj(9,zlib.DEFLATED,-15)\nd=open('in.bin','rb').read()\n"
                        "open('o.raw','wb').write(c.compress(d)+c.flush())\n"),
            0);
  auto comp = ReadFile(dir / "o.raw");
  // A source that hands out at most step bytes a call and stops at limit, so a limit below the
  // full size acts as a truncated stream. It points into the caller's vector, which must outlive
  // the run.
  struct In : QvInflateInput {
    const std::vector<uint8_t>* d;
    size_t pos = 0;
    size_t step;
    size_t limit;
    bool Next(const uint8_t*& b, const uint8_t*& e) override {
      if (pos >= limit) return false;
      size_t n = std::min(step, limit - pos);
      b = d->data() + pos;
      e = b + n;
      pos += n;
      return true;
    }
  };
  struct Out : QvInflateOutput {
    std::vector<uint8_t> d;
    std::vector<size_t> sizes;
    void Write(const uint8_t* p, size_t n) override {
      d.insert(d.end(), p, p + n);
      sizes.push_back(n);
    }
  };
  // One-byte pieces split each multi-byte field and any code that crosses a byte; 7 and 4093 put
  // the cuts at shifting places.
  for (size_t step : {size_t{1}, size_t{7}, size_t{4093}, size_t{1} << 20}) {
    QvInflateCore core;
    In in;
    in.d = &comp;
    in.step = step;
    in.limit = comp.size();
    Out out;
    core.Run(in, out);
    EXPECT_TRUE(out.d == data) << step;
    EXPECT_EQ(core.BytesIn(), comp.size());
    EXPECT_EQ(core.BytesOut(), data.size());
    // Output is passed on a full window at a time, and just the last write may be shorter. Writing
    // the test as i + 1 < size() keeps it right for an empty list, where size() - 1 would wrap.
    for (size_t i = 0; i + 1 < out.sizes.size(); ++i) EXPECT_EQ(out.sizes[i], QvInflateCore::kWindowSize);
  }
  // Cut in half: fails with 7006 after passing on a prefix of the output.
  QvInflateCore core;
  In in;
  in.d = &comp;
  in.step = 1000;
  in.limit = comp.size() / 2;
  Out out;
  try {
    core.Run(in, out);
    FAIL();
  } catch (const QvLib::QvError& e) {
    EXPECT_EQ(e.GetID(), 7006);
  }
  EXPECT_GT(out.d.size(), 0u);
  // What was delivered before the failure must match the start of the real data.
  EXPECT_TRUE(std::equal(out.d.begin(), out.d.end(), data.begin()));
}

TEST(InflateCore, ExactlyOneWindowOfOutput) {
  std::vector<uint8_t> s;
  const size_t total = QvInflateCore::kWindowSize;
  std::vector<uint8_t> expect;
  for (size_t done = 0; done < total;) {
    // A stored block's length field has 16 bits, so a longer window needs several blocks; last
    // marks the one that completes the total.
    size_t n = std::min<size_t>(65535, total - done);
    bool last = done + n == total;
    s.push_back(last ? 1 : 0);
    s.push_back(static_cast<uint8_t>(n));
    s.push_back(static_cast<uint8_t>(n >> 8));
    // The complement of the length in 16 bits: n = 65535 gives 0xFF 0xFF followed by 0x00 0x00.
    s.push_back(static_cast<uint8_t>(~n));
    s.push_back(static_cast<uint8_t>(~n >> 8));
    // Each byte depends on its position in the whole output, not in its block, so the check below
    // can work out the value at any index.
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<uint8_t>((done + i) * 7));
    done += n;
  }
  auto out = QvInflateBuffer(s.data(), s.size(), kDeflate);
  ASSERT_EQ(out.size(), total);
  for (size_t i = 0; i < total; i += 4099) EXPECT_EQ(out[i], static_cast<uint8_t>(i * 7));
}

namespace {

// Hands out the input in pieces that each live in an allocation of exactly their size, so the
// sanitizer catches any load past a piece's end.
struct OwnPieces : QvInflateInput {
  const std::vector<uint8_t>* d;
  // Piece sizes; must not be empty, since Next takes turn modulo its size. {5, 16} yields pieces
  // of 5, 16, 5, 16 and so on, with the last cut to what is left.
  std::vector<size_t> steps;  // used in turn
  size_t pos = 0;
  size_t turn = 0;
  // Holds each piece until the source is destroyed, so the pointers given out earlier stay valid
  // during the run.
  std::vector<std::unique_ptr<uint8_t[]>> kept;
  bool Next(const uint8_t*& b, const uint8_t*& e) override {
    if (pos >= d->size()) return false;
    size_t n = std::min(steps[turn++ % steps.size()], d->size() - pos);
    kept.emplace_back(new uint8_t[n]);
    std::memcpy(kept.back().get(), d->data() + pos, n);
    b = kept.back().get();
    e = b + n;
    pos += n;
    return true;
  }
};

struct Sink : QvInflateOutput {
  std::vector<uint8_t> d;
  void Write(const uint8_t* p, size_t n) override { d.insert(d.end(), p, p + n); }
};

// Runs the core over pieces; the failure id, or 0 and the output.
int RunOwnPieces(const std::vector<uint8_t>& comp, std::vector<size_t> steps, DeflateType t, Sink& out) {
  QvInflateCore core(t);
  OwnPieces in;
  in.d = &comp;
  in.steps = std::move(steps);
  try {
    core.Run(in, out);
  } catch (const QvLib::QvError& e) {
    // Whatever was written before the failure stays in out.
    return e.GetID();
  }
  return 0;
}

}  // namespace

// A damaged Deflate64 stream found by fuzzing: a slow symbol left few bits held just before a piece's
// end, and the fast loop's entry refill plus a long length's refills loaded past the piece.
TEST(InflateCore, FastLoopNeverLoadsPastAPiece) {
  const std::vector<uint8_t> found = {
        0x63, 0x60, 0x64, 0x62, 0x66, 0x61, 0x65, 0x63, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17,
        0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0x17, 0xe7, 0xe0, 0xe4, 0xe2,
        0xe6, 0xe1, 0xe5, 0xe3, 0x17, 0x10, 0x14, 0x12, 0x16, 0x11, 0x15, 0x13, 0x97, 0x90, 0x94, 0x92,
        0x96, 0x91, 0x95, 0x93, 0x57, 0x50, 0x54, 0x52, 0x56, 0x51, 0x55, 0x53, 0xd7, 0xd0, 0xd4, 0xd2,
        0xd6, 0xd1, 0xd5, 0xd3, 0x33, 0x35, 0x36, 0x31, 0x33, 0x8e, 0x89, 0x8d, 0x8b, 0x4f, 0x48, 0x4c,
        0x4a, 0x4e, 0x49, 0x4d, 0x4b, 0xcf, 0x84, 0xa2, 0x94, 0xc4, 0x51, 0xf6, 0x28, 0xc8, 0x30, 0x37,
        0x36, 0xb7, 0xb0, 0xb4, 0xb2, 0xb6, 0xb4, 0xb5, 0xb3, 0x77, 0x70, 0x74, 0x72, 0x76, 0x71, 0x75,
        0x73, 0xf7, 0xf0, 0xf4, 0xf2, 0xf6, 0xf1, 0xf5, 0xf3, 0x0f, 0x08, 0x0c, 0x0a, 0x0e, 0x09, 0x0d,
        0x8b, 0x8f, 0x88, 0x8c, 0x8a, 0x8e, 0x89, 0x8d, 0x8b, 0x4f, 0x48, 0x4c, 0x4a, 0x4e, 0x49, 0x4d,
        0x4b, 0xcf, 0x84, 0xa2, 0x94, 0xc4, 0x51, 0xf6, 0x28, 0xc8, 0xcc, 0xca, 0xce, 0xc9, 0xcd, 0xcb,
        0x2f, 0x28, 0x2c, 0x2a, 0x2e, 0x29, 0x2d, 0x2b, 0xaf, 0xec, 0x39, 0x73, 0xe7, 0xcd, 0x5f, 0xb0,
        0x70, 0xd1, 0xe2, 0x25, 0x4b, 0x97, 0x2d, 0x5f, 0x7f, 0xff, 0xfd, 0x67, 0x18, 0xf5, 0xff, 0xa8,
        0xff, 0x47, 0x99, 0x87, 0x9c, 0x43, 0xa0, 0x7f, 0x00, 0x00, 0x6f, 0xdf, 0xbd, 0xff, 0xf0, 0xff,
        0x3f, 0xe7, 0x2f, 0x5f, 0xbf, 0x7d, 0xff, 0xf1, 0xf3, 0xd7, 0xef, 0x3f, 0x7f, 0xff, 0xfd, 0x67,
        0x18, 0xf5, 0xff, 0xa8, 0xff, 0x47, 0xfd, 0x3f, 0xea, 0xff, 0x51, 0xff, 0x8f, 0xfa, 0x25, 0x00,
        0x00, 0x00, 0x7f, 0x04, 0xfa, 0x1f, 0x00
  };
  Sink out;
  // Pieces of 38 bytes recreate the cut described above.
  int id = RunOwnPieces(found, {38}, kDeflate64, out);
  // Either a decode or a reported data error is accepted; what matters is that the run makes no
  // load outside a piece.
  EXPECT_TRUE(id == 0 || id >= 7000) << id;

  // Real streams with long Deflate64 lengths and distances, every piece size from 1 to 64.
  if (!HaveTool("7z")) GTEST_SKIP() << "7z missing";
  TempDir dir;
  std::vector<uint8_t> data = MixedData(200000, 5);
  std::vector<uint8_t> runs(150000, 'r');
  for (size_t i = 0; i < runs.size(); i += 40009) runs[i] = 's';
  data.insert(data.end(), runs.begin(), runs.end());
  WriteFile(dir / "a.bin", data);
  ASSERT_EQ(Shell("cd '" + dir.path().string() + "' && 7z a -tzip -mm=Deflate64 -mx9 t.zip a.bin >/dev/null"), 0);
  // Produces the same data in both formats: a.d64 cut out of the archive and a.raw compressed by
  // zlib.
  ASSERT_EQ(Python(dir, R"(
import struct, zipfile, zlib
z = zipfile.ZipFile('t.zip')
raw = open('t.zip', 'rb').read()
i = z.infolist()[0]
n, e = struct.unpack('<HH', raw[i.header_offset + 26:i.header_offset + 30])
start = i.header_offset + 30 + n + e
open('a.d64', 'wb').write(raw[start:start + i.compress_size])
c = zlib.compressobj(9, zlib.DEFLATED, -15)
open('a.raw', 'wb').write(c.compress(open('a.bin', 'rb').read()) + c.flush())
)"),
            0);
  for (auto [file, type] : {std::pair{"a.d64", kDeflate64}, std::pair{"a.raw", kDeflate}}) {
    auto comp = ReadFile(dir / file);
    for (size_t step = 1; step <= 64; ++step) {
      Sink good;
      // Alternates two sizes, for example 5 and 16 for step 5, so that small and larger pieces
      // follow each other. The assert stops at the first size that fails, since later ones would
      // mostly repeat the message.
      ASSERT_EQ(RunOwnPieces(comp, {step, step * 3 + 1}, type, good), 0) << file << " " << step;
      EXPECT_TRUE(good.d == data) << file << " " << step;
    }
  }
}
