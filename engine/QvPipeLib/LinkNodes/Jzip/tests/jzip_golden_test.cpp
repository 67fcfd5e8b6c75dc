// The packed stream of a small committed JPEG must stay exactly what it was when the format was fixed:
// header, chunk prefixes, coded scan data and the stored last chunk byte for byte; the LZMA payload is
// compared by what it decodes to, so that another liblzma cannot break the test.
#include <gtest/gtest.h>

#include "QvJzipTestKit.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaMem.h"

using namespace QvCodecTest;
using namespace QvJzipTest;

namespace {

struct Parts {
  Bytes header, scan, tail;
  uint32_t raw = 0;
  Bytes meta;  // the first chunk, decoded
};

// Header, first chunk (one LZMA chunk), the scan data and the last, stored chunk of a one-scan stream.
Parts Split(const Bytes& p, size_t tailRaw) {
  Parts s;
  s.header.assign(p.begin(), p.begin() + 4);
  s.raw = p[4] | p[5] << 8;
  uint32_t packed = p[6] | p[7] << 8;
  s.meta.resize(s.raw);
  EXPECT_EQ(QvPipeLib::QvLzmaMemDecompress(p.data() + 8, static_cast<int>(packed), s.meta.data(), static_cast<int>(s.raw)), 0);
  size_t scanAt = 8 + packed, tailAt = p.size() - 4 - tailRaw;
  s.scan.assign(p.begin() + static_cast<std::ptrdiff_t>(scanAt), p.begin() + static_cast<std::ptrdiff_t>(tailAt));
  s.tail.assign(p.begin() + static_cast<std::ptrdiff_t>(tailAt), p.end());
  return s;
}

TEST(JzipGolden, PackedStreamOfTheCommittedFile) {
  std::string dir = std::string(QV_SOURCE_DIR) + "/engine/QvPipeLib/LinkNodes/Jzip/tests/data/";
  Bytes jpeg = ReadFile(dir + "golden.jpg");
  Bytes expected = ReadFile(dir + "golden.jzp");
  Bytes packed = Pack(jpeg);
  size_t head = FirstScanStart(jpeg);
  Parts want = Split(expected, 2), got = Split(packed, 2);
  EXPECT_EQ(got.header, (Bytes{0x04, 0x10, 0x01, 0x08}));
  EXPECT_EQ(got.raw, head);
  EXPECT_EQ(got.meta, Bytes(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(head)));
  EXPECT_EQ(want.meta, got.meta);
  EXPECT_EQ(got.scan, want.scan) << "the coded scan data changed";
  EXPECT_EQ(got.tail, (Bytes{0x02, 0x00, 0x00, 0x00, 0xFF, 0xD9}));
  EXPECT_EQ(Unpack(expected), jpeg);
}

}  // namespace
