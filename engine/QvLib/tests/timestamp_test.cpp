// Time stamps against python3's datetime: FILETIME and time_t conversions (after 2038 too), DOS
// date-time round trips with the two-second rounding, the 1980 floor and the 2107 ceiling, weekdays,
// and the Win32 time functions built on them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "QvLib/QvPosixDateTime.h"
#include "QvLib/QvTimeStamp.h"
#include "python_oracle.h"

using namespace QvLib;

TEST(QvTimeStamp, ConversionsMatchPython) {
  // Lines: y m d H M S ms filetime timet weekday(0=Sunday) dosdate dostime ("-" when none).
  auto lines = QvTest::RunPython(R"(
import datetime, random
random.seed(21)
E = datetime.datetime(1601, 1, 1)
U = datetime.datetime(1970, 1, 1)
pts = [datetime.datetime(1980, 1, 1), datetime.datetime(1979, 12, 31, 23, 59, 59),
       datetime.datetime(2107, 12, 31, 23, 59, 58), datetime.datetime(2107, 12, 31, 23, 59, 59),
       datetime.datetime(2038, 1, 19, 3, 14, 8), datetime.datetime(2099, 12, 31, 23, 59, 59, 999000),
       datetime.datetime(1601, 1, 1), datetime.datetime(3000, 12, 31, 23, 59, 59, 999000),
       datetime.datetime(2024, 2, 29, 12, 0, 9, 500000)]
for _ in range(300):
    pts.append(datetime.datetime(random.randint(1601, 3000), 1, 1) +
               datetime.timedelta(days=random.randint(0, 364), seconds=random.randint(0, 86399),
                                  milliseconds=random.randint(0, 999)))
for p in pts:
    d = p - E
    ft = (d.days * 86400 + d.seconds) * 10**7 + d.microseconds * 10
    u = p - U
    tt = u.days * 86400 + u.seconds
    r = (p + datetime.timedelta(seconds=1)).replace(microsecond=0)
    if 1980 <= p.year <= 2107 and r.year <= 2107:
        dd = '%d' % ((r.year - 1980) << 9 | r.month << 5 | r.day)
        dt = '%d' % (r.hour << 11 | r.minute << 5 | r.second >> 1)
    else:
        dd = dt = '-'
    print(p.year, p.month, p.day, p.hour, p.minute, p.second, p.microsecond // 1000, ft, tt,
          p.isoweekday() % 7, dd, dt)
)");
  ASSERT_GT(lines.size(), 300u);
  for (const auto& line : lines) {
    auto f = QvTest::Split(line);
    int v[7];
    // The first seven fields are the calendar parts in the constructor's order, and the later ones
    // are what Python expects from them.
    for (int i = 0; i < 7; ++i) v[i] = std::stoi(f[size_t(i)]);
    QvTimeStamp t(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
    long long ft = std::stoll(f[7]);
    EXPECT_EQ(t.GetInstant(), ft) << line;
    // The fraction is dropped towards the past, also before 1970: half a second before the epoch
    // is -1, not 0.
    EXPECT_EQ(static_cast<long>(t), std::stol(f[8])) << line;
    EXPECT_EQ(t.GetDayOfWeek(), std::stoi(f[9])) << line;
    QvTimeStamp back(QvMakeFileTime(ft));
    EXPECT_EQ(back.GetYear(), v[0]);
    EXPECT_EQ(back.GetSecond(), v[5]);
    EXPECT_EQ(back.GetMillisecond(), v[6]) << line;
    // Whole seconds cannot carry the milliseconds, so the instant comes back smaller by that many
    // milliseconds, at 10000 ticks of 100 ns each.
    QvTimeStamp fromT(std::stol(f[8]), kRoundNone);
    EXPECT_EQ(fromT.GetInstant(), ft - v[6] * 10000LL) << line;
    // A dash marks a time without a DOS form: before 1980, after 2107, or pushed into 2108 by the
    // rounding, as 2107-12-31 23:59:59 is. The conversion must throw then, and the DOS checks
    // below do not apply.
    if (f[10] == "-") {
      EXPECT_THROW(static_cast<void>(static_cast<DOSTIMESTAMP>(t)), TimeStampOutOfBounds) << line;
      continue;
    }
    DOSTIMESTAMP dos = t;
    // The DOS value adds one second, drops the milliseconds and halves the seconds: 12:00:09.5
    // becomes 12:00:10, seconds field 5.
    EXPECT_EQ(dos.GetDate(), std::stoi(f[10])) << line;
    EXPECT_EQ(dos.GetTime(), std::stoi(f[11])) << line;
    // The round trip lands on the same DOS slot.
    QvTimeStamp again(dos);
    // A stamp rebuilt from DOS has even seconds, so converting it again changes nothing: 10 + 1 =
    // 11, halved to 5.
    EXPECT_EQ(static_cast<unsigned long>(static_cast<DOSTIMESTAMP>(again)), static_cast<unsigned long>(dos)) << line;
    // Comparison works on the DOS slot when there is one, so the rebuilt stamp equals the original
    // despite the lost seconds and milliseconds.
    EXPECT_TRUE(again == t) << line;
  }
}

TEST(QvTimeStamp, ValidationAndUnsetState) {
  EXPECT_THROW(QvTimeStamp(2024, 2, 30, 0, 0, 0, 0), TimeStampNotValid);
  EXPECT_NO_THROW(QvTimeStamp(2024, 2, 29, 0, 0, 0, 0));
  // 2000 is a leap year because 400 divides it; 1900 is not, since only 100 does.
  EXPECT_NO_THROW(QvTimeStamp(2000, 2, 29, 0, 0, 0, 0));
  EXPECT_THROW(QvTimeStamp(1900, 2, 29, 0, 0, 0, 0), TimeStampNotValid);
  QvTimeStamp unset;
  EXPECT_THROW(unset.GetYear(), TimeStampNotSet);
  // Valid and set are separate questions: an unset stamp passes IsValid, but reading a part of it
  // throws and a zone conversion returns false.
  EXPECT_TRUE(unset.IsValid());
  EXPECT_FALSE(unset.IsSet());
  EXPECT_FALSE(unset.ConvertToLocalTime());
  QvTimeStamp t(2024, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(t.GetDayOfWeek(), 1);
  // Set must check all parts before storing any, or a refused call would leave a half-changed
  // stamp.
  EXPECT_THROW(t.Set(2024, 13, 1, 0, 0, 0, 0), TimeStampNotValid);
  EXPECT_EQ(t.GetMonth(), 1);  // unchanged by the refused Set
}

TEST(QvTimeStamp, RoundingAndRanges) {
  EXPECT_EQ(QvTimeStamp(1L, kRoundToDosSeconds).GetSecond(), 2);
  EXPECT_EQ(QvTimeStamp(1L, kRoundNone).GetSecond(), 1);
  QvTimeStamp epoch(QvMakeFileTime(116444736000000000LL));
  EXPECT_EQ(epoch.GetYear(), 1970);
  // One tick is 100 ns, too short for the millisecond field, so it reads as 0.
  QvTimeStamp first(QvMakeFileTime(1));
  EXPECT_EQ(first.GetYear(), 1601);
  EXPECT_EQ(first.GetMillisecond(), 0);
  DOSTIMESTAMP dos = QvTimeStamp(2024, 5, 6, 7, 8, 9, 999);
  // 9.999 s plus one is 10.999, which gives field 5: 7 << 11 | 8 << 5 | 5 = 0x3905. The date is 44
  // << 9 | 5 << 5 | 6 = 0x58A6.
  EXPECT_EQ(dos.GetTime(), 0x3905);
  EXPECT_EQ(dos.GetDate(), 0x58A6);
  // The milliseconds do not carry: 10.999 + 1 = 11.999 still halves to 5.
  EXPECT_EQ(static_cast<DOSTIMESTAMP>(QvTimeStamp(2024, 5, 6, 7, 8, 10, 999)).GetTime(), 0x3905);
  // Both years can be stored, but lie outside 1601 to 3000, where instants exist. Conversion to
  // seconds refuses 1600 yet accepts 3001, so the two limits are not the same.
  QvTimeStamp y1600(1600, 6, 1, 0, 0, 0, 0), y3001(3001, 1, 1, 0, 0, 0, 0);
  EXPECT_THROW(y1600.GetInstant(), TimeStampOutOfBounds);
  EXPECT_THROW(static_cast<void>(static_cast<_SYSTEMTIME>(y1600)), TimeStampOutOfBounds);
  EXPECT_THROW(static_cast<void>(static_cast<long>(y1600)), TimeStampOutOfBounds);
  EXPECT_THROW(static_cast<void>(y1600 == y3001), TimeStampOutOfBounds);
  EXPECT_NO_THROW(static_cast<void>(static_cast<long>(y3001)));
  EXPECT_THROW(y3001.GetInstant(), TimeStampOutOfBounds);
  // 9.1 and 10.0 seconds both fall in DOS slot 5 and are equal. Before 1980 there is no slot, so
  // the next check sees the plain order.
  EXPECT_TRUE(QvTimeStamp(2024, 5, 6, 7, 8, 9, 100) == QvTimeStamp(2024, 5, 6, 7, 8, 10, 0));
  EXPECT_TRUE(QvTimeStamp(1975, 5, 6, 7, 8, 9, 100) < QvTimeStamp(1975, 5, 6, 7, 8, 10, 0));
  // Less than two seconds apart, yet in different slots: 11 + 1 gives field 6 and 9.5 + 1 gives
  // field 5.
  EXPECT_FALSE(QvTimeStamp(2024, 5, 6, 12, 0, 11, 0) == QvTimeStamp(2024, 5, 6, 12, 0, 9, 500));
  EXPECT_FALSE(DOSTIMESTAMP().IsValid());
  // The seconds field counts steps of two, so 29 is the largest and 30 would mean second 60.
  EXPECT_FALSE(DOSTIMESTAMP(0x0021, 30).IsValid());  // seconds field 30
  EXPECT_THROW(QvTimeStamp(DOSTIMESTAMP(0x0021, 30)), TimeStampNotValid);
}

TEST(QvTimeStamp, AfterTheYear2038) {
  long t = 4102444800L;  // 2100-01-01 00:00:00 UTC
  QvTimeStamp s(t, kRoundNone);
  EXPECT_EQ(s.GetYear(), 2100);
  EXPECT_EQ(s.GetMonth(), 1);
  EXPECT_EQ(static_cast<long>(s), t);
  // The round trip is exact because this time is an even number of seconds; an odd one would be
  // rounded up on the way.
  EXPECT_EQ(INSTANT64toTIMET(TIMETtoINSTANT64(t)), t);
  // The last two are the second before 1601 and the start of the year 10000. The first two do not
  // fit 64 bits once turned into ticks, so the range has to be tested before the multiplication.
  const long extremes[] = {LONG_MAX, LONG_MIN, -11644473601L, 253402300800L};
  for (long e : extremes) EXPECT_THROW(QvTimeStamp(e, kRoundToDosSeconds), TimeStampOutOfBounds) << e;
  _FILETIME huge = QvMakeFileTime(-1);
  EXPECT_THROW(QvTimeStamp{huge}, TimeStampOutOfBounds);
}

TEST(QvTimeStamp, ZoneShiftsAreInverse) {
  // A fixed zone makes the expected hours independent of the machine, and tzset makes the C
  // library read it.
  setenv("TZ", "America/New_York", 1);
  tzset();
  QvTimeStamp local(2024, 7, 1, 12, 0, 0, 250);
  QvTimeStamp t = local;
  // The adjustment is in microseconds and negative west of Greenwich. Going to UTC subtracts it:
  // 12 - (-4) = 16.
  EXPECT_EQ(t.LocalToUtcAdjustment(), -4LL * 3600 * 1000000);
  t.ConvertToUtcTime();
  EXPECT_EQ(t.GetHour(), 16);
  EXPECT_EQ(t.GetMillisecond(), 250);
  t.ConvertToLocalTime();
  EXPECT_EQ(t.GetHour(), 12);
  // In January the zone is five hours behind, so the offset has to come from the date in the
  // stamp, not from today's.
  QvTimeStamp winter(2024, 1, 15, 12, 0, 0, 0);
  winter.ConvertToUtcTime();
  EXPECT_EQ(winter.GetHour(), 17);
  unsetenv("TZ");
  tzset();
}

TEST(QvTimeStamp, Formatting) {
  QvTimeStamp t(2024, 5, 6, 17, 8, 9, 0);
  QvString s;
  t.FormatDate(s, 2);
  // A one-digit day is padded with a blank, hence the two blanks after the month.
  EXPECT_TRUE(s == L"May  6, 2024") << QvToUtf8(s.Ucode());
  t.FormatTime(s, 2);
  EXPECT_TRUE(s == L"17:08");
  t.FormatTime(s, 8);
  EXPECT_TRUE(s == L"17:08:09");
  t.FormatTimeStamp(s, 2, 0, 8);
  EXPECT_TRUE(s == L"05/06/24  17:08:09") << QvToUtf8(s.Ucode());
}

TEST(PosixDateTime, Win32TimeFunctions) {
  // The start of 1970 in 100 ns ticks since 1601: 11644473600 seconds times 10000000.
  const long long kEpoch = 116444736000000000LL;
  // One second is rounded up to the even second 2, hence 20000000 ticks and not 10000000.
  EXPECT_EQ(TIMETtoINSTANT64(1), kEpoch + 20000000);
  EXPECT_EQ(TIMETtoINSTANT64(0), kEpoch);
  _FILETIME ft = QvMakeFileTime(kEpoch + 19999);
  // The result is cut to whole milliseconds: 19999 ticks become 10000.
  EXPECT_EQ(FILETIMEtoINSTANT64(&ft), kEpoch + 10000);
  unsigned short d = 0, tm = 0;
  _FILETIME before = QvTimeStamp(1979, 12, 31, 23, 59, 58, 0);
  EXPECT_FALSE(FileTimeToDosDateTime(&before, &d, &tm));
  _FILETIME start = QvTimeStamp(1980, 1, 1, 0, 0, 1, 0);
  EXPECT_TRUE(FileTimeToDosDateTime(&start, &d, &tm));
  EXPECT_EQ(d, 0x0021);
  EXPECT_EQ(tm, 0x0001);
  _FILETIME back;
  EXPECT_TRUE(DosDateTimeToFileTime(d, tm, &back));
  // The start was second 1, stored as field 1, which means second 2: the way through DOS time
  // moves an odd second forward.
  EXPECT_EQ(QvFileTimeValue(back), QvTimeStamp(1980, 1, 1, 0, 0, 2, 0).GetInstant());
  _SYSTEMTIME st{1970, 1, 6, 1, 0, 0, 0, 0};  // a wrong weekday is ignored
  EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
  EXPECT_EQ(QvFileTimeValue(ft), kEpoch);
  EXPECT_TRUE(FileTimeToSystemTime(&ft, &st));
  // The weekday is worked out from the date, so the 6 put into st above is replaced by 4, a
  // Thursday.
  EXPECT_EQ(st.wDayOfWeek, 4);
  EXPECT_TRUE(QvFileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(st.wYear, 1970);
  EXPECT_EQ(QvU16stringToWstring(u"AB"), L"AB");
  EXPECT_EQ(QvU16stringToWstring(std::u16string({0x41, 0xD83D, 0xDE00})), std::wstring({0x41, wchar_t(0x1F600)}));
  // Here a lone surrogate is kept as it stands, not replaced.
  EXPECT_EQ(QvU16stringToWstring(std::u16string({0xDC00})), std::wstring(1, wchar_t(0xDC00)));
  wchar_t w;
  // The first unit is no high surrogate, so the second is left alone and the result is 1.
  EXPECT_EQ(QvUtf16charToWchar(0x41, 0x42, w), 1);
  EXPECT_EQ(w, 0x41);
  GetSystemTimeAsFileTime(&ft);
  EXPECT_GT(QvFileTimeValue(ft), kEpoch);
}
