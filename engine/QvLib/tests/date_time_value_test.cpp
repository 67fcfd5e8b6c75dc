// DateTime: repair to the current local time instead of failures, DOS and time_t forms, comparisons at
// DOS resolution, and the narrow formatting into caller buffers.
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>

#include "QvLib/DateTime.h"

using namespace QvLib;

namespace {

int CurrentYear() {
  time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

}  // namespace

TEST(QvDateTimeValues, RepairInsteadOfFailure) {
  DateTime unset;
  EXPECT_FALSE(unset.IsSet());
  EXPECT_TRUE(unset.IsValid());
  EXPECT_EQ(unset.GetYear(), CurrentYear());
  EXPECT_TRUE(unset.IsSet());  // reading it made it the current local time
  DateTime feb29(2023, 2, 29, 0, 0, 0, 0);
  EXPECT_TRUE(feb29.IsSet());
  EXPECT_EQ(feb29.GetYear(), CurrentYear());
  DateTime day0(static_cast<unsigned short>(0), static_cast<unsigned short>(0));
  EXPECT_FALSE(day0.IsSet());
  EXPECT_TRUE(day0.IsValid());
  DateTime leap(2024, 2, 29, 23, 59, 58, 0);
  EXPECT_EQ(leap.GetDay(), 29);
  EXPECT_TRUE(leap.IsLeapYear());
  EXPECT_EQ(DateTime(2024, 1, 7, 0, 0, 0, 0).GetDayOfWeek(), 0);  // a Sunday
}

TEST(QvDateTimeValues, DosTimeTAndFileTimeForms) {
  DateTime dt(2010, 6, 15, 12, 30, 44, 0);
  DOSTIMESTAMP dos = dt;
  DateTime back(dos);
  EXPECT_EQ(back.GetYear(), 2010);
  EXPECT_EQ(back.GetSecond(), 44);
  DateTime old(1975, 1, 1, 0, 0, 0, 0);
  EXPECT_THROW((void)static_cast<DOSTIMESTAMP>(old), DateOutOfBounds);
  DateTime older(1975, 1, 1, 0, 0, 0, 0), later(1975, 1, 2, 0, 0, 0, 0);
  EXPECT_TRUE(older < later);  // outside the DOS range: by instants
  // Within the DOS range two values one second apart compare equal.
  EXPECT_TRUE(DateTime(2010, 6, 15, 12, 30, 43, 0) == DateTime(2010, 6, 15, 12, 30, 44, 0));  // odd goes up
  EXPECT_TRUE(DateTime(2010, 6, 15, 12, 30, 44, 0) < DateTime(2010, 6, 15, 12, 30, 47, 0));
  // A 32-bit time_t with an odd second count gives the next even second, local time.
  int odd = 1000000001;
  DateTime from_t(odd);
  time_t even = 1000000002;
  tm local{};
  localtime_r(&even, &local);
  EXPECT_EQ(from_t.GetSecond(), local.tm_sec);
  EXPECT_EQ(static_cast<int>(from_t), 1000000002);
  DateTime epoch(116444736000000000LL);
  EXPECT_EQ(epoch.GetYear(), 1970);
  EXPECT_EQ(epoch.GetInstant(), 116444736000000000LL);
  QvTimeStamp ts = DateTime(2001, 2, 3, 4, 5, 6, 0);
  EXPECT_EQ(ts.GetMonth(), 2);
  EXPECT_FALSE(DateTime(QvTimeStamp()).IsSet());
}

TEST(QvDateTimeValues, NarrowFormattingIntoBuffers) {
  DateTime dt(2010, 6, 15, 12, 30, 44, 0);
  char buf[120];
  ASSERT_EQ(dt.FormatDate2(buf, sizeof buf, 0), buf);
  EXPECT_GT(std::strlen(buf), 5u);
  char tiny[4] = {'k', 'e', 'e', 'p'};
  EXPECT_EQ(dt.FormatDate2(tiny, sizeof tiny, 0), nullptr);
  EXPECT_EQ(tiny[0], 'k');
  char wide[256];
  ASSERT_EQ(dt.FormatDateTime2(wide, sizeof wide, 2, 0, 0), wide);
  QvString d, t;
  dt.FormatDate(d, 0);
  dt.FormatTime(t, 0);
  std::string want = QvToUtf8(std::wstring(d.Ucode(), d.Length())) + "  " +
                     QvToUtf8(std::wstring(t.Ucode(), t.Length()));
  EXPECT_EQ(std::string(wide), want);
}
