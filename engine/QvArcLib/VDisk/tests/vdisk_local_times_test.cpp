// Local time stamps through the per-quarter-hour zone offsets: the same stamps as converting each one
// on its own, also in the quarters around a zone's transitions and in a zone whose offsets are not
// whole hours.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <string>

#include "QvArcLib/VDisk/QvLocalTimes.h"
#include "QvLib/QvWinTime.h"

namespace {

// A FILETIME of seconds since 1970 plus ticks, little-endian.
std::array<uint8_t, 8> Filetime(long long unix_seconds, long long ticks = 0) {
  const unsigned long long v = (unsigned long long)(unix_seconds + 11644473600LL) * 10000000ULL + ticks;
  std::array<uint8_t, 8> b{};
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
  return b;
}

QvLib::QvTimeStamp Direct(const std::array<uint8_t, 8>& b) {
  _FILETIME ft;
  ft.dwLowDateTime = uint32_t(b[0] | (b[1] << 8) | (b[2] << 16) | (uint32_t(b[3]) << 24));
  ft.dwHighDateTime = uint32_t(b[4] | (b[5] << 8) | (b[6] << 16) | (uint32_t(b[7]) << 24));
  try {
    QvLib::QvTimeStamp t(ft, QvLib::kRoundNone);
    if (t.IsSet()) t.ConvertToLocalTime();
    return t;
  } catch (...) {
    return QvLib::QvTimeStamp();
  }
}

class Zone {
 public:
  explicit Zone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~Zone() {
    had_ ? setenv("TZ", old_.c_str(), 1) : unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(VDiskLocalTimes, SameAsConvertingEachStamp) {
  // Transitions of 2021 (UTC): Berlin 28 March 01:00 and 31 October 01:00; Lord Howe (a half-hour
  // shift) 4 April 15:00 and 2 October 15:30; Kathmandu (+05:45) has none.
  const struct { const char* tz; long long around[2]; } zones[] = {
      {"Europe/Berlin", {1616893200, 1635642000}},
      {"Australia/Lord_Howe", {1617548400, 1633188600}},
      {"Asia/Kathmandu", {1616893200, 1635642000}},
      {"UTC", {1616893200, 1635642000}},
  };
  for (const auto& z : zones) {
    SCOPED_TRACE(z.tz);
    Zone zone(z.tz);
    VDiskLib::QvLocalTimes times;
    for (long long at : z.around)
      for (long long d = -3600; d <= 3600; d += 37) {
        const auto b = Filetime(at + d, (d & 7) * 1234567);
        const QvLib::QvTimeStamp ours = times.FromFiletime(b.data());
        ASSERT_TRUE(ours.IsSet()) << d;
        EXPECT_EQ(ours.GetMicroseconds(), Direct(b).GetMicroseconds()) << at + d;
      }
  }
}

// FILETIMEs at the edges of what a time stamp holds, in zones on both sides of UTC: 0 (no time
// recorded) has no date, a time before 1601 or after 9999 (also after the zone's shift) has none
// either, and everything else is the stamp converting it on its own gives. Nothing throws.
TEST(VDiskLocalTimes, StampsAtTheEdgesOfTheRange) {
  constexpr long long k1601 = -11644473600LL;          // 1601-01-01 00:00:00 UTC, in Unix seconds
  constexpr long long k9999 = 253402300799LL;          // 9999-12-31 23:59:59 UTC
  auto raw = [](unsigned long long v) {
    std::array<uint8_t, 8> b{};
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
    return b;
  };
  const struct { const char* what; std::array<uint8_t, 8> stamp; int in_utc; } cases[] = {
      // in_utc: 1 set, 0 unset, in UTC; other zones must agree with converting the stamp alone
      {"0: no time recorded", raw(0), 0},
      {"one tick after 1601", raw(1), 1},
      {"1601-01-01 00:00:01", Filetime(k1601 + 1), 1},
      {"the Unix epoch", Filetime(0), 1},
      {"the year 3000", Filetime(32503680000LL), 1},
      {"9999-12-31 23:59:59", Filetime(k9999), 1},
      {"10000-01-01", Filetime(k9999 + 1), 0},
      {"the largest signed value", raw(0x7FFFFFFFFFFFFFFFULL), 0},
      {"all ones", raw(~0ULL), 0},
  };
  for (const char* tz : {"UTC", "America/New_York", "Asia/Tokyo", "Pacific/Kiritimati"}) {
    Zone zone(tz);
    VDiskLib::QvLocalTimes times;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tz) + ": " + c.what);
      QvLib::QvTimeStamp ours;
      ASSERT_NO_THROW(ours = times.FromFiletime(c.stamp.data()));
      if (std::string(tz) == "UTC") {
        EXPECT_EQ(ours.IsSet(), c.in_utc == 1);
      }
      if (c.in_utc == 0) {
        EXPECT_FALSE(ours.IsSet());
        continue;
      }
      const QvLib::QvTimeStamp direct = Direct(c.stamp);
      EXPECT_EQ(ours.IsSet(), direct.IsSet());
      if (ours.IsSet() && direct.IsSet()) {
        EXPECT_EQ(ours.GetMicroseconds(), direct.GetMicroseconds());
      }
    }
  }
}

}  // namespace
