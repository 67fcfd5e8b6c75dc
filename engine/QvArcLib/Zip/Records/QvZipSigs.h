// QvZipSigs: the table of Zip record signatures. Readers and writers make their own instance and pass
// the signature they need; the constants are also usable directly.
#pragma once

#include <cstdint>

namespace QvArcLib {

constexpr uint32_t kZipSigCentral = 0x02014B50;
constexpr uint32_t kZipSigDigital = 0x05054B50;
constexpr uint32_t kZipSigLocal = 0x04034B50;
constexpr uint32_t kZipSigEnd = 0x06054B50;
constexpr uint32_t kZipSigDescriptor = 0x08074B50;  // also the split marker
constexpr uint32_t kZipSigZip64End = 0x06064B50;
constexpr uint32_t kZipSigZip64Locator = 0x07064B50;
constexpr uint32_t kZipSigSplitSingle = 0x30304B50;  // "PK00"

struct QvZipSigs {
  uint32_t centralHeader = kZipSigCentral;
  uint32_t digitalSignature = kZipSigDigital;
  uint32_t localHeader = kZipSigLocal;
  uint32_t endOfCDir = kZipSigEnd;
  uint32_t extLocalHeader = kZipSigDescriptor;
  uint32_t zip64EndOfCDir = kZipSigZip64End;
  uint32_t zip64Locator = kZipSigZip64Locator;
};

}  // namespace QvArcLib
