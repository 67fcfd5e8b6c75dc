// Local time stamps of the UTC FILETIMEs an NTFS volume stores, for listings of many entries.
//
// Turning a UTC stamp into local time asks the C library for the zone's offset, which re-reads the
// zone file on every call. The offset only changes at a zone transition, so it is kept per quarter of
// an hour: a quarter whose first and last second have the same offset has no transition inside it
// and every stamp in it shares that offset; a quarter with a transition is converted stamp by stamp.
// One object serves one thread.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "QvLib/QvTimeStamp.h"

namespace VDiskLib {

class QvLocalTimes {
 public:
  // The local time stamp of a little-endian FILETIME (8 bytes at p); unset when it is 0 (no time
  // recorded) or when it, or its local time, lies outside the years a time stamp holds (1601 to 9999).
  QvLib::QvTimeStamp FromFiletime(const uint8_t* p);

 private:
  std::unordered_map<int64_t, long long> shifts_;  // quarter hour since the epoch → local minus UTC, µs
};

}  // namespace VDiskLib
