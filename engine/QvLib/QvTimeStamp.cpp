// Time stamps: validation, the Gregorian day count, FILETIME/time_t/DOS conversions, zone shifts and
// formatting. All instants are 64-bit (microseconds since 1601 or seconds since 1970), so no date in
// the accepted ranges overflows; the zone computation uses only the re-entrant C-library calls.
#include "QvLib/QvTimeStamp.h"

#include <cwchar>
#include <utility>

#include "QvLib/QvHooks.h"
#include "QvLib/QvLocalZone.h"
#include "QvLib/QvLocale.h"

namespace QvLib {
namespace {

constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvTStamp";
constexpr long long kUsPerDay = 86400LL * 1000000;
constexpr long long kTicksPerDay = 864000000000LL;
// FILETIME ticks (100 ns) from 1601-01-01 to 1970-01-01. Divided by 10000000 this is 11644473600
// seconds, or 134774 days, the gap that separates a time_t from the stamps' own epoch.
constexpr long long kUnixEpochTicks = 116444736000000000LL;

// Rounds towards minus infinity, where plain C++ division truncates towards zero. Instants before
// 1601 need this: -1 microsecond must fall on day -1, leaving a positive remainder of 86399999999
// as its time of day.
long long FloorDiv(long long a, long long b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

const long long kDays1601 = QvDaysFromCivil(1601, 1, 1);

void YearRange(int year, int low, int high) {
  if (year < low || year > high) throw TimeStampOutOfBounds();
}

}  // namespace

// Counts years from 1 March, so the leap day comes last and month lengths follow the formula (153
// * mp + 2) / 5. A 400-year era has 146097 days, and 719468 is the day number of 1970-01-01 from
// 0000-03-01. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 +
// 135080 - 719468 gives 0. The date is not validated here.
long long QvDaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  // Subtracting 399 first makes the truncating division round down for negative years, so yoe
  // stays in 0..399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void QvCivilFromDays(long long z, int& year, int& month, int& day) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Leap days are taken out before dividing by 365, otherwise the end of an era would land in the
  // wrong year. For its last day, 146096, the numerator is 146096 - 100 + 4 - 1 = 145999, which
  // gives year 399; 146096 / 365 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next civil year.
  year = static_cast<int>(y + (month <= 2));
}

// ---- DOS ----

bool DOSTIMESTAMP::IsValid() const {
  // The date word holds 7 bits of years since 1980, 4 of month and 5 of day; the time word holds 5
  // bits of hour, 6 of minute and 5 of two-second units. A zero date has month 0 and is refused,
  // as are second fields 30 and 31, which would mean 60 and 62.
  unsigned d = GetDate(), t = GetTime();
  return QvTimeStamp::IsValidDate(int(d >> 9) + 1980, int((d >> 5) & 15), int(d & 31), int(t >> 11),
                                  int((t >> 5) & 63), int(t & 31) * 2, 0);
}

// ---- construction ----

bool QvTimeStamp::IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool QvTimeStamp::IsLeapYear() const { return IsLeapYear(Checked().year_); }

bool QvTimeStamp::IsValidDate(int y, int mo, int d, int h, int mi, int s, int ms) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be checked before it indexes kDays below.
  if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1) return false;
  int len = kDays[mo - 1] + (mo == 2 && IsLeapYear(y) ? 1 : 0);
  return d <= len && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60 && ms >= 0 && ms < 1000;
}

// The fields are stored exactly as given, odd seconds and milliseconds included; mode is recorded
// but rounds nothing here.
QvTimeStamp::QvTimeStamp(int y, int mo, int d, int h, int mi, int s, int ms, RoundMode mode)
    : set_(true), year_(y), month_(mo), day_(d), hour_(h), minute_(mi), second_(s), millisecond_(ms), round_(mode) {
  if (!IsValidDate()) throw TimeStampNotValid();
}

QvTimeStamp::QvTimeStamp(const _SYSTEMTIME& st, RoundMode mode)
    : QvTimeStamp(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds, mode) {}

// Inverse of GetMicroseconds, with anything finer than a millisecond dropped. The floored day
// count keeps rest within one day even for negative input, so -1000 becomes 1600-12-31
// 23:59:59.999.
QvTimeStamp QvTimeStamp::FromMicroseconds(long long us, RoundMode mode) {
  long long days = FloorDiv(us, kUsPerDay);
  long long rest = us - days * kUsPerDay;
  QvTimeStamp t;
  QvCivilFromDays(days + kDays1601, t.year_, t.month_, t.day_);
  if (t.year_ < 1 || t.year_ > 9999) throw TimeStampOutOfBounds();
  long long secs = rest / 1000000;
  t.hour_ = int(secs / 3600);
  t.minute_ = int(secs / 60 % 60);
  t.second_ = int(secs % 60);
  t.millisecond_ = int(rest % 1000000 / 1000);
  t.set_ = true;
  t.round_ = mode;
  return t;
}

QvTimeStamp::QvTimeStamp(const _FILETIME& ft, RoundMode mode) {
  // Held as unsigned, a value with the top bit set becomes a huge day number and fails the range
  // test below instead of passing as a date before 1601.
  uint64_t f = static_cast<uint64_t>(QvFileTimeValue(ft));
  // Beyond 9999-12-31 the calendar has no date.
  if (f / uint64_t(kTicksPerDay) > uint64_t(QvDaysFromCivil(9999, 12, 31) - kDays1601)) throw TimeStampOutOfBounds();
  *this = FromMicroseconds(static_cast<long long>(f / 10), mode);
  // Assignment keeps the target's own round mode, so the requested one has to be stored
  // separately.
  round_ = mode;
}

QvTimeStamp::QvTimeStamp(const DOSTIMESTAMP& dos, RoundMode mode) : QvTimeStamp(dos.GetDate(), dos.GetTime(), mode) {}

QvTimeStamp::QvTimeStamp(unsigned short date, unsigned short time, RoundMode mode) {
  if (!DOSTIMESTAMP(date, time).IsValid()) throw TimeStampNotValid();
  *this = QvTimeStamp(int(date >> 9) + 1980, (date >> 5) & 15, date & 31, time >> 11, (time >> 5) & 63,
                      (time & 31) * 2, 0, mode);
}

QvTimeStamp::QvTimeStamp(const long& timeT, RoundMode mode) {
  long t = timeT;
  // The upper limit is 9999-12-31 23:59:58, one second short of the calendar's end, so rounding up
  // cannot reach year 10000.
  if (t < -(kUnixEpochTicks / 10000000) || t > 253402300798L) throw TimeStampOutOfBounds();
  // Moves an odd second up to the next even one and leaves even ones alone: 7 becomes 8, 8 stays
  // 8, and -3 becomes -2.
  if (mode == kRoundToDosSeconds) t = (t + 1) & ~1L;
  long long us = (static_cast<long long>(t) + (kUnixEpochTicks / 10000000)) * 1000000;
  *this = FromMicroseconds(us, mode);
  round_ = mode;
}

// Copies the date and the set flag but not the round mode, which stays with the target; the copy
// constructor and Swap do carry it. A source marked as set with invalid fields throws before any
// field changes, while an unset source is copied unchecked.
QvTimeStamp& QvTimeStamp::operator=(const QvTimeStamp& o) {
  if (this == &o) return *this;
  if (o.set_ && !o.IsValidDate()) throw TimeStampNotValid();
  RoundMode keep = round_;
  set_ = o.set_;
  year_ = o.year_;
  month_ = o.month_;
  day_ = o.day_;
  hour_ = o.hour_;
  minute_ = o.minute_;
  second_ = o.second_;
  millisecond_ = o.millisecond_;
  round_ = keep;
  return *this;
}

namespace {
template <class T>
QvTimeStamp& AssignBuilt(QvTimeStamp& target, const T& source) {
  // Building the temporary first means a throwing conversion leaves the target untouched. The swap
  // also hands over the mode, so these assignments reset it to kRoundToDosSeconds.
  QvTimeStamp t(source, kRoundToDosSeconds);
  target.Swap(t);
  return target;
}
}  // namespace

QvTimeStamp& QvTimeStamp::operator=(const _SYSTEMTIME& st) { return AssignBuilt(*this, st); }
QvTimeStamp& QvTimeStamp::operator=(const _FILETIME& ft) { return AssignBuilt(*this, ft); }
QvTimeStamp& QvTimeStamp::operator=(const DOSTIMESTAMP& dos) { return AssignBuilt(*this, dos); }
QvTimeStamp& QvTimeStamp::operator=(const long& t) { return AssignBuilt(*this, t); }

void QvTimeStamp::Set(int y, int mo, int d, int h, int mi, int s, int ms) {
  QvTimeStamp t(y, mo, d, h, mi, s, ms, kRoundToDosSeconds);
  Swap(t);
}

// Takes raw FILETIME ticks, not a time_t; the argument's type alone separates this overload from
// the others.
void QvTimeStamp::Set(long long fileTime) {
  QvTimeStamp t(QvMakeFileTime(fileTime), kRoundToDosSeconds);
  Swap(t);
}

void QvTimeStamp::Set(unsigned short date, unsigned short time) {
  QvTimeStamp t(date, time, kRoundToDosSeconds);
  Swap(t);
}

namespace {
void Now(bool local, QvTimeStamp& out) {
  struct timespec ts;
  // Seconds and milliseconds come from one clock reading, so they cannot disagree across a second
  // boundary.
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  time_t secs = ts.tv_sec;
  if (local)
    localtime_r(&secs, &t);
  else
    gmtime_r(&secs, &t);
  out.Set(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, int(ts.tv_nsec / 1000000));
}
}  // namespace

void QvTimeStamp::SetFromLocalTime() { Now(true, *this); }
void QvTimeStamp::SetFromUniversalTime() { Now(false, *this); }

void QvTimeStamp::Swap(QvTimeStamp& o) {
  std::swap(set_, o.set_);
  std::swap(year_, o.year_);
  std::swap(month_, o.month_);
  std::swap(day_, o.day_);
  std::swap(hour_, o.hour_);
  std::swap(minute_, o.minute_);
  std::swap(second_, o.second_);
  std::swap(millisecond_, o.millisecond_);
  std::swap(round_, o.round_);
}

// Gate for the getters and conversions: the set flag alone is not enough, as IsSet also requires
// valid fields.
const QvTimeStamp& QvTimeStamp::Checked() const {
  if (!IsSet()) throw TimeStampNotSet();
  return *this;
}

// Sums day, month, year and century terms modulo 7, with January and February counted in the
// previous year. For 2024-03-01 the terms 1 + 2 + 24 + 6 + 5 + 100 make 138, and 138 % 7 is 5, a
// Friday.
int QvTimeStamp::GetDayOfWeek() const {
  Checked();
  int m = month_, y = year_;
  if (m == 1 || m == 2) --y;
  int mp = (m + 9) % 12;
  int c = y / 100, r = y % 100;
  return (day_ + (26 * mp + 25) / 10 + r + r / 4 + y / 400 + 5 * c - y / 4000) % 7;
}

// Tests just the year and does not ask whether the stamp is set, so the conversions call Checked
// first.
void QvTimeStamp::CheckBoundaries(QvTimeLimit limit) const {
  switch (limit) {
    case kTimeLimitPtime: YearRange(year_, 1400, 10000); break;
    case kTimeLimitTimeT: case kTimeLimitZone: YearRange(year_, 1601, 2147483647); break;
    case kTimeLimitDos: YearRange(year_, 1980, 2107); break;
    case kTimeLimitFileTime: case kTimeLimitSystemTime: YearRange(year_, 1601, 3000); break;
    case kTimeLimitCalendar: YearRange(year_, 1, 9999); break;
    default: _qvlib_assert(kUnit, 1489); break;
  }
}

// ---- conversions ----

long long QvTimeStamp::GetMicroseconds() const {
  Checked();
  CheckBoundaries(kTimeLimitPtime);
  long long days = QvDaysFromCivil(year_, unsigned(month_), unsigned(day_)) - kDays1601;
  // The LL constants force 64-bit arithmetic, since a day's microseconds do not fit in 32 bits.
  // The time of day is added to a possibly negative day count: 1600-12-31 23:59:59.999 gives
  // -86400000000 + 86399999000 = -1000.
  return days * kUsPerDay + ((hour_ * 60LL + minute_) * 60 + second_) * 1000000 + millisecond_ * 1000LL;
}

long long QvTimeStamp::GetInstant() const {
  Checked();
  // Narrower than the range GetMicroseconds accepts: years before 1601 or after 3000 throw here.
  CheckBoundaries(kTimeLimitFileTime);
  return GetMicroseconds() * 10;
}

QvTimeStamp::operator _FILETIME() const { return QvMakeFileTime(GetInstant()); }

QvTimeStamp::operator _SYSTEMTIME() const {
  Checked();
  CheckBoundaries(kTimeLimitSystemTime);
  _SYSTEMTIME st;
  st.wYear = uint16_t(year_);
  st.wMonth = uint16_t(month_);
  st.wDayOfWeek = uint16_t(GetDayOfWeek());
  st.wDay = uint16_t(day_);
  st.wHour = uint16_t(hour_);
  st.wMinute = uint16_t(minute_);
  st.wSecond = uint16_t(second_);
  st.wMilliseconds = uint16_t(millisecond_);
  return st;
}

// Applies no year limit of its own; operator long adds the one from 1601. A null out skips the
// broken-down form.
long QvTimeStamp::GetUnixTime(struct tm* out) const {
  Checked();
  long days = static_cast<long>(QvDaysFromCivil(year_, unsigned(month_), unsigned(day_)));
  long t = days * 86400 + (hour_ * 60L + minute_) * 60 + second_;
  if (out != nullptr) FillTm(*out);
  return t;
}

QvTimeStamp::operator long() const {
  Checked();
  CheckBoundaries(kTimeLimitTimeT);
  return GetUnixTime(nullptr);
}

void QvTimeStamp::FillTm(struct tm& t) const {
  t = {};
  t.tm_year = year_ - 1900;
  t.tm_mon = month_ - 1;
  t.tm_mday = day_;
  t.tm_hour = hour_;
  t.tm_min = minute_;
  t.tm_sec = second_;
  // Negative means that daylight saving is unknown, as a stamp carries no zone.
  t.tm_isdst = -1;
  long long days = QvDaysFromCivil(year_, unsigned(month_), unsigned(day_));
  // The remainder lies in -6..6, so adding 11 (4 for Thursday plus 7) keeps the sum positive: day
  // -1 gives 10 % 7 = 3, a Wednesday.
  t.tm_wday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  t.tm_yday = int(days - QvDaysFromCivil(year_, 1, 1));
}

QvTimeStamp::operator DOSTIMESTAMP() const {
  Checked();
  CheckBoundaries(kTimeLimitDos);
  // Adding a second here and dropping the low bit of the seconds below rounds odd seconds up: 7
  // becomes 8 and is stored as 4, while 8 becomes 9 and is also stored as 4. Going through
  // microseconds carries 23:59:59 into the next day.
  QvTimeStamp r = FromMicroseconds(GetMicroseconds() + 1000000);
  // The carry can push 2107-12-31 23:59:59 into 2108, which the seven-bit year cannot hold.
  if (r.year_ > 2107) throw TimeStampOutOfBounds();
  unsigned date = unsigned(r.year_ - 1980) << 9 | unsigned(r.month_) << 5 | unsigned(r.day_);
  unsigned time = unsigned(r.hour_) << 11 | unsigned(r.minute_) << 5 | unsigned(r.second_) >> 1;
  DOSTIMESTAMP dos(static_cast<unsigned short>(date), static_cast<unsigned short>(time));
  if (!dos.IsValid()) throw TimeStampOutOfBounds();
  return dos;
}

QvTimeStamp QvTimeStamp::EliminateExtraResolution() const {
  try {
    return QvTimeStamp(static_cast<DOSTIMESTAMP>(*this));
  } catch (const TimeStampOutOfBounds&) {
    // Without a DOS form the stamp keeps its full resolution. An unset stamp is not caught here
    // and still throws TimeStampNotSet.
    return *this;
  }
}

long QvUnixTimeInCalendar(long long seconds) {
  constexpr long long kFirst = -11644473600LL + 86400;  // 1601-01-02 00:00:00 UTC
  constexpr long long kLast = 253402300799LL - 86400;   // 9999-12-30 23:59:59 UTC
  // The upper clamp is an odd second, yet rounding it up still gives 9999-12-31 00:00:00, within
  // the constructor's limit.
  return static_cast<long>(seconds < kFirst ? kFirst : seconds > kLast ? kLast : seconds);
}

QvTimeStamp QvFileTimeToQvTimeStamp(const _FILETIME& ft) { return QvTimeStamp(ft, kRoundToDosSeconds); }

// Goes through GetMicroseconds rather than GetInstant, so years after 3000 are accepted here,
// unlike in operator _FILETIME.
_FILETIME QvTimeStampToFileTime(const QvTimeStamp& ts) { return QvMakeFileTime(ts.GetMicroseconds() * 10); }

// ---- zones ----

long long QvTimeStamp::LocalToUtcAdjustment() const {
  Checked();
  CheckBoundaries(kTimeLimitZone);
  // The zone's offset comes from the per-hour cache: mktime reads the zone file on every call.
  return QvLocalOffsetAt(static_cast<long>(*this)) * 1000000;
}

bool QvTimeStamp::ConvertToUtcTime() {
  long long shift = -LocalToUtcAdjustment();
  *this = FromMicroseconds(GetMicroseconds() + shift);
  // Set explicitly because the assignment above leaves round_ as it was.
  round_ = kRoundToDosSeconds;
  return true;
}

bool QvTimeStamp::ConvertToLocalTime() {
  // An unset stamp is reported by the return value here, whereas ConvertToUtcTime throws
  // TimeStampNotSet.
  if (!IsSet()) return false;
  long long shift = LocalToUtcAdjustment();
  QvTimeStamp t = FromMicroseconds(GetMicroseconds() + shift);
  Swap(t);
  round_ = kRoundToDosSeconds;
  return true;
}

// ---- formatting ----

namespace {
void Strftime(QvString& out, const wchar_t* format, const struct tm& t, locale_t locale, int line) {
  wchar_t buf[101];
  size_t n = locale ? wcsftime_l(buf, 101, format, &t, locale) : wcsftime(buf, 101, format, &t);
  // A zero return means the text did not fit in the 101 characters, terminator included, or came
  // out empty. The buffer's contents are then unspecified, so it is emptied before being copied;
  // an empty format is not treated as a failure.
  if (n == 0 && format[0] != 0) {
    _qvlib_assert(kUnit, line);
    buf[0] = 0;
  }
  out = buf;
}
}  // namespace

void QvTimeStamp::FormatDate(QvString& out, unsigned int flags) const {
  Checked();
  struct tm t;
  FillTm(t);
  // %e pads a one-digit day with a space, so the long date can read "March  1, 2024".
  Strftime(out, flags == 2 ? L"%B %e, %Y" : L"%x", t, nullptr, 1106);
}

void QvTimeStamp::FormatTime(QvString& out, unsigned int flags) const {
  Checked();
  struct tm t;
  FillTm(t);
  // %R is hours and minutes, %X the locale's usual time, and %r the 12-hour time with seconds.
  Strftime(out, flags == 2 ? L"%R" : flags == 8 ? L"%X" : L"%r", t, nullptr, 1131);
}

void QvTimeStamp::FormatTimeStamp(QvString& out, unsigned long blanks, unsigned int dateFlags,
                                  unsigned int timeFlags) const {
  // Both parts are built in locals, so if the stamp is unset the exception leaves out unchanged.
  QvString date, time;
  FormatDate(date, dateFlags);
  FormatTime(time, timeFlags);
  out = date + QvString(L' ', blanks) + time;
}

void QvTimeStamp::FormatDate(const QvLocale& locale, QvString& out, unsigned int flags) const {
  Checked();
  struct tm t;
  FillTm(t);
  locale_t l = locale.GetCrtLocale();
  // glibc has no "%#x": the long date stands in for it.
  Strftime(out, flags == 2 ? L"%B %e, %Y" : L"%x", t, l ? l : nullptr, 1152);
}

// The flags are ignored, so the text is the locale's %X form whatever the caller passes.
void QvTimeStamp::FormatTime(const QvLocale& locale, QvString& out, unsigned int) const {
  Checked();
  struct tm t;
  FillTm(t);
  locale_t l = locale.GetCrtLocale();
  Strftime(out, L"%X", t, l ? l : nullptr, 1177);
}

void QvTimeStamp::FormatTimeStamp(const QvLocale& locale, QvString& out, unsigned long blanks, unsigned int dateFlags,
                                  unsigned int) const {
  QvString date, time;
  FormatDate(locale, date, dateFlags);
  FormatTime(locale, time, 0);
  out = date + QvString(L' ', blanks) + time;
}

// ---- comparison ----

namespace {
// Reduces both operands to the DOS slot where they have one: 10:00:07 and 10:00:08.500 on the same
// day in 2020 both become 10:00:08 and compare equal, but in 1970 they differ. GetInstant's limits
// apply, so comparing years outside 1601 to 3000 throws, as does comparing unset stamps, even with
// ==.
long long Comparable(const QvTimeStamp& t) {
  if (!t.IsSet()) throw TimeStampNotSet();
  return t.EliminateExtraResolution().GetInstant();
}
}  // namespace

bool operator==(const QvTimeStamp& a, const QvTimeStamp& b) { return Comparable(a) == Comparable(b); }
bool operator<(const QvTimeStamp& a, const QvTimeStamp& b) { return Comparable(a) < Comparable(b); }
bool operator>(const QvTimeStamp& a, const QvTimeStamp& b) { return Comparable(a) > Comparable(b); }

}  // namespace QvLib
