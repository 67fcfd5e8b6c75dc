// Local time stamps with the zone offset kept per quarter hour.
#include "QvArcLib/VDisk/QvLocalTimes.h"

#include <climits>

#include "QvLib/QvWinTime.h"

namespace VDiskLib {

namespace {

constexpr long long kQuarter = 900LL * 1000000;  // µs
constexpr long long kUnknown = LLONG_MIN;        // a quarter with a transition, or out of the zone's range

long long ShiftAt(long long us) { return QvLib::QvTimeStamp::FromMicroseconds(us, QvLib::kRoundNone).LocalToUtcAdjustment(); }

}  // namespace

QvLib::QvTimeStamp QvLocalTimes::FromFiletime(const uint8_t* p) {
  _FILETIME ft;
  ft.dwLowDateTime = uint32_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24));
  ft.dwHighDateTime = uint32_t(p[4] | (p[5] << 8) | (p[6] << 16) | (uint32_t(p[7]) << 24));
  QvLib::QvTimeStamp t;
  // 0 is the stamp NTFS leaves when no time was recorded.
  if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) return t;
  try {
    t = QvLib::QvTimeStamp(ft, QvLib::kRoundNone);
  } catch (...) {
    return QvLib::QvTimeStamp();
  }
  if (!t.IsSet()) return t;
  const long long us = t.GetMicroseconds();
  const int64_t quarter = us / kQuarter;  // counted from 1601: not negative
  auto it = shifts_.find(quarter);
  if (it == shifts_.end()) {
    if (shifts_.size() >= 65536) shifts_.clear();  // stamps spread over years: keep the table small
    long long shift = kUnknown;
    try {
      const long long first = ShiftAt(quarter * kQuarter), last = ShiftAt(quarter * kQuarter + kQuarter - 1000000);
      if (first == last) shift = first;
    } catch (...) {
    }
    it = shifts_.emplace(quarter, shift).first;
  }
  try {
    if (it->second != kUnknown) return QvLib::QvTimeStamp::FromMicroseconds(us + it->second);
    t.ConvertToLocalTime();
    return t;
  } catch (...) {
    return QvLib::QvTimeStamp();
  }
}

}  // namespace VDiskLib
