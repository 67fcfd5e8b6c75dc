// The Zip method numbers and encryption kinds, one name for each value, for the readers and the add
// path alike. A method read from a header may hold any 16-bit number, so the method type is the plain
// number and the known methods are constants of it; 999 (best method for the file type, not chosen
// yet) and 256 (no valid method) exist only inside the add path.
#pragma once

#include <cstdint>

namespace QvArcLib {

using ZipCompressionMethod = uint32_t;

constexpr ZipCompressionMethod kZipMethodStored = 0;
constexpr ZipCompressionMethod kZipMethodDeflate = 8;
constexpr ZipCompressionMethod kZipMethodDeflate64 = 9;
constexpr ZipCompressionMethod kZipMethodBzip2 = 12;
constexpr ZipCompressionMethod kZipMethodLzma = 14;
constexpr ZipCompressionMethod kZipMethodDuplicateRef = 92;
constexpr ZipCompressionMethod kZipMethodZstd = 93;
constexpr ZipCompressionMethod kZipMethodMp3 = 94;
constexpr ZipCompressionMethod kZipMethodXz = 95;
constexpr ZipCompressionMethod kZipMethodJpeg = 96;
constexpr ZipCompressionMethod kZipMethodWavPack = 97;
constexpr ZipCompressionMethod kZipMethodPpmd = 98;
constexpr ZipCompressionMethod kZipMethodAesMarker = 99;
constexpr ZipCompressionMethod kZipMethodInvalid = 256;
constexpr ZipCompressionMethod kZipMethodBestForType = 999;

enum ZipEncryptionMethod : int {
  kZipEncNone = 0,
  kZipEncAes128 = 1,
  kZipEncAes192 = 2,
  kZipEncAes256 = 3,
  kZipEncTraditional = 4,  // Zip 2.0 encryption
  kZipEncStrong = 5,       // strong encryption
  kZipEncUnknown = 6,
};

}  // namespace QvArcLib
