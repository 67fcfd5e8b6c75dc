// QvTimeStamp: the engine's calendar date and time (year to millisecond) with an unset state, and
// DOSTIMESTAMP, the packed MS-DOS date and time of Zip and LHA headers.
//
// A stamp carries no zone; by convention it holds local time. Date arithmetic uses a proleptic
// Gregorian day count (years 1 to 9999), instants are microseconds since 1601-01-01, and time_t is
// 64-bit, so dates after 2038 convert like any other. Bad values raise the empty exception classes
// below; every conversion checks its own year range. The DOS form rounds odd seconds up (its
// resolution is two seconds) and exists for 1980-01-01 00:00:00 to 2107-12-31 23:59:58; comparisons
// of two stamps inside that range are made at that resolution.
#pragma once

#include <ctime>

#include "QvLib/QvString.h"
#include "QvLib/QvWinTime.h"

namespace QvLib {

class QvLocale;

struct QvTimeStampError {};
struct TimeStampNotSet : QvTimeStampError {};
struct TimeStampNotValid : QvTimeStampError {};
struct TimeStampOutOfBounds : QvTimeStampError {};

// 0 rounds an odd time_t second up to the next even one (the DOS resolution); 1 keeps it.
enum RoundMode : int { kRoundToDosSeconds = 0, kRoundNone = 1 };

// Year ranges for CheckBoundaries: 0 1400..10000, 1 and 2 from 1601, 3 1980..2107, 4 and 5 1601..3000,
// 6 1..9999.
enum QvTimeLimit : int {
  kTimeLimitPtime = 0, kTimeLimitTimeT = 1, kTimeLimitZone = 2, kTimeLimitDos = 3, kTimeLimitFileTime = 4,
  kTimeLimitSystemTime = 5, kTimeLimitCalendar = 6,
};

class DOSTIMESTAMP {
 public:
  DOSTIMESTAMP() = default;
  explicit DOSTIMESTAMP(unsigned long value) : value_(value) {}
  DOSTIMESTAMP(unsigned short date, unsigned short time) : value_((static_cast<unsigned long>(date) << 16) | time) {}
  operator unsigned long() const { return value_; }  // NOLINT: the packed form Zip stores
  unsigned short GetDate() const { return static_cast<unsigned short>(value_ >> 16); }
  unsigned short GetTime() const { return static_cast<unsigned short>(value_ & 0xFFFF); }
  bool IsValid() const;

 private:
  unsigned long value_ = 0;
};

class QvTimeStamp {
 public:
  QvTimeStamp() = default;
  QvTimeStamp(const QvTimeStamp&) = default;
  QvTimeStamp(int year, int month, int day, int hour, int minute, int second, int millisecond,
              RoundMode mode = kRoundToDosSeconds);
  explicit QvTimeStamp(const _SYSTEMTIME& st, RoundMode mode = kRoundToDosSeconds);
  explicit QvTimeStamp(const _FILETIME& ft, RoundMode mode = kRoundToDosSeconds);
  explicit QvTimeStamp(const DOSTIMESTAMP& dos, RoundMode mode = kRoundToDosSeconds);
  QvTimeStamp(unsigned short dosDate, unsigned short dosTime, RoundMode mode = kRoundToDosSeconds);
  explicit QvTimeStamp(const long& timeT, RoundMode mode = kRoundToDosSeconds);

  QvTimeStamp& operator=(const QvTimeStamp& other);
  QvTimeStamp& operator=(const _SYSTEMTIME& st);
  QvTimeStamp& operator=(const _FILETIME& ft);
  QvTimeStamp& operator=(const DOSTIMESTAMP& dos);
  QvTimeStamp& operator=(const long& timeT);
  void Set(int year, int month, int day, int hour, int minute, int second, int millisecond);
  void Set(long long fileTime);
  void Set(unsigned short dosDate, unsigned short dosTime);
  void SetFromLocalTime();
  void SetFromUniversalTime();
  void Unset() { set_ = false; }
  void Swap(QvTimeStamp& other);

  bool IsSet() const { return set_ && IsValidDate(); }
  bool IsValid() const { return !set_ || IsValidDate(); }
  bool IsValidDate() const { return IsValidDate(year_, month_, day_, hour_, minute_, second_, millisecond_); }
  static bool IsValidDate(int year, int month, int day, int hour, int minute, int second, int millisecond);
  bool IsLeapYear() const;
  static bool IsLeapYear(int year);
  RoundMode GetRoundMode() const { return round_; }

  int GetYear() const { return Checked().year_; }
  int GetMonth() const { return Checked().month_; }
  int GetDay() const { return Checked().day_; }
  int GetHour() const { return Checked().hour_; }
  int GetMinute() const { return Checked().minute_; }
  int GetSecond() const { return Checked().second_; }
  int GetMillisecond() const { return Checked().millisecond_; }
  int GetDayOfWeek() const;  // 0 Sunday .. 6 Saturday

  void CheckBoundaries(QvTimeLimit limit) const;

  // FILETIME ticks (years 1601 to 3000).
  operator _FILETIME() const;  // NOLINT
  long long GetInstant() const;
  operator _SYSTEMTIME() const;  // NOLINT
  // time_t with the fields read as UTC (years from 1601); milliseconds dropped.
  operator long() const;  // NOLINT
  long GetUnixTime(struct tm* out) const;
  operator DOSTIMESTAMP() const;  // NOLINT
  // Microseconds since 1601-01-01 00:00 (years 1400 to 10000; before 1601 the value is negative).
  long long GetMicroseconds() const;
  static QvTimeStamp FromMicroseconds(long long us, RoundMode mode = kRoundToDosSeconds);

  bool ConvertToUtcTime();
  bool ConvertToLocalTime();
  bool ConvertToLocalTimeEx() { return ConvertToLocalTime(); }
  long long LocalToUtcAdjustment() const;  // local minus UTC, microseconds
  long long UtcToLocalAdjustment() const { return -LocalToUtcAdjustment(); }

  // Flags: date 2 is the long date; time 2 has no seconds, 8 is the 24-hour form.
  void FormatDate(QvString& out, unsigned int flags) const;
  void FormatTime(QvString& out, unsigned int flags) const;
  void FormatTimeStamp(QvString& out, unsigned long blanks, unsigned int dateFlags, unsigned int timeFlags) const;
  void FormatDate(const QvLocale& locale, QvString& out, unsigned int flags) const;
  void FormatTime(const QvLocale& locale, QvString& out, unsigned int flags) const;
  void FormatTimeStamp(const QvLocale& locale, QvString& out, unsigned long blanks, unsigned int dateFlags,
                       unsigned int timeFlags) const;

  // The stamp reduced to its DOS slot when it has a DOS form (for comparisons).
  QvTimeStamp EliminateExtraResolution() const;

 private:
  const QvTimeStamp& Checked() const;
  void FillTm(struct tm& t) const;

  bool set_ = false;
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
  RoundMode round_ = kRoundToDosSeconds;
};

bool operator==(const QvTimeStamp& a, const QvTimeStamp& b);
bool operator<(const QvTimeStamp& a, const QvTimeStamp& b);
bool operator>(const QvTimeStamp& a, const QvTimeStamp& b);
inline bool operator!=(const QvTimeStamp& a, const QvTimeStamp& b) { return !(a == b); }
inline bool operator>=(const QvTimeStamp& a, const QvTimeStamp& b) { return !(a < b); }
inline bool operator<=(const QvTimeStamp& a, const QvTimeStamp& b) { return !(a > b); }

QvTimeStamp QvFileTimeToQvTimeStamp(const _FILETIME& ft);
_FILETIME QvTimeStampToFileTime(const QvTimeStamp& ts);

// A Unix time (a file system may hold any 64-bit one) held a day inside the stamps' calendar (1601 to
// 9999), so that a stamp can always be made of it and shifted by a zone's offset.
long QvUnixTimeInCalendar(long long seconds);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long QvDaysFromCivil(long long year, unsigned month, unsigned day);
void QvCivilFromDays(long long days, int& year, int& month, int& day);

}  // namespace QvLib
