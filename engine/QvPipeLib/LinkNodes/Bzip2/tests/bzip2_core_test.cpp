// The bzip2 cores: round trips, cross-decoding with bzip2, lbzip2 and pbzip2 (whose concatenated
// streams must decode whole), the exact byte count of what was decoded, trailing bytes, and damaged
// input, against the bzip2 tool and 7z's Zip BZip2 members.
#include <gtest/gtest.h>

#include "QvCodecTestKit.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Core.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

namespace {

Bytes Compress(const Bytes& in, int blockSize, size_t inPiece = 1 << 16, size_t outPiece = 1 << 16) {
  QvBzip2EncCore enc(blockSize);
  return DriveCore(enc, in, inPiece, outPiece);
}

// A caller that wants Streams() or ConsumedBytes() afterwards passes its own decoder in keep;
// otherwise a local one does the work. Nothing here resets keep, so each call needs a fresh one.
Bytes Decompress(const Bytes& in, size_t inPiece = 1 << 16, size_t outPiece = 1 << 16, QvBzip2DecCore* keep = nullptr,
                 size_t* left = nullptr) {
  QvBzip2DecCore own;
  return DecodeWith(keep != nullptr ? *keep : own, in, inPiece, outPiece, left);
}

}  // namespace

TEST(QvBzip2Core, RoundTripsAcrossBlockSizesAndPieces) {
  const Bytes text = TextData(1200000);
  // Both inputs outgrow one level 1 block of 100,000 bytes, and the text also outgrows the 900,000
  // of level 9, so block boundaries are crossed at each level.
  const Bytes noise = RandomData(150000);
  for (int block : {1, 5, 9}) {
    for (const Bytes* data : {&text, &noise}) {
      Bytes z = Compress(*data, block, 100000, 7000);
      // The fourth header byte is the level as an ASCII digit, so level 5 gives '5'.
      EXPECT_EQ(z[3], '0' + block);
      EXPECT_EQ(Decompress(z, 999, 1 << 16), *data) << block;
      // With 17 bytes of output room the decoder has to pause and resume many times inside one
      // block.
      EXPECT_EQ(Decompress(z, 1 << 16, 17), *data) << block;
    }
  }
  // Empty data still makes a stream with a header, while decoding zero bytes is accepted as well
  // and gives nothing.
  Bytes empty = Compress({}, 9);
  EXPECT_EQ(Bytes(empty.begin(), empty.begin() + 4), (Bytes{'B', 'Z', 'h', '9'}));
  EXPECT_EQ(Decompress(empty), Bytes{});
  EXPECT_EQ(Decompress({}), Bytes{}) << "no input at all is an empty member";
}

TEST(QvBzip2Core, ConcatenatedStreamsDecodeAndTheirBytesAreCounted) {
  Bytes a = TextData(300000, 1), b = RandomData(5000, 2), c = TextData(77, 3);
  Bytes z;
  for (const Bytes* part : {&a, &b, &c}) {
    Bytes p = Compress(*part, 1);
    z.insert(z.end(), p.begin(), p.end());
  }
  Bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  all.insert(all.end(), c.begin(), c.end());
  // Pieces of 1 and 3 bytes split headers, block marks and the joins between streams; the largest
  // piece holds all three streams at once.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{4096}, size_t{1} << 20}) {
    QvBzip2DecCore dec;
    EXPECT_EQ(Decompress(z, piece, 1 << 16, &dec), all) << piece;
    EXPECT_EQ(dec.Streams(), 3);
    EXPECT_EQ(dec.ConsumedBytes(), z.size());
  }
  // Trailing bytes after the streams are left alone and not counted.
  Bytes withTail = z;
  // These bytes do not begin with "BZh", so they cannot be taken for a fourth stream. The count
  // must stay at z.size(), not z.size() + 6.
  for (char t : std::string("junk!")) withTail.push_back(static_cast<uint8_t>(t));
  withTail.push_back(0);
  QvBzip2DecCore dec;
  EXPECT_EQ(Decompress(withTail, 1 << 16, 1 << 16, &dec), all);
  EXPECT_EQ(dec.ConsumedBytes(), z.size());
  // Single-stream mode stops after the first stream.
  QvBzip2DecCore first;
  first.SetConcatenated(false);
  size_t left = 0;
  Bytes one = Decompress(z, 1 << 16, 1 << 16, &first, &left);
  EXPECT_EQ(one, a);
  // What was consumed and what was left must add up to the whole input, so a caller can go on
  // right behind the first stream.
  EXPECT_EQ(first.ConsumedBytes() + left, z.size());
}

TEST(QvBzip2Core, DamagedInputFailsWithItsCode) {
  Bytes data = TextData(400000);
  Bytes z = Compress(data, 9);
  // A stream ends with a 48-bit end mark, a 32-bit CRC and up to seven padding bits. Cutting 10
  // bytes, or 80 bits, therefore leaves at most seven bits of the end mark, with the block data
  // complete.
  EXPECT_EQ(FailureOf([&] { Decompress(Bytes(z.begin(), z.end() - 10)); }), 7010);
  // Three bytes are "BZh" without the level digit: a started header is an error, unlike input of
  // no bytes.
  EXPECT_EQ(FailureOf([&] { Decompress(Bytes(z.begin(), z.begin() + 3)); }), 7010);
  Bytes bad = z;
  bad[0] = 'X';
  EXPECT_EQ(FailureOf([&] { Decompress(bad); }), 7010);
  Bytes flipped = z;
  // One flipped bit in the middle leaves the length and the header intact, so the failure has to
  // come from decoding the block or from a CRC.
  flipped[z.size() / 2] ^= 0x10;
  EXPECT_EQ(FailureOf([&] { Decompress(flipped); }), 7010);
  // A second stream that is cut short fails too.
  Bytes two = z;
  // The 100 bytes begin with a valid header, so they count as a second stream that was cut, not as
  // trailing bytes to leave alone.
  two.insert(two.end(), z.begin(), z.begin() + 100);
  EXPECT_EQ(FailureOf([&] { Decompress(two); }), 7010);
}

TEST(QvBzip2Core, BlockSizeOutsideTheRangeFailsToStart) {
  // 0 and 10 are the neighbours of the valid range 1 to 9. The constructor accepts them, and the
  // failure comes from the first Step.
  for (int block : {0, 10}) {
    QvBzip2EncCore enc(block);
    uint8_t out[64];
    uint8_t in[1] = {'a'};
    EXPECT_EQ(FailureOf([&] { enc.Step(in, 1, out, sizeof out, false); }), 7001);
  }
}

TEST(QvBzip2Interop, ToolsDecodeOursAndOursDecodesTheTools) {
  TempDir dir;
  Bytes data = TextData(2500000, 5);
  WriteFile(dir / "plain", data);
  WriteFile(dir / "ours.bz2", Compress(data, 9));
  // The bzip2 tool is required here; the loop below skips a tool that is not installed.
  ASSERT_EQ(Shell("bzip2 -dc " + Quote(dir / "ours.bz2") + " > " + Quote(dir / "back")), 0);
  EXPECT_EQ(ReadFile(dir / "back"), data);
  struct Tool {
    const char* name;
    const char* command;
  } tools[] = {
      {"bzip2", "bzip2 -c -5"},
      {"lbzip2", "lbzip2 -c -n 4 -1"},
      {"pbzip2", "pbzip2 -c -p4 -b1 -1"},
  };
  for (const Tool& t : tools) {
    if (!HaveTool(t.name)) continue;
    ASSERT_EQ(Shell(std::string(t.command) + " < " + Quote(dir / "plain") + " > " + Quote(dir / "t.bz2")), 0) << t.name;
    Bytes z = ReadFile(dir / "t.bz2");
    QvBzip2DecCore dec;
    EXPECT_EQ(Decompress(z, 1 << 16, 1 << 16, &dec), data) << t.name;
    // pbzip2 with -b1 compresses chunks of 100,000 bytes as separate streams, about 25 for this
    // data. A count equal to the file size shows that no later stream was left over as trailing
    // bytes.
    EXPECT_EQ(dec.ConsumedBytes(), z.size()) << t.name;
  }
}

TEST(QvBzip2Interop, SevenZipZipMembersDecode) {
  if (!HaveTool("7z") || !HaveTool("python3")) GTEST_SKIP() << "7z or python3 missing";
  TempDir dir;
  Bytes data = TextData(900000, 8);
  WriteFile(dir / "a.txt", data);
  ASSERT_EQ(Shell("cd " + Quote(dir.Path()) + " && 7z a -tzip -mm=BZip2 t.zip a.txt >/dev/null"), 0);
  // The script cuts the raw member out of the archive. A local header has 30 fixed bytes, with the
  // name and extra lengths at offsets 26 and 28; for "a.txt" with no extra field and the header at
  // 0, the data starts at 30 + 5 + 0 = 35. Method 12 is bzip2.
  std::string script =
      "import zipfile, struct, sys\n"
      "d = sys.argv[1]\n"
      "raw = open(d + '/t.zip', 'rb').read()\n"
      "i = zipfile.ZipFile(d + '/t.zip').infolist()[0]\n"
      "assert i.compress_type == 12\n"
      "n, m = struct.unpack('<HH', raw[i.header_offset + 26:i.header_offset + 30])\n"
      "s = i.header_offset + 30 + n + m\n"
      "open(d + '/member', 'wb').write(raw[s:s + i.compress_size])\n";
  WriteFile(dir / "x.py", Bytes(script.begin(), script.end()));
  ASSERT_EQ(Shell("python3 " + Quote(dir / "x.py") + " " + Quote(dir.Path())), 0);
  EXPECT_EQ(Decompress(ReadFile(dir / "member")), data);
}
