// The xz cores: empty and small streams, every filter and check, single- and multi-block streams,
// cross-decoding with xz and python3, concatenated streams and the exact length of one stream, and
// the failures of truncated, corrupt and hostile input.
#include <gtest/gtest.h>
#include <lzma.h>

#include "QvCodecTestKit.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzDecCore.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzEncCore.h"
#include "QvPipeLib/Pipe/QvPipeRegistry.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

namespace {

// Exercises the xz cores against each other and against the xz tool and Python. Encode and Decode
// run a whole buffer through a core, either a local one or the caller's `keep`, which lets a test
// set the core up beforehand or question it afterwards. The tests then compare plans, bytes and
// failure codes, and some edit single header bytes at fixed offsets of the xz format.
Bytes Encode(const Bytes& in, int64_t size, int level, QvXzFltOpt filter = {}, int digest = kQvXzDigestNone,
             int threads = 1, QvXzEncCore* keep = nullptr) {
  QvXzEncCore own(digest);
  // A kept encoder uses the digest it was built with; `digest` then has no effect.
  QvXzEncCore& enc = keep != nullptr ? *keep : own;
  enc.Reset(size, level, filter, threads);
  return DriveCore(enc, in, 100000, 30000);
}

Bytes Decode(const Bytes& in, QvXzDecCore* keep = nullptr, size_t* left = nullptr, size_t inPiece = 65536,
             size_t outPiece = 65536) {
  QvXzDecCore own;
  return DecodeWith(keep != nullptr ? *keep : own, in, inPiece, outPiece, left);
}

// Counts the blocks as the xz tool lists them, or gives -1 when the tool fails. The newline in the
// search text makes only lines that begin with "block" count.
int Blocks(const TempDir& dir, const Bytes& xz) {
  WriteFile(dir / "count.xz", xz);
  std::string out = dir / "count.txt";
  if (Shell("xz --robot -lv " + Quote(dir / "count.xz") + " > " + Quote(out)) != 0) return -1;
  Bytes text = ReadFile(out);
  int blocks = 0;
  std::string s(text.begin(), text.end());
  for (size_t p = s.find("\nblock\t"); p != std::string::npos; p = s.find("\nblock\t", p + 1)) ++blocks;
  return blocks;
}

// Bytes 6 and 7 of the stream header are its flags, and bytes 8 to 11 their CRC-32, low byte
// first. Renewing it lets a test change the flags without failing on the CRC first.
void PutCrc(Bytes& header) {
  uint32_t crc = lzma_crc32(header.data() + 6, 2, 0);
  for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

}  // namespace

TEST(QvXzEncCore, EmptyInputIsAThirtyTwoByteStream) {
  Bytes z = Encode({}, 0, 5);
  // 12 bytes of header, 8 of index and 12 of footer, with no block between them.
  ASSERT_EQ(z.size(), 32u);
  EXPECT_EQ(Bytes(z.begin(), z.begin() + 8), (Bytes{0xFD, '7', 'z', 'X', 'Z', 0, 0, 0}));
  // The empty index: its indicator byte, a record count of 0 and two bytes of padding.
  EXPECT_EQ(Bytes(z.begin() + 12, z.begin() + 16), (Bytes{0, 0, 0, 0}));
  // Stored as the index size in units of four bytes, less one: 8 / 4 - 1 = 1.
  EXPECT_EQ(z[24], 1) << "backward size";
  EXPECT_EQ(Decode(z), Bytes{});
  Bytes crc = Encode({}, 0, 5, {}, kQvXzDigestCrc32);
  EXPECT_EQ(crc[7], 1);
  // The footer repeats the stream flags just before its two magic bytes, so the check id is third
  // from the end.
  EXPECT_EQ(crc[crc.size() - 3], 1);
  Bytes sha1 = Encode({}, 0, 5, {}, kQvXzDigestSha1);  // no xz check id: reported, none used
  EXPECT_EQ(sha1[7], 0);
}

TEST(QvXzEncCore, BlockSizeFollowsTheShareOfEachThread) {
  // A share of 25 MiB is nearer to two 16 MiB dictionaries than to one.
  EXPECT_EQ(QvXzBlockSize(int64_t{100} << 20, 4, 1u << 24), uint64_t{32} << 20);
  EXPECT_EQ(QvXzBlockSize(int64_t{3} << 20, 1, 3u << 20), uint64_t{3} << 20);
  // The share rounds to 512 KiB and is raised to the 1 MiB minimum.
  EXPECT_EQ(QvXzBlockSize(int64_t{500} << 10, 1, 512u << 10), uint64_t{1} << 20);
  EXPECT_EQ(QvXzBlockSize(int64_t{8} << 30, 2, 1u << 26), uint64_t{128} << 20);
  QvXzEncCore enc(kQvXzDigestNone);
  enc.Reset(int64_t{6} << 20, 1, {}, 4);  // 1.5 MiB a thread: halves round down to 1 MiB
  EXPECT_EQ(enc.BlockSize(), uint64_t{1} << 20);
  EXPECT_EQ(enc.CoderThreads(), 4);
  // 1.75 MiB a thread rounds up to 2 MiB.
  enc.Reset(int64_t{7} << 20, 1, {}, 4);
  EXPECT_EQ(enc.BlockSize(), uint64_t{2} << 20);
  enc.Reset(int64_t{5} << 20, 1, {}, 8);
  EXPECT_EQ(enc.CoderThreads(), 5) << "no more threads than blocks";
  // The share of 128 KiB rounds to 0 and is raised to 1 MiB, which the member fills exactly
  // without exceeding it.
  enc.Reset(int64_t{1} << 20, 1, {}, 8);
  EXPECT_EQ(enc.CoderThreads(), 1) << "one block: single-threaded";
}

// The block-size bounds are the pipe's fixed values: moving them moves where a block size is clamped.
TEST(QvXzEncCore, BlockBoundsComeFromThePipeValues) {
  QvPipeRegistry& r = QvPipeRegistry::Instance();
  // The registry is shared by the whole process, so its values are saved here and put back before
  // the last check.
  const int32_t lo = r.m_i32XzMinBlock, hi = r.m_i32XzMaxBlock;
  r.m_i32XzMaxBlock = 16 << 20;
  EXPECT_EQ(QvXzBlockSize(int64_t{8} << 30, 2, 1u << 22), uint64_t{16} << 20);
  r.m_i32XzMinBlock = 4 << 20;
  EXPECT_EQ(QvXzBlockSize(int64_t{500} << 10, 1, 512u << 10), uint64_t{4} << 20);
  // Unknown size: three times 1 MiB, raised to the 4 MiB minimum.
  EXPECT_EQ(QvXzBlockSize(-1, 1, 1u << 20), uint64_t{4} << 20);
  r.m_i32XzMinBlock = lo;
  r.m_i32XzMaxBlock = hi;
  EXPECT_EQ(QvXzBlockSize(int64_t{8} << 30, 2, 1u << 26), uint64_t{128} << 20);
}

TEST(QvXzCore, EveryFilterAndCheckRoundTripsAndXzAgrees) {
  if (!HaveTool("xz")) GTEST_SKIP() << "xz missing";
  TempDir dir;
  const QvXzFltOpt filters[] = {{kQvXzFltNone, 0},    {kQvXzFltDelta, 1},  {kQvXzFltDelta, 4},
                                {kQvXzFltX86, 0},     {kQvXzFltX86, 4096}, {kQvXzFltPowerPC, 0},
                                {kQvXzFltIA64, 0},    {kQvXzFltARM, 0},    {kQvXzFltARMThumb, 0},
                                {kQvXzFltSPARC, 16}};
  const int digests[] = {kQvXzDigestNone, kQvXzDigestCrc32, kQvXzDigestCrc64, kQvXzDigestSha256};
  // Sizes below, at and above what a branch converter needs, so that short tails are kept.
  const size_t sizes[] = {1, 3, 4, 5, 15, 17, 60000};
  int n = 0;
  for (const QvXzFltOpt& f : filters) {
    for (size_t size : sizes) {
      Bytes data = CodeData(size);
      // Seven sizes against four digests: each filter meets every digest, and from one filter to
      // the next the pairing shifts, so each size meets every digest as well.
      int digest = digests[n++ % 4];
      Bytes z = Encode(data, static_cast<int64_t>(size), 3, f, digest);
      EXPECT_EQ(Decode(z), data) << f.id << "/" << f.option << " size " << size;
      WriteFile(dir / "t.xz", z);
      EXPECT_EQ(Shell("xz -dc " + Quote(dir / "t.xz") + " > " + Quote(dir / "t")), 0) << f.id << " " << size;
      EXPECT_EQ(ReadFile(dir / "t"), data) << f.id << "/" << f.option << " size " << size;
    }
  }
}

TEST(QvXzCore, IndexRecordsTheBytesActuallyCompressed) {
  if (!HaveTool("xz")) GTEST_SKIP() << "xz missing";
  TempDir dir;
  Bytes data = TextData(5000);
  // The announced size is wrong on purpose, once too small and once too large for the 5000 bytes.
  // It may steer only the plan; an index built from it would fail xz -t.
  for (int64_t told : {int64_t{1000}, int64_t{9000}}) {
    Bytes z = Encode(data, told, 5, {kQvXzFltX86, 0}, kQvXzDigestCrc64);
    WriteFile(dir / "t.xz", z);
    EXPECT_EQ(Shell("xz -t " + Quote(dir / "t.xz")), 0) << told;
    EXPECT_EQ(Decode(z), data);
  }
}

TEST(QvXzCore, LargeMembersBecomeSeveralBlocksThatEveryReaderReads) {
  if (!HaveTool("xz") || !HaveTool("python3")) GTEST_SKIP() << "xz or python3 missing";
  TempDir dir;
  Bytes data = TextData(size_t{7} << 20, 11);
  QvXzEncCore enc(kQvXzDigestCrc32);
  Bytes z = Encode(data, static_cast<int64_t>(data.size()), 1, {}, kQvXzDigestCrc32, 4, &enc);
  // 7 MiB over 4 threads gives 2 MiB blocks, the last one half full. Fewer threads for lack of
  // memory would not change the count as long as two remain.
  EXPECT_EQ(Blocks(dir, z), 4);
  EXPECT_EQ(Decode(z), data);
  QvXzDecCore threaded;
  threaded.SetThreads(4);
  EXPECT_EQ(Decode(z, &threaded), data);
  WriteFile(dir / "m.xz", z);
  WriteFile(dir / "plain", data);
  std::string script = "import lzma, sys\nassert lzma.open(sys.argv[1]).read() == open(sys.argv[2], 'rb').read()\n";
  WriteFile(dir / "x.py", Bytes(script.begin(), script.end()));
  EXPECT_EQ(Shell("python3 " + Quote(dir / "x.py") + " " + Quote(dir / "m.xz") + " " + Quote(dir / "plain")), 0);
  Bytes small = Encode(TextData(100000), 100000, 1, {}, kQvXzDigestCrc32, 4);
  // 100000 bytes stay below the smallest block size, so the four threads are not used.
  EXPECT_EQ(Blocks(dir, small), 1);
  Bytes empty = Encode({}, 0, 1, {}, kQvXzDigestCrc32, 4);
  EXPECT_EQ(Blocks(dir, empty), 0);
}

TEST(QvXzCore, LevelsBeyondLiblzmaFail) {
  // The exception comes from the first step, not from Reset, so the whole encoding has to run
  // inside FailureOf.
  for (int level : {10, 11, 14, 15}) EXPECT_EQ(FailureOf([&] { Encode(TextData(100), 100, level); }), 7030) << level;
  for (int level : {0, 12, 13, 16}) EXPECT_EQ(Decode(Encode(TextData(100), 100, level)), TextData(100)) << level;
}

TEST(QvXzDecCore, ConcatenatedStreamsAndTheLengthOfOne) {
  Bytes a = TextData(70000, 1), b = CodeData(3000);
  Bytes za = Encode(a, 70000, 5, {}, kQvXzDigestCrc32);
  Bytes zb = Encode(b, 3000, 5, {kQvXzFltX86, 0}, kQvXzDigestSha256);
  Bytes z = za;
  z.insert(z.end(), 8, 0);  // stream padding
  z.insert(z.end(), zb.begin(), zb.end());
  Bytes ab = a;
  ab.insert(ab.end(), b.begin(), b.end());
  // Pieces of one byte split every header, footer and the padding across steps.
  for (size_t piece : {size_t{1}, size_t{7}, size_t{65536}}) EXPECT_EQ(Decode(z, nullptr, nullptr, piece), ab) << piece;
  QvXzDecCore one;
  // Has to come before the first step, which fixes the mode in the coder's flags.
  one.SetConcatenated(false);
  size_t left = 0;
  EXPECT_EQ(Decode(z, &one, &left, 1000), a);
  EXPECT_EQ(one.StreamBytes(), za.size());
  // The padding and the whole second stream stay unread.
  EXPECT_EQ(left, z.size() - za.size());
  // The reader finds the second stream where the first one ended.
  Bytes rest(z.begin() + static_cast<std::ptrdiff_t>(one.StreamBytes()) + 8, z.end());
  QvXzDecCore two;
  two.SetConcatenated(false);
  EXPECT_EQ(Decode(rest, &two), b);
  EXPECT_EQ(two.StreamBytes(), zb.size());
}

TEST(QvXzDecCore, XzToolStreamsDecode) {
  if (!HaveTool("xz")) GTEST_SKIP() << "xz missing";
  TempDir dir;
  Bytes a = TextData(3000000, 2), b = TextData(1000, 3);
  WriteFile(dir / "a", a);
  WriteFile(dir / "b", b);
  // 3000000 bytes in blocks of 500000 make six blocks, enough to occupy the threaded decoder
  // below.
  ASSERT_EQ(Shell("xz -T4 --block-size=500000 -c -3 " + Quote(dir / "a") + " > " + Quote(dir / "t.xz")), 0);
  // Appending with >> puts a second stream directly behind the first, with another check and
  // filter chain.
  ASSERT_EQ(Shell("xz -c --check=sha256 --x86 --lzma2=preset=1 " + Quote(dir / "b") + " >> " + Quote(dir / "t.xz")), 0);
  Bytes ab = a;
  ab.insert(ab.end(), b.begin(), b.end());
  EXPECT_EQ(Decode(ReadFile(dir / "t.xz")), ab);
  QvXzDecCore threaded;
  threaded.SetThreads(4);
  EXPECT_EQ(Decode(ReadFile(dir / "t.xz"), &threaded), ab);
}

TEST(QvXzDecCore, DamagedAndHostileStreamsFailWithTheirCodes) {
  Bytes data = TextData(200000);
  Bytes z = Encode(data, 200000, 5, {}, kQvXzDigestCrc64);
  auto fails = [](const Bytes& in) { return FailureOf([&] { Decode(in); }); };
  EXPECT_EQ(fails({}), 7006);
  // One byte short of the 12-byte stream header.
  EXPECT_EQ(fails(Bytes(z.begin(), z.begin() + 11)), 7006);
  EXPECT_EQ(fails(Bytes(z.begin(), z.end() - 1)), 7006);
  EXPECT_EQ(fails(Bytes(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2))), 7006);
  Bytes magic = z;
  magic[1] = 'x';
  EXPECT_EQ(fails(magic), 7015);
  Bytes headerCrc = z;
  // Byte 8 is the first byte of the header's CRC-32; the flags themselves stay intact.
  headerCrc[8] ^= 1;
  EXPECT_EQ(fails(headerCrc), 7010);
  Bytes check2 = z;
  // Id 2 is reserved in the xz format and has no algorithm. With the CRC renewed, the check id
  // alone causes the failure.
  check2[7] = 2;
  PutCrc(check2);
  EXPECT_EQ(fails(check2), 7016);
  Bytes reserved = z;
  // The first flag byte must be zero, so any bit set in it is an unsupported option, not
  // corruption.
  reserved[6] = 0x80;
  PutCrc(reserved);
  EXPECT_EQ(fails(reserved), 7016);
  Bytes body = z;
  body[z.size() / 2] ^= 0x21;
  EXPECT_EQ(fails(body), 7010);
  Bytes footer = z;
  footer[footer.size() - 1] = 'Y';
  EXPECT_EQ(fails(footer), 7010);
  Bytes garbage = z;
  // Bytes other than zero are no padding, so they are read as the start of another stream.
  garbage.insert(garbage.end(), {1, 2, 3, 4});
  EXPECT_NE(fails(garbage), 0);
  Bytes badPadding = z;
  badPadding.insert(badPadding.end(), {0, 0});
  EXPECT_NE(fails(badPadding), 0) << "padding must be a multiple of four";
  // A block header asking for the largest dictionary, against a small memory limit.
  Bytes hostile = z;
  // The block header follows the 12-byte stream header: size, flags, filter id (0x21 for LZMA2),
  // property size, then the dictionary byte at offset 4.
  ASSERT_EQ(hostile[12 + 2], 0x21);
  // 40 is the highest dictionary code and stands for 4 GiB less one byte.
  hostile[12 + 4] = 40;
  // The header's first 8 bytes are covered by the CRC at offset 20. Without renewing it the
  // decoder would report corruption before it looked at the memory limit.
  uint32_t crc = lzma_crc32(hostile.data() + 12, 8, 0);
  for (int i = 0; i < 4; ++i) hostile[20 + i] = static_cast<uint8_t>(crc >> (8 * i));
  QvXzDecCore limited;
  limited.SetMemLimit(64 << 20);
  EXPECT_EQ(FailureOf([&] { Decode(hostile, &limited); }), 7001);
}
