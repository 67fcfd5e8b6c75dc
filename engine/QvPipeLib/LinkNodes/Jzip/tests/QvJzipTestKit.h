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
