// DateTime through the Win32 time conversions, with repair to the current local time.
#include "QvLib/DateTime.h"

#include <cstring>
#include <ctime>

#include "QvLib/QvHooks.h"
#include "QvLib/QvPosixDateTime.h"

namespace QvLib {

namespace {

// Keeps a date and time as separate calendar fields with a set_ flag, and converts them to and
// from system, file, DOS, time_t and QvTimeStamp forms. Constructors that fill the fields end in
// Check, and the conversions out start from Repaired; both overwrite unusable fields with the
// current local time. Comparisons first reduce both sides to DOS resolution. The conversions to
// DOS and to 32-bit time throw DateOutOfBounds when the value does not fit.
constexpr wchar_t kUnit[] = L"src/QvLib/Src/datetime";

}  // namespace

void DateTime::FromSystemTime(const _SYSTEMTIME& st) {
  set_ = true;
  year_ = st.wYear;
  month_ = st.wMonth;
  day_ = st.wDay;
  hour_ = st.wHour;
  minute_ = st.wMinute;
  second_ = st.wSecond;
  ms_ = st.wMilliseconds;
}

// Repairs only an object that was given values which IsSet turns down. One that was never filled
// stays unset, so constructors can return early or fail a conversion without gaining a date.
void DateTime::Check() {
  if (set_ && !IsSet()) DateAssert(nullptr, 0);
}

void DateTime::DateAssert(const wchar_t*, int) const {
  _SYSTEMTIME now;
  QvGetLocalTime(&now);
  // Writes through const, so a const conversion or comparison can change the object for good;
  // later reads then see the same repaired moment. The assertion below fires only if the current
  // time is itself rejected, not for the bad date that led here.
  const_cast<DateTime*>(this)->FromSystemTime(now);
  if (!IsSet()) _qvlib_assert(kUnit, 636);
}

// Unlike Check, this also fills an object that was never set, so converting an unset DateTime
// yields the current time.
const DateTime& DateTime::Repaired() const {
  if (!IsSet()) DateAssert(nullptr, 0);
  return *this;
}

DateTime::DateTime(int y, int mo, int d, int h, int mi, int s, int ms)
    : set_(true), year_(y), month_(mo), day_(d), hour_(h), minute_(mi), second_(s), ms_(ms) {
  Check();
}

DateTime::DateTime(const _SYSTEMTIME& st) {
  FromSystemTime(st);
  Check();
}

DateTime::DateTime(const _FILETIME& ft) {
  _SYSTEMTIME st;
  // When the conversion fails, set_ stays false and Check has nothing to repair: the result is
  // unset, not the current time.
  if (QvFileTimeToSystemTime(&ft, &st)) FromSystemTime(st);
  Check();
}

DateTime::DateTime(long long file_time) : DateTime(QvMakeFileTime(file_time)) {}

DateTime::DateTime(unsigned short dos_date, unsigned short dos_time) {
  // An invalid DOS pair leaves the object unset.
  if (!DOSTIMESTAMP(dos_date, dos_time).IsValid()) return;
  _FILETIME ft;
  _SYSTEMTIME st;
  if (QvDosDateTimeToFileTime(dos_date, dos_time, &ft) && QvFileTimeToSystemTime(&ft, &st))
    FromSystemTime(st);
  Check();
}

DateTime::DateTime(const DOSTIMESTAMP& dos) : DateTime(dos.GetDate(), dos.GetTime()) {}

DateTime::DateTime(const int& time32) {
  // Rounds an odd second up to the next even one: 7 becomes 8, while 8 gives 9 & ~1, which is 8
  // again. The sum is done in long long so that the largest int does not overflow.
  time_t t = static_cast<time_t>((static_cast<long long>(time32) + 1) & ~1LL);
  tm local{};
  // Negative input, or a time localtime_r cannot convert, leaves the object unset.
  if (time32 < 0 || !localtime_r(&t, &local)) return;
  set_ = true;
  year_ = local.tm_year + 1900;
  month_ = local.tm_mon + 1;
  day_ = local.tm_mday;
  hour_ = local.tm_hour;
  minute_ = local.tm_min;
  // tm_sec may be 60 for a leap second, so it is held to 59.
  second_ = std::min(local.tm_sec, 59);
  ms_ = 0;
  Check();
}

DateTime::DateTime(const QvTimeStamp& ts) {
  if (!ts.IsSet()) return;
  *this = DateTime(ts.GetYear(), ts.GetMonth(), ts.GetDay(), ts.GetHour(), ts.GetMinute(), ts.GetSecond(),
                   ts.GetMillisecond());
}

// Goes through the constructor, so out-of-range values are repaired here as well.
void DateTime::Set(int y, int mo, int d, int h, int mi, int s, int ms) { *this = DateTime(y, mo, d, h, mi, s, ms); }

void DateTime::SetFromLocalTime() {
  _SYSTEMTIME st;
  QvGetLocalTime(&st);
  FromSystemTime(st);
  Check();
}

// Stores UTC fields, but nothing records the zone. The conversion to int, for one, reads whatever
// fields it finds as local time.
void DateTime::SetFromUniversalTime() {
  _SYSTEMTIME st;
  QvGetSystemTime(&st);
  FromSystemTime(st);
  Check();
}

void DateTime::Swap(DateTime& o) {
  std::swap(set_, o.set_);
  std::swap(year_, o.year_);
  std::swap(month_, o.month_);
  std::swap(day_, o.day_);
  std::swap(hour_, o.hour_);
  std::swap(minute_, o.minute_);
  std::swap(second_, o.second_);
  std::swap(ms_, o.ms_);
}

int DateTime::GetDayOfWeek() const {
  Repaired();
  return QvTimeStamp(year_, month_, day_, hour_, minute_, second_, ms_, kRoundNone).GetDayOfWeek();
}

DateTime::operator _SYSTEMTIME() const {
  Repaired();
  _SYSTEMTIME st;
  st.wYear = static_cast<uint16_t>(year_);
  st.wMonth = static_cast<uint16_t>(month_);
  // No field holds the weekday, so it is worked out from the date.
  st.wDayOfWeek = static_cast<uint16_t>(GetDayOfWeek());
  st.wDay = static_cast<uint16_t>(day_);
  st.wHour = static_cast<uint16_t>(hour_);
  st.wMinute = static_cast<uint16_t>(minute_);
  st.wSecond = static_cast<uint16_t>(second_);
  st.wMilliseconds = static_cast<uint16_t>(ms_);
  return st;
}

DateTime::operator _FILETIME() const {
  // This step already repairs the fields. ft starts at zero so that it holds a defined value if
  // the conversion fails and the failure hook returns.
  _SYSTEMTIME st = *this;
  _FILETIME ft{0, 0};
  if (!QvSystemTimeToFileTime(&st, &ft)) _qvlib_interpret_api_failure(kUnit, 537);
  return ft;
}

long long DateTime::GetInstant() const { return QvFileTimeValue(static_cast<_FILETIME>(*this)); }

DateTime::operator QvTimeStamp() const {
  Repaired();
  // A QvTimeStamp constructor that throws becomes an assertion and a default stamp, so the
  // exception does not reach the caller.
  try {
    return QvTimeStamp(year_, month_, day_, hour_, minute_, second_, ms_, kRoundNone);
  } catch (...) {
    _qvlib_assert(kUnit, 524);
    return QvTimeStamp();
  }
}

DateTime::operator DOSTIMESTAMP() const {
  _SYSTEMTIME st = *this;
  _FILETIME ft{0, 0};
  if (!QvSystemTimeToFileTime(&st, &ft)) _qvlib_interpret_api_failure(kUnit, 550);
  unsigned short d = 0, t = 0;
  bool ok = false;
  // A thrown QvTimeStampError and a plain false both end as DateOutOfBounds, the one type
  // EliminateExtraResolution catches.
  try {
    ok = QvFileTimeToDosDateTime(&ft, &d, &t);
  } catch (const QvTimeStampError&) {
    ok = false;
  }
  if (!ok) throw DateOutOfBounds();
  return DOSTIMESTAMP(d, t);
}

DateTime::operator int() const {
  Repaired();
  tm t{};
  t.tm_year = year_ - 1900;
  t.tm_mon = month_ - 1;
  t.tm_mday = day_;
  t.tm_hour = hour_;
  t.tm_min = minute_;
  t.tm_sec = second_;
  // -1 lets mktime decide whether daylight saving applies on that date.
  t.tm_isdst = -1;
  time_t v = mktime(&t);
  // mktime also uses -1 for failure, so the second just before the 1970 epoch is refused too.
  // Upwards the limit is 0x7FFFFFFF, 03:14:07 UTC on 19 January 2038.
  if (v == -1 || v > 0x7FFFFFFF || v < -0x7FFFFFFFLL - 1) throw DateOutOfBounds();
  return static_cast<int>(v);
}

void DateTime::FormatDate(QvString& out, unsigned int flags) const {
  // The seconds are rounded to DOS resolution before formatting, so the text can differ from the
  // stored second_.
  QvTimeStamp(static_cast<_SYSTEMTIME>(*this), kRoundToDosSeconds).FormatDate(out, flags);
}
void DateTime::FormatTime(QvString& out, unsigned int flags) const {
  QvTimeStamp(static_cast<_SYSTEMTIME>(*this), kRoundToDosSeconds).FormatTime(out, flags);
}
void DateTime::FormatDateTime(QvString& out, unsigned long blanks, unsigned int df, unsigned int tf) const {
  QvString date, time;
  FormatDate(date, df);
  FormatTime(time, tf);
  out = date;
  for (unsigned long i = 0; i < blanks; ++i) out += L' ';
  out += time;
}

namespace {

// All or nothing: returns null and leaves buf untouched unless the UTF-8 text and its terminator
// fit. Ten bytes of text need a size of at least 11.
char* CopyOut(const QvString& text, char* buf, unsigned long size) {
  if (!buf) return nullptr;
  std::string s = QvToUtf8(std::wstring(text.Ucode() ? text.Ucode() : L"", text.Length()));
  if (s.size() + 1 > size) return nullptr;
  std::memcpy(buf, s.c_str(), s.size() + 1);
  return buf;
}

}  // namespace

char* DateTime::FormatDate2(char* buf, unsigned long size, unsigned int flags) const {
  QvString s;
  FormatDate(s, flags);
  return CopyOut(s, buf, size);
}
char* DateTime::FormatTime2(char* buf, unsigned long size, unsigned int flags) const {
  QvString s;
  FormatTime(s, flags);
  return CopyOut(s, buf, size);
}
char* DateTime::FormatDateTime2(char* buf, unsigned long size, unsigned long blanks, unsigned int df,
                                unsigned int tf) const {
  // A size under 200 is reported, but if the hook returns the work goes on and the text is cut to
  // fit.
  if (size < 200) _qvlib_assert(kUnit, 737);
  if (!buf || size == 0) return buf;
  QvString s;
  FormatDateTime(s, blanks, df, tf);
  // Truncation is accepted here, at a character boundary.
  std::string text = QvToUtf8(std::wstring(s.Ucode() ? s.Ucode() : L"", s.Length()));
  // Leaves room for the terminator, then steps back while the first byte cut off is a UTF-8
  // continuation byte. With size 6 and a two-byte character at offsets 4 and 5, n starts at 5,
  // text[5] is a continuation byte, and n drops to 4.
  size_t n = std::min<size_t>(text.size(), size - 1);
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  return buf;
}

// A round trip through the DOS form discards what that form cannot hold. A date outside its range
// comes back at full resolution instead of throwing.
DateTime DateTime::EliminateExtraResolution() const {
  try {
    return DateTime(static_cast<DOSTIMESTAMP>(*this));
  } catch (const DateOutOfBounds&) {
    Repaired();
    return *this;
  }
}

// Times that reduce to the same two-second DOS step are equal, and then neither is less or
// greater. An unset operand is compared as the current time.
bool operator==(const DateTime& a, const DateTime& b) {
  return a.EliminateExtraResolution().GetInstant() == b.EliminateExtraResolution().GetInstant();
}
bool operator<(const DateTime& a, const DateTime& b) {
  return a.EliminateExtraResolution().GetInstant() < b.EliminateExtraResolution().GetInstant();
}
bool operator>(const DateTime& a, const DateTime& b) {
  return a.EliminateExtraResolution().GetInstant() > b.EliminateExtraResolution().GetInstant();
}

}  // namespace QvLib
