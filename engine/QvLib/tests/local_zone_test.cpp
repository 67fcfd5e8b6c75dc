// The cached zone conversions against the C library's own, per instant, across daylight saving
// changes and in zones with half-hour offsets; a change of TZ must not reuse the old zone's offsets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "QvLib/QvLocalZone.h"
#include "QvLib/QvTimeStamp.h"
#include "testsupport/QvTestZone.h"

namespace {

using qvtest::ZoneScope;

long long DirectOffset(long long t) {
  QvLib::QvTimeStamp s(static_cast<long>(t), QvLib::kRoundNone);
  return s.LocalToUtcAdjustment() / 1000000;
}

const char* const kZones[] = {"UTC", "Europe/Berlin", "America/New_York", "Asia/Kolkata", "Australia/Adelaide"};

TEST(LocalZone, OffsetAtMatchesTheLibraryThroughAYear) {
  for (const char* zone : kZones) {
    ZoneScope scope(zone);
    // 2023 and part of 2024 in steps of 37 minutes 11 seconds: every hour of both changes is visited.
    for (long long t = 1672531200; t < 1672531200 + 420LL * 86400; t += 37 * 60 + 11) {
      ASSERT_EQ(QvLib::QvLocalOffsetAt(t), DirectOffset(t)) << zone << " at " << t;
    }
  }
}

TEST(LocalZone, FieldsToTimeMatchesMktime) {
  for (const char* zone : kZones) {
    ZoneScope scope(zone);
    for (int day = 0; day < 400; day += 3) {
      for (long long secs = 0; secs < 86400; secs += 3600 + 17 * 60 + 9) {
        int y, m, d;
        QvLib::QvCivilFromDays(QvLib::QvDaysFromCivil(2023, 1, 1) + day, y, m, d);
        struct tm parts = {};
        parts.tm_year = y - 1900;
        parts.tm_mon = m - 1;
        parts.tm_mday = d;
        parts.tm_hour = static_cast<int>(secs / 3600);
        parts.tm_min = static_cast<int>(secs / 60 % 60);
        parts.tm_sec = static_cast<int>(secs % 60);
        parts.tm_isdst = -1;
        const time_t want = mktime(&parts);
        // An hour that does not exist (clocks going forward) has no one answer.
        if (parts.tm_hour != static_cast<int>(secs / 3600)) continue;
        ASSERT_EQ(QvLib::QvLocalFieldsToTime(y, static_cast<unsigned>(m), static_cast<unsigned>(d), secs),
                  static_cast<long>(want))
            << zone << " " << y << "-" << m << "-" << d << " +" << secs;
      }
    }
  }
}

TEST(LocalZone, ChangeOfZoneIsSeen) {
  const long long t = 1688212800;  // 2023-07-01 12:00 UTC
  long long berlin, newYork;
  {
    ZoneScope scope("Europe/Berlin");
    berlin = QvLib::QvLocalOffsetAt(t);
  }
  {
    ZoneScope scope("America/New_York");
    newYork = QvLib::QvLocalOffsetAt(t);
  }
  EXPECT_EQ(berlin, 2 * 3600);
  EXPECT_EQ(newYork, -4 * 3600);
  {
    ZoneScope scope("Europe/Berlin");
    EXPECT_EQ(QvLib::QvLocalFieldsToTime(2023, 7, 1, 14 * 3600), t);
  }
  {
    ZoneScope scope("America/New_York");
    EXPECT_EQ(QvLib::QvLocalFieldsToTime(2023, 7, 1, 8 * 3600), t);
  }
}

}  // namespace
