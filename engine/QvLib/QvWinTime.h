// The Win32 time types the engine is written against: _FILETIME (100-nanosecond ticks since
// 1601-01-01 00:00 as two 32-bit halves, low half first) and _SYSTEMTIME (eight 16-bit calendar
// fields). INSTANT64 is a FILETIME held as one signed 64-bit number.
#pragma once

#include <cstdint>

struct _FILETIME {
  uint32_t dwLowDateTime;
  uint32_t dwHighDateTime;
};
using FILETIME = _FILETIME;

struct _SYSTEMTIME {
  uint16_t wYear;
  uint16_t wMonth;
  uint16_t wDayOfWeek;
  uint16_t wDay;
  uint16_t wHour;
  uint16_t wMinute;
  uint16_t wSecond;
  uint16_t wMilliseconds;
};
using SYSTEMTIME = _SYSTEMTIME;

using INSTANT64 = long long;

namespace QvLib {

inline long long QvFileTimeValue(const _FILETIME& f) {
  return static_cast<long long>((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
}

inline _FILETIME QvMakeFileTime(long long v) {
  _FILETIME f;
  f.dwLowDateTime = static_cast<uint32_t>(static_cast<uint64_t>(v));
  f.dwHighDateTime = static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32);
  return f;
}

}  // namespace QvLib
