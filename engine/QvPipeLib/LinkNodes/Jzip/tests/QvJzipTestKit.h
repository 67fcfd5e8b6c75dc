// Helpers shared by the JPEG recompression tests: JPEG files made with cjpeg (and edited in memory),
// and runs of the two nodes over bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "QvCodecTestKit.h"

namespace QvJzipTest {

using QvCodecTest::Bytes;

// A PPM (P6) or PGM (P5) image of w x h with smooth gradients and some texture, so that it codes like
// a photo.
Bytes MakePnm(int w, int h, bool grey, uint32_t seed = 1);
// cjpeg over a made image with the given options; empty when cjpeg is missing or fails.
Bytes Cjpeg(int w, int h, bool grey, const std::string& options, uint32_t seed = 1);

// The packed stream of a JPEG (validate flag clear), and the JPEG back from a packed stream.
Bytes Pack(const Bytes& jpeg);
Bytes Unpack(const Bytes& packed, bool metadataOnly = false);
// The error id a validate run, a pack and an unpack answer (0 on success).
int ValidateError(const Bytes& jpeg);
int PackError(const Bytes& jpeg);
int UnpackError(const Bytes& packed, bool metadataOnly = false);

// Offset just after the first SOS segment of a JPEG (0 when there is none).
size_t FirstScanStart(const Bytes& jpeg);

}  // namespace QvJzipTest

namespace QvJzipTest {

// A one-component 16 x 16 JPEG (four blocks) with precision 8 or 12 whose scan our scan encoder
// writes from the given blocks (64 zigzag coefficients each, DC absolute): full DC and AC tables, a
// flat quantization table. Optional restart interval.
Bytes MakeOwnJpeg(int precision, const std::vector<std::vector<int16_t>>& blocks, int restart = 0);

// The segments of a JPEG before its first scan as {marker, offset of the 0xFF} pairs.
struct Segment {
  uint8_t marker;
  size_t at;
  size_t length;  // including the marker
};
std::vector<Segment> Segments(const Bytes& jpeg);

// Byte sink and source for the coders' callbacks: bytes appended to a vector, and read back from one
// (0 past its end, as a cut stream reads).
struct Sink {
  std::vector<uint8_t> bytes;
  static void Put(void* p, int b) { static_cast<Sink*>(p)->bytes.push_back(static_cast<uint8_t>(b)); }
};

struct Source {
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
  static int Get(void* p) {
    auto* s = static_cast<Source*>(p);
    return s->pos < s->bytes->size() ? (*s->bytes)[s->pos++] : 0;
  }
};

}  // namespace QvJzipTest
