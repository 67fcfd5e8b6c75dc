// DateTime: the older calendar value of the file-information record, the directory search and the LHA
// engine. It holds the fields of a time stamp but never reports a bad value: a value read while unset,
// or set with invalid fields, silently becomes the current local time. Only the DOS and time_t
// conversions raise (DateOutOfBounds). Values in the DOS range compare at the DOS two-second
// resolution, others by their FILETIME instants.
#pragma once

#include "QvLib/QvString.h"
#include "QvLib/QvTimeStamp.h"
#include "QvLib/QvWinTime.h"

namespace QvLib {

struct DateTimeError {};
struct DateOutOfBounds : DateTimeError {};

class DateTime {
 public:
  DateTime() = default;
  DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond);
  explicit DateTime(const _SYSTEMTIME& st);
  explicit DateTime(const _FILETIME& ft);
  explicit DateTime(long long file_time);
  DateTime(unsigned short dos_date, unsigned short dos_time);
  explicit DateTime(const DOSTIMESTAMP& dos);
  explicit DateTime(const int& time32);  // a 32-bit time_t, odd seconds rounded up, local time
  explicit DateTime(const QvTimeStamp& ts);

  DateTime& operator=(const _SYSTEMTIME& st) { return *this = DateTime(st); }
  DateTime& operator=(const _FILETIME& ft) { return *this = DateTime(ft); }
  DateTime& operator=(const DOSTIMESTAMP& dos) { return *this = DateTime(dos); }
  DateTime& operator=(const int& time32) { return *this = DateTime(time32); }
  DateTime& operator=(const QvTimeStamp& ts) { return *this = DateTime(ts); }

  void Set(int year, int month, int day, int hour, int minute, int second, int millisecond);
  void Set(long long file_time) { *this = DateTime(file_time); }
  void Set(unsigned short dos_date, unsigned short dos_time) { *this = DateTime(dos_date, dos_time); }
  void SetFromLocalTime();
  void SetFromUniversalTime();
  void Unset() { set_ = false; }
  void Swap(DateTime& other);

  bool IsSet() const { return set_ && IsValidDate(year_, month_, day_, hour_, minute_, second_, ms_); }
  bool IsValid() const { return !set_ || IsSet(); }
  static bool IsValidDate(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    return QvTimeStamp::IsValidDate(year, month, day, hour, minute, second, millisecond);
  }
  static bool IsLeapYear(int year) { return QvTimeStamp::IsLeapYear(year); }

  // These repair first: an unset or invalid value becomes the current local time.
  int GetYear() const { return Repaired().year_; }
  int GetMonth() const { return Repaired().month_; }
  int GetDay() const { return Repaired().day_; }
  int GetHour() const { return Repaired().hour_; }
  int GetMinute() const { return Repaired().minute_; }
  int GetSecond() const { return Repaired().second_; }
  int GetMillisecond() const { return Repaired().ms_; }
  bool IsLeapYear() const { return IsLeapYear(GetYear()); }
  int GetDayOfWeek() const;  // 0 Sunday

  operator _SYSTEMTIME() const;  // NOLINT
  operator _FILETIME() const;    // NOLINT
  long long GetInstant() const;
  operator QvTimeStamp() const;   // NOLINT
  operator DOSTIMESTAMP() const;  // NOLINT: raises DateOutOfBounds outside 1980..2107
  operator int() const;           // NOLINT: local time_t; raises DateOutOfBounds

  void FormatDate(QvString& out, unsigned int flags) const;
  void FormatTime(QvString& out, unsigned int flags) const;
  void FormatDateTime(QvString& out, unsigned long blanks, unsigned int date_flags,
                      unsigned int time_flags) const;
  // Narrow copies into a buffer of at least 100 bytes; null (nothing written) when the text does not fit.
  char* FormatDate2(char* buf, unsigned long size, unsigned int flags) const;
  char* FormatTime2(char* buf, unsigned long size, unsigned int flags) const;
  char* FormatDateTime2(char* buf, unsigned long size, unsigned long blanks, unsigned int date_flags,
                        unsigned int time_flags) const;

  // The value reduced to its DOS slot, or unchanged outside the DOS range.
  DateTime EliminateExtraResolution() const;
  void DateAssert(const wchar_t*, int) const;

 private:
  const DateTime& Repaired() const;
  void Check();
  void FromSystemTime(const _SYSTEMTIME& st);

  // The repair changes a value read through const operations, as the engine expects.
  mutable bool set_ = false;
  mutable int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0, ms_ = 0;
};

bool operator==(const DateTime& a, const DateTime& b);
bool operator<(const DateTime& a, const DateTime& b);
bool operator>(const DateTime& a, const DateTime& b);
inline bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
inline bool operator>=(const DateTime& a, const DateTime& b) { return !(a < b); }
inline bool operator<=(const DateTime& a, const DateTime& b) { return !(a > b); }

}  // namespace QvLib
