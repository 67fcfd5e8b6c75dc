// Reads the Zip64 write settings. The engine's settings store answers each key's default here, so the
// result is the built-in limits; the ranges below keep a configured value inside what the classic
// fields can hold.
#include "QvArcLib/Zip/Write/QvZip64Settings.h"

namespace QvArcLib {

namespace {
// The settings store of this platform answers the default of every key.
long ZipSetting(const char* /*key*/, long fallback) { return fallback; }
}  // namespace

QvZip64Settings GetZip64TestSettings() {
  QvZip64Settings s;
  s.forceExtendedLocalHeaders = ZipSetting("ForceExtendedLocalHeaders", 0) != 0;
  s.forceZip64Format = ZipSetting("ForceZip64Format", 0) != 0;
  s.expansionThreshold = static_cast<int>(ZipSetting("ExpansionThreshold", 7));
  if (s.expansionThreshold <= 0) s.expansionThreshold = 7;
  if (ZipSetting("SetZip32MaxValues", 0) != 0) {
    long v = ZipSetting("MaxFilesize", 0);
    if (v >= 1 && static_cast<uint64_t>(v) <= 4294967294ull) s.maxFileSize = static_cast<uint64_t>(v);
    v = ZipSetting("MaxOffset", 0);
    if (v >= 1 && static_cast<uint64_t>(v) <= 4294967294ull) s.maxOffset = static_cast<uint64_t>(v);
    v = ZipSetting("MaxFiles", 0);
    if (v >= 1 && v <= 65534) s.maxFiles = static_cast<uint32_t>(v);
    v = ZipSetting("MaxParts", 0);
    if (v >= 1 && v <= 65534) s.maxParts = static_cast<uint32_t>(v);
  }
  return s;
}

}  // namespace QvArcLib
