// Per-hour cache of the local zone's offset. A slot holds the offset of one hour (keyed by hours since
// 1970, and for QvLocalOffsetAt by the daylight flag as well); the seconds inside the hour are added
// without asking the C library. mktime runs under one lock of ours: the C library's zone state is
// locked inside it, out of the thread sanitizer's sight.
#include "QvLib/QvLocalZone.h"

#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "QvLib/QvTimeStamp.h"

namespace QvLib {

namespace {

struct Slot {
  long long key = -1;
  long long offset = 0;
};

constexpr unsigned kSlots = 64;

std::mutex& ZoneLock() {
  static std::mutex lock;
  return lock;
}

time_t LockedMktime(struct tm& parts) {
  std::lock_guard<std::mutex> lock(ZoneLock());
  return mktime(&parts);
}

// Empties the slots when TZ differs from the value they were filled under; true when it did.
bool ZoneChanged(std::string& zone, bool& known, Slot* slots) {
  const char* tz = getenv("TZ");
  if (known && zone == (tz ? tz : "")) return false;
  zone = tz ? tz : "";
  known = true;
  for (unsigned i = 0; i < kSlots; ++i) slots[i].key = -1;
  return true;
}

long long FloorDiv(long long a, long long b) { return a / b - (a % b < 0 ? 1 : 0); }

}  // namespace

long QvLocalFieldsToTime(long long y, unsigned m, unsigned d, long long secondsOfDay) {
  thread_local Slot slots[kSlots];
  thread_local std::string zone;
  thread_local bool known = false;
  ZoneChanged(zone, known, slots);
  const long long days = QvDaysFromCivil(y, m, d);
  const long long hourKey = days * 24 + secondsOfDay / 3600;
  Slot& slot = slots[static_cast<unsigned long long>(hourKey) % kSlots];
  if (slot.key != hourKey) {
    struct tm parts = {};
    parts.tm_year = static_cast<int>(y - 1900);
    parts.tm_mon = static_cast<int>(m) - 1;
    parts.tm_mday = static_cast<int>(d);
    parts.tm_hour = static_cast<int>(secondsOfDay / 3600);
    parts.tm_isdst = -1;
    const time_t start = LockedMktime(parts);
    slot.offset = start == static_cast<time_t>(-1) ? 0 : hourKey * 3600 - static_cast<long long>(start);
    slot.key = hourKey;
  }
  return static_cast<long>(days * 86400 + secondsOfDay - slot.offset);
}

long long QvLocalOffsetAt(long long t) {
  thread_local Slot slots[kSlots];
  thread_local std::string zone;
  thread_local bool known = false;
  if (ZoneChanged(zone, known, slots)) {
    // localtime_r reads the zone only once; a new TZ must reach it before its first use.
    std::lock_guard<std::mutex> lock(ZoneLock());
    tzset();
  }
  const time_t tt = static_cast<time_t>(t);
  struct tm lt, g;
  if (localtime_r(&tt, &lt) == nullptr || gmtime_r(&tt, &g) == nullptr) return 0;
  const long long hour = FloorDiv(t, 3600);
  const long long key = hour * 2 + (lt.tm_isdst > 0 ? 1 : 0);
  Slot& slot = slots[static_cast<unsigned long long>(key) % kSlots];
  if (slot.key == key && key >= 0) return slot.offset;
  g.tm_isdst = lt.tm_isdst;
  const time_t u = LockedMktime(g);
  if (u == static_cast<time_t>(-1)) return t - static_cast<long long>(u);
  // The offset of the whole hour: t's minutes and seconds pass through mktime unchanged.
  const long long offset = t - static_cast<long long>(u);
  if (key >= 0) {
    slot.key = key;
    slot.offset = offset;
  }
  return offset;
}

}  // namespace QvLib
