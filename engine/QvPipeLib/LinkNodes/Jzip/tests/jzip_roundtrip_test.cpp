// JPEG files through the two nodes byte for byte: camera photos, cjpeg's options (qualities, sampling
// factors, grey and RGB, optimized tables, restart intervals, odd sizes, two slices, one scan per
// component), a CMYK file, and edited files (bytes around the image, tables and chunks of chosen
// sizes, metadata that does not compress); metadata-only extraction gives the bytes through the first
// SOS segment.
#include <gtest/gtest.h>

#include <filesystem>

#include "QvJzipTestKit.h"

using namespace QvCodecTest;
using namespace QvJzipTest;

namespace {

// Packs generated, sampled and hand-edited JPEGs and compares what comes back. The tests pass
// whole files held in memory to ExpectRoundTrip, which validates, packs and unpacks them;
// EditedFiles also reads the packed bytes to check the chunk prefixes. A missing tool or sample
// file skips a test instead of failing it.
const char* kSamples = "/usr/share/forensics-samples/original-files";

// A failed ASSERT leaves only this helper, so the caller goes on with its next file and
// SCOPED_TRACE tells which one failed. Sizes are compared first, and the contents through a bool,
// so a mismatch does not print whole files.
void ExpectRoundTrip(const Bytes& jpeg, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_FALSE(jpeg.empty());
  EXPECT_EQ(ValidateError(jpeg), 0);
  Bytes packed = Pack(jpeg);
  Bytes back = Unpack(packed);
  ASSERT_EQ(back.size(), jpeg.size());
  EXPECT_TRUE(back == jpeg);
  size_t scan = FirstScanStart(jpeg);
  // A result of 0 skips the metadata check; otherwise the same packed stream must also give
  // exactly the bytes before the scan data.
  if (scan > 0) {
    Bytes meta = Unpack(packed, true);
    EXPECT_TRUE(meta == Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(scan)));
  }
}

TEST(JzipRoundTrip, CjpegOptions) {
  if (!HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg missing";
  struct Case {
    int w, h;
    bool grey;
    const char* options;
  };
  // 1001x777 is one pixel past a multiple of 8 both ways (125 * 8 + 1, 97 * 8 + 1), so the edge
  // blocks are mostly padding. A plain -restart counts MCU rows, while the B suffix counts MCUs.
  const Case cases[] = {
      {320, 240, false, "-quality 50"},
      {320, 240, false, "-quality 75"},
      {320, 240, false, "-quality 95"},
      {320, 240, false, "-quality 100"},
      {200, 150, false, "-sample 1x1"},
      {200, 150, false, "-sample 2x1"},
      {200, 150, false, "-sample 1x2"},
      {200, 150, false, "-sample 2x2"},
      {200, 150, false, "-sample 4x1"},
      {200, 150, false, "-sample 2x2,1x2,2x1"},  // chroma blocks in their own rows and columns of a unit
      {1001, 777, false, "-sample 2x1,1x1,1x2"},
      {200, 150, true, "-grayscale"},
      {200, 150, false, "-rgb"},
      {300, 200, false, "-optimize"},
      {300, 200, false, "-restart 1"},
      {300, 200, false, "-restart 7B"},
      {1, 1, false, ""},
      {7, 9, false, "-sample 2x2"},
      {1001, 777, false, "-quality 90"},
      {1100, 1100, false, "-sample 1x1"},   // 18,769 MCUs: two slices
      {1100, 1100, true, "-grayscale"},     // 18,769 blocks: two slices
      {1100, 1100, false, "-sample 2x2 -restart 3"},
  };
  for (const Case& c : cases) {
    ExpectRoundTrip(Cjpeg(c.w, c.h, c.grey, c.options), std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.options);
  }
}

// A scan of one component has no interleaved padding: at 300x200 with 2x2 sampling the luma scan
// has 25 block rows, where interleaved MCUs would make it 26. The 1200x1000 file has 150 * 125 =
// 18,750 blocks in each scan.
TEST(JzipRoundTrip, OneScanPerComponent) {
  if (!HaveTool("cjpeg")) GTEST_SKIP() << "cjpeg missing";
  TempDir dir;
  WriteFile(dir / "scans.txt", {'0', ';', '1', ';', '2', ';', '\n'});
  ExpectRoundTrip(Cjpeg(300, 200, false, "-sample 2x2 -scans " + Quote(dir / "scans.txt")), "one scan per component");
  ExpectRoundTrip(Cjpeg(1200, 1000, false, "-sample 1x1 -scans " + Quote(dir / "scans.txt")), "two slices in each scan");
}

TEST(JzipRoundTrip, CmykFile) {
  if (!HaveTool("convert") || !HaveTool("cjpeg")) GTEST_SKIP() << "ImageMagick missing";
  TempDir dir;
  WriteFile(dir / "in.ppm", MakePnm(160, 120, false));
  if (Shell("convert " + Quote(dir / "in.ppm") + " -colorspace CMYK -quality 85 " + Quote(dir / "out.jpg") + " 2>/dev/null") != 0)
    GTEST_SKIP() << "convert cannot write CMYK JPEG";
  Bytes jpeg = ReadFile(dir / "out.jpg");
  ExpectRoundTrip(jpeg, "CMYK");
}

// One camera photo (or a jpegtran baseline copy of a progressive one) a case, so that they run in parallel.
class JzipPhoto : public testing::TestWithParam<const char*> {};

TEST_P(JzipPhoto, RoundTrips) {
  namespace fs = std::filesystem;
  std::string name = GetParam();
  // The mark is not part of the file name and is cut off before the path is built.
  bool progressive = name[0] == '~';
  std::string in = std::string(kSamples) + "/" + (progressive ? name.substr(1) : name);
  if (!fs::exists(in)) GTEST_SKIP() << "forensics-samples-files missing";
  if (!progressive) {
    ExpectRoundTrip(ReadFile(in), name);
    return;
  }
  if (!HaveTool("jpegtran")) GTEST_SKIP() << "jpegtran missing";
  // The progressive original must be refused with 7016 before its copy is tried.
  EXPECT_EQ(ValidateError(ReadFile(in)), 7016);
  TempDir dir;
  // Without -progressive, jpegtran writes a sequential file from the same coefficients, and -copy
  // all keeps the metadata in the test.
  ASSERT_EQ(Shell("jpegtran -copy all -outfile " + Quote(dir / "b.jpg") + " " + Quote(in)), 0);
  ExpectRoundTrip(ReadFile(dir / "b.jpg"), "baseline copy of " + name);
}

// "~": a progressive file, tried through its baseline copy.
INSTANTIATE_TEST_SUITE_P(Samples, JzipPhoto,
                         testing::Values("pic1/IMG_20200827_231612.jpg", "pic2/IMG_20191224_234846.jpg",
                                         "pic2/IMG_20200124_231153.jpg", "pic2/IMG_20200608_111614.jpg",
                                         "pic1/empty.jpg", "pic1/debian_logo.jpg", "~pic1/IMG-20191006-WA0002.jpg",
                                         "~pic2/d-debian.jpg", "~pic1/IMG_1054.JPG"));

// --- Edited files ---

Bytes Small() { return Cjpeg(120, 80, false, "-quality 80"); }

// An APPn segment with the given body.
Bytes App(int n, const Bytes& body) {
  // The big-endian length counts its own two bytes but not the marker: a 14-byte body gives 00 10.
  // A body can therefore hold at most 65533 bytes.
  Bytes s = {0xFF, static_cast<uint8_t>(0xE0 + n), static_cast<uint8_t>((body.size() + 2) >> 8),
             static_cast<uint8_t>((body.size() + 2) & 0xFF)};
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

// The file must start with its two-byte SOI; the new segment lands ahead of the file's own APP0.
Bytes InsertAfterSoi(const Bytes& jpeg, const Bytes& what) {
  Bytes out(jpeg.begin(), jpeg.begin() + 2);
  out.insert(out.end(), what.begin(), what.end());
  out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
  return out;
}

// Joins the DHT segments of a file into one segment holding all the tables.
Bytes JoinTables(const Bytes& j) {
  Bytes out, tables;
  // firstAt is an offset in out, not in j. Zero can mean "no DHT yet" because out already holds
  // the SOI. The input needs a DHT before its first SOS.
  size_t i = 2, firstAt = 0;
  out.insert(out.end(), j.begin(), j.begin() + 2);
  while (i + 4 <= j.size() && j[i] == 0xFF && j[i + 1] != 0xDA) {
    size_t len = static_cast<size_t>(j[i + 2]) << 8 | j[i + 3];
    if (j[i + 1] == 0xC4) {
      if (firstAt == 0) firstAt = out.size();
      tables.insert(tables.end(), j.begin() + static_cast<std::ptrdiff_t>(i + 4), j.begin() + static_cast<std::ptrdiff_t>(i + 2 + len));
    } else {
      out.insert(out.end(), j.begin() + static_cast<std::ptrdiff_t>(i), j.begin() + static_cast<std::ptrdiff_t>(i + 2 + len));
    }
    // The length field counts itself but not the marker, so a segment takes 2 + len bytes.
    i += 2 + len;
  }
  // The joined segment goes in last, since its length is known only after the walk. It takes the
  // place of the first DHT, still ahead of the SOS.
  Bytes seg = {0xFF, 0xC4, static_cast<uint8_t>((tables.size() + 2) >> 8), static_cast<uint8_t>((tables.size() + 2) & 0xFF)};
  seg.insert(seg.end(), tables.begin(), tables.end());
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(firstAt), seg.begin(), seg.end());
  out.insert(out.end(), j.begin() + static_cast<std::ptrdiff_t>(i), j.end());
  return out;
}

TEST(JzipRoundTrip, EditedFiles) {
  Bytes base = Small();
  if (base.empty()) GTEST_SKIP() << "cjpeg missing";
  size_t head = FirstScanStart(base);
  ASSERT_GT(head, 0u);

  Bytes after = base;
  // As 7 is odd, the low byte runs through all 256 values, 0xFF included (i = 73 gives 511).
  for (int i = 0; i < 3000; ++i) after.push_back(static_cast<uint8_t>(i * 7));
  ExpectRoundTrip(after, "bytes after the EOI");

  Bytes gap = base;
  // The last two bytes are the EOI, so this lands just before it.
  gap.insert(gap.end() - 2, {0x00, 0x13, 0x37, 0x00});
  ExpectRoundTrip(gap, "stray bytes between the scan data and the EOI");

  Bytes stray(128, 0x5A);
  stray.insert(stray.end(), base.begin(), base.end());
  ExpectRoundTrip(stray, "128 stray bytes before the SOI");

  Bytes joined = JoinTables(base);
  // With a single DHT the join would change nothing and the case would test nothing.
  ASSERT_NE(joined, base);
  ExpectRoundTrip(joined, "two tables in one DHT");

  // First chunk of exactly 65534 and 65535 bytes: the short and the long prefix.
  for (size_t want : {size_t{65534}, size_t{65535}}) {
    // The segment adds pad + 4 bytes ahead of the scan: with a head of 600, pad is 64930 and the
    // scan starts at 65534.
    size_t pad = want - head - 4;
    Bytes body(pad, 0);
    for (size_t i = 0; i < pad; ++i) body[i] = static_cast<uint8_t>("metadata "[i % 9]);
    Bytes j = InsertAfterSoi(base, App(1, body));
    ASSERT_EQ(FirstScanStart(j), want);
    ExpectRoundTrip(j, "first chunk of " + std::to_string(want));
    Bytes packed = Pack(j);
    // Four 0xFF bytes right after the 4-byte file header mark the long prefix, expected from 65535
    // on.
    bool longForm = packed[4] == 0xFF && packed[5] == 0xFF && packed[6] == 0xFF && packed[7] == 0xFF;
    EXPECT_EQ(longForm, want == 65535);
  }

  Bytes noise = RandomData(30000, 5);
  // Without 0xFF the noise holds nothing that looks like a marker.
  for (size_t i = 0; i < noise.size(); ++i)
    if (noise[i] == 0xFF) noise[i] = 0xFE;
  Bytes incompressible = InsertAfterSoi(base, App(2, noise));
  ExpectRoundTrip(incompressible, "incompressible APP segment");
  Bytes packed = Pack(incompressible);
  // The second half of the short prefix, little-endian; zero marks a stored chunk.
  uint16_t packedSize = static_cast<uint16_t>(packed[6] | packed[7] << 8);
  EXPECT_EQ(packedSize, 0) << "a chunk LZMA cannot shrink is stored";

  Bytes appOnly = {0xFF, 0xD8};
  Bytes app0 = App(0, {'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
  appOnly.insert(appOnly.end(), app0.begin(), app0.end());
  appOnly.insert(appOnly.end(), {0xFF, 0xD9});
  ExpectRoundTrip(appOnly, "SOI, APP0, EOI");
  Bytes one = Pack(appOnly);
  // The file is 2 + 18 + 2 = 22 bytes, so 30 are expected.
  EXPECT_EQ(one.size(), 4u + 4u + appOnly.size()) << "header and one stored chunk";
}

}  // namespace
