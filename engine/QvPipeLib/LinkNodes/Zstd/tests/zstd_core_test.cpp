// The Zstandard cores: round trips with and without a pledged size and with workers, cross-decoding
// with the zstd tool (also frames without a checksum and multi-frame files), and the failures of a
// short input when compressing and of a truncated last frame when decompressing.
#include <gtest/gtest.h>

#include "QvCodecTestKit.h"
#include "QvPipeLib/LinkNodes/Zstd/QvZstdCore.h"

using namespace QvCodecTest;
using namespace QvPipeLib;

namespace {

// The two helpers run a fresh core over a whole byte vector in pieces of a chosen size, and the
// tests compare the result with the input or catch the failure code. Small and odd piece sizes
// make the cores stop in awkward places and carry on in the next step. The interop test exchanges
// files with the command-line tool in both directions, so an error shared by both cores cannot
// hide behind a passing round trip.
Bytes Compress(const Bytes& in, int64_t size, int level, int workers = 0, size_t inPiece = 1 << 16,
               size_t outPiece = 1 << 16) {
  QvZstdEncCore enc(size, level, workers);
  return DriveCore(enc, in, inPiece, outPiece);
}

Bytes Decompress(const Bytes& in, size_t inPiece = 1 << 16, size_t outPiece = 1 << 16) {
  QvZstdDecCore dec;
  return DecodeWith(dec, in, inPiece, outPiece);
}

}  // namespace

TEST(QvZstdCore, RoundTripsWithPledgedAndUnknownSizes) {
  const Bytes text = TextData(3000000);
  const Bytes noise = RandomData(200000);
  for (int level : {1, 3, 19}) {
    for (const Bytes* data : {&text, &noise}) {
      for (int64_t size : {static_cast<int64_t>(data->size()), int64_t{-1}}) {
        // Random data hardly shrinks, so with only 5000 bytes of output room per step, ending its
        // frame takes several steps.
        Bytes z = Compress(*data, size, level, 0, 100000, 5000);
        // A pledged size has to appear in the frame header, and with -1 the header must leave it
        // unknown.
        EXPECT_EQ(ZSTD_getFrameContentSize(z.data(), z.size()),
                  size < 0 ? ZSTD_CONTENTSIZE_UNKNOWN : static_cast<unsigned long long>(size));
        // The first decode is short of input, the second of output room: with 13-byte output
        // pieces, decoded data is still waiting after the input has been used up.
        EXPECT_EQ(Decompress(z, 777, 1 << 16), *data) << level;
        EXPECT_EQ(Decompress(z, 1 << 16, 13), *data) << level;
      }
    }
  }
  Bytes mt = Compress(text, static_cast<int64_t>(text.size()), 3, 4);
  EXPECT_EQ(Decompress(mt), text);
}

TEST(QvZstdCore, EmptyInputWritesNothingAndDecodesToNothing) {
  // When no byte arrives, 0 and -1 are treated alike, so not even an empty frame is written.
  EXPECT_EQ(Compress({}, 0, 3), Bytes{});
  EXPECT_EQ(Compress({}, -1, 3), Bytes{});
  EXPECT_EQ(Decompress({}), Bytes{});
}

TEST(QvZstdCore, InputThatDisagreesWithThePledgedSizeFails) {
  Bytes data = TextData(100000);
  EXPECT_EQ(FailureOf([&] { Compress(data, 100001, 3); }), 7011) << "short input: no unfinished frame";
  // Whether the library or the core's own count notices the surplus byte, the code is the same.
  EXPECT_EQ(FailureOf([&] { Compress(data, 99999, 3); }), 7011) << "long input";
  // Ten pledged bytes with no input make a short member, not an empty one: the size check comes
  // before the shortcut for empty input.
  EXPECT_EQ(FailureOf([&] { Compress({}, 10, 3); }), 7011);
}

TEST(QvZstdCore, TruncatedOrCorruptFramesFail) {
  Bytes data = TextData(500000);
  Bytes z = Compress(data, static_cast<int64_t>(data.size()), 3);
  // The cuts go from inside the 4-byte magic number (1) and just behind it (4) to one byte short
  // of the whole frame. Each has to count as truncated, not as corrupt.
  for (size_t cut : {size_t{1}, size_t{4}, size_t{100}, z.size() / 2, z.size() - 1})
    EXPECT_EQ(FailureOf([&] { Decompress(Bytes(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(cut))); }), 7006) << cut;
  Bytes two = z;
  // The first frame is complete, and that must not hide that the 50 bytes after it open a frame
  // that never ends.
  two.insert(two.end(), z.begin(), z.begin() + 50);
  EXPECT_EQ(FailureOf([&] { Decompress(two); }), 7006) << "the last of two frames is cut";
  Bytes bad = z;
  // With a damaged magic number the data is no frame at all, which is a format failure and not a
  // missing end.
  bad[0] ^= 1;
  EXPECT_EQ(FailureOf([&] { Decompress(bad); }), 7010);
  Bytes flipped = z;
  flipped[flipped.size() - 2] ^= 0x40;  // in the checksum
  EXPECT_EQ(FailureOf([&] { Decompress(flipped); }), 7010);
}

TEST(QvZstdInterop, ToolFramesDecodeAndOursDecodeWithTheTool) {
  if (!HaveTool("zstd")) GTEST_SKIP() << "zstd missing";
  TempDir dir;
  Bytes a = TextData(1500000, 4), b = RandomData(40000, 5);
  WriteFile(dir / "a", a);
  WriteFile(dir / "b", b);
  // Two workers are used here, so the tool also checks the output of multi-threaded compression.
  WriteFile(dir / "ours.zst", Compress(a, static_cast<int64_t>(a.size()), 9, 2));
  ASSERT_EQ(Shell("zstd -q -d -c " + Quote(dir / "ours.zst") + " > " + Quote(dir / "back")), 0);
  EXPECT_EQ(ReadFile(dir / "back"), a);
  // Frames without a checksum, and two frames in one file (with a skippable frame between them).
  ASSERT_EQ(Shell("zstd -q --no-check -c " + Quote(dir / "a") + " > " + Quote(dir / "nc.zst")), 0);
  EXPECT_EQ(Decompress(ReadFile(dir / "nc.zst")), a);
  ASSERT_EQ(Shell("zstd -q -c " + Quote(dir / "b") + " > " + Quote(dir / "b.zst")), 0);
  Bytes multi = ReadFile(dir / "nc.zst");
  // The magic number 0x184D2A50 in little-endian order, the content length 3 in four bytes, then
  // the three bytes to skip.
  Bytes skippable = {0x50, 0x2A, 0x4D, 0x18, 3, 0, 0, 0, 'x', 'y', 'z'};
  multi.insert(multi.end(), skippable.begin(), skippable.end());
  Bytes bz = ReadFile(dir / "b.zst");
  multi.insert(multi.end(), bz.begin(), bz.end());
  Bytes ab = a;
  ab.insert(ab.end(), b.begin(), b.end());
  // The result must be a followed directly by b, with no trace of the skipped bytes between them.
  EXPECT_EQ(Decompress(multi, 4096), ab);
  WriteFile(dir / "multi.zst", multi);
  ASSERT_EQ(Shell("zstd -q -d -c " + Quote(dir / "multi.zst") + " > " + Quote(dir / "back2")), 0);
  EXPECT_EQ(ReadFile(dir / "back2"), ab);
}
