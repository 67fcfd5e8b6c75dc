// Win32 time functions over QvTimeStamp.
#include "QvLib/QvPosixDateTime.h"

#include "QvLib/QvHooks.h"
#include "QvLib/QvTimeStamp.h"

using QvLib::QvTimeStamp;

namespace {
constexpr const wchar_t* kUnit = L"src/QvLib/Src/POSIX/PosixDateTime";
}  // namespace

_FILETIME INSTANT64toFILETIME(long long instant) { return QvLib::QvMakeFileTime(instant); }

// The pointer form asserts on null and writes nothing; otherwise it gives the same value as the
// form above.
void INSTANT64toFILETIME(long long instant, _FILETIME* out) {
  if (out == nullptr) {
    _qvlib_assert(kUnit, 83);
    return;
  }
  *out = QvLib::QvMakeFileTime(instant);
}

// Goes through QvTimeStamp with DOS rounding, so an odd second does not come back unchanged.
long long TIMETtoINSTANT64(long t) { return QvTimeStamp(t, QvLib::kRoundToDosSeconds).GetInstant(); }

long INSTANT64toTIMET(long long instant) {
  return static_cast<long>(QvTimeStamp(QvLib::QvMakeFileTime(instant), QvLib::kRoundToDosSeconds));
}

// ft is dereferenced without a test, so callers must check it first.
long long FILETIMEtoINSTANT64(const _FILETIME* ft) { return QvTimeStamp(*ft).GetInstant(); }

void TMtoSYSTEMTIME(const struct tm* in, _SYSTEMTIME* out) {
  // struct tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1. wMilliseconds
  // is not written, because struct tm has no such field; the caller sets it.
  out->wYear = uint16_t(in->tm_year + 1900);
  out->wMonth = uint16_t(in->tm_mon + 1);
  out->wDayOfWeek = uint16_t(in->tm_wday);
  out->wDay = uint16_t(in->tm_mday);
  out->wHour = uint16_t(in->tm_hour);
  out->wMinute = uint16_t(in->tm_min);
  out->wSecond = uint16_t(in->tm_sec);
}

void SYSTEMTIMEtoTM(const _SYSTEMTIME* in, struct tm* out) {
  if (in == nullptr || out == nullptr) {
    // The number passed tells which argument was null; when both are, in is reported.
    _qvlib_assert(kUnit, in == nullptr ? 91 : 92);
    return;
  }
  // Seven fields are set. tm_yday and tm_isdst keep what the caller had there, so a caller that
  // needs them defined must zero the struct first.
  out->tm_year = in->wYear - 1900;
  out->tm_mon = in->wMonth - 1;
  out->tm_wday = in->wDayOfWeek;
  out->tm_mday = in->wDay;
  out->tm_hour = in->wHour;
  out->tm_min = in->wMinute;
  out->tm_sec = in->wSecond;
}

bool FILETIMEtoTM(const _FILETIME* ft, struct tm* out) {
  if (ft == nullptr || out == nullptr) return false;
  QvTimeStamp t(*ft);
  // An unset time has no calendar form; out is left unchanged.
  if (!t.IsSet()) return false;
  _SYSTEMTIME st = t;
  SYSTEMTIMEtoTM(&st, out);
  return true;
}

bool FileTimeToSystemTime(const _FILETIME* ft, _SYSTEMTIME* st) {
  if (ft == nullptr || st == nullptr) return false;
  QvTimeStamp t(*ft);
  if (!t.IsSet()) return false;
  *st = t;
  return true;
}

bool SystemTimeToFileTime(const _SYSTEMTIME* st, _FILETIME* ft) {
  if (st == nullptr || ft == nullptr) return false;
  *ft = QvTimeStamp(*st);
  return true;
}

void GetSystemTimeAsFileTime(_FILETIME* ft) {
  QvTimeStamp t;
  t.SetFromUniversalTime();
  *ft = t;
}

void GetLocalTime(_SYSTEMTIME* st) {
  QvTimeStamp t;
  t.SetFromLocalTime();
  *st = t;
}

void GetSystemTime(_SYSTEMTIME* st) {
  QvTimeStamp t;
  t.SetFromUniversalTime();
  *st = t;
}

bool FileTimeToLocalFileTime(const _FILETIME* in, _FILETIME* out) {
  if (in == nullptr || out == nullptr) return false;
  QvTimeStamp t(*in);
  // Checked before and after, because the shift to local time can fail or leave the stamp unset;
  // out is written only for a good result.
  if (!t.IsSet() || !t.ConvertToLocalTime() || !t.IsSet()) return false;
  *out = t;
  return true;
}

bool LocalFileTimeToFileTime(const _FILETIME* in, _FILETIME* out) {
  if (in == nullptr || out == nullptr) return false;
  QvTimeStamp t(*in);
  if (!t.IsSet()) return false;
  t.ConvertToUtcTime();
  // The conversion's outcome is judged by whether the stamp is still set.
  if (!t.IsSet()) return false;
  *out = t;
  return true;
}

bool FileTimeToDosDateTime(const _FILETIME* ft, unsigned short* date, unsigned short* time) {
  if (ft == nullptr || date == nullptr || time == nullptr) return false;
  // DOS dates cover only 1980 to 2107, so an ordinary FILETIME may not fit. Here the time stamp
  // exception becomes false instead of passing through, and both outputs stay unwritten.
  try {
    QvTimeStamp t(*ft);
    if (!t.IsSet()) return false;
    QvLib::DOSTIMESTAMP dos = t;
    *date = dos.GetDate();
    *time = dos.GetTime();
    return true;
  } catch (const QvLib::QvTimeStampError&) {
    return false;
  }
}

bool DosDateTimeToFileTime(unsigned short date, unsigned short time, _FILETIME* ft) {
  if (ft == nullptr) return false;
  *ft = QvTimeStamp(date, time);
  return true;
}

namespace QvLib {

bool QvFileTimeToSystemTime(const _FILETIME* ft, _SYSTEMTIME* st) {
  long long instant = FILETIMEtoINSTANT64(ft);
  time_t t = INSTANT64toTIMET(instant);
  struct tm tm;
  if (gmtime_r(&t, &tm) == nullptr) return false;
  TMtoSYSTEMTIME(&tm, st);
  // time_t holds whole seconds, so the milliseconds come from the FILETIME, which counts 100 ns
  // units: a remainder of 7,891,234 gives 789.
  st->wMilliseconds = uint16_t(QvFileTimeValue(*ft) % 10000000 / 10000);
  return true;
}

bool QvSystemTimeToFileTime(const _SYSTEMTIME* st, _FILETIME* ft) {
  // Zeroed because SYSTEMTIMEtoTM leaves some fields alone.
  struct tm tm = {};
  SYSTEMTIMEtoTM(st, &tm);
  // timegm reads the fields as UTC, whatever the local zone. The milliseconds are added afterwards
  // as 10,000 units each, so 250 ms adds 2,500,000 and the rounding of the seconds does not touch
  // them.
  long long instant = TIMETtoINSTANT64(timegm(&tm)) + st->wMilliseconds * 10000LL;
  *ft = QvMakeFileTime(instant);
  return true;
}

wchar_t QvSurrogateToUtf32(char16_t high, char16_t low) {
  // Each half carries ten bits. 0xD83D and 0xDE00 give 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600.
  // The ranges are not checked here, and wchar_t must be 32 bits wide to hold the result.
  return wchar_t((high - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000);
}

// Returns how many units were used. A surrogate without its partner is passed on as it is and
// counts as one.
int QvUtf16charToWchar(char16_t first, char16_t second, wchar_t& out) {
  if (first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF) {
    out = QvSurrogateToUtf32(first, second);
    return 2;
  }
  out = wchar_t(first);
  return 1;
}

std::wstring QvU16stringToWstring(const std::u16string& s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    wchar_t c;
    // The last unit is paired with 0, which is no low surrogate, so the string's end is never read
    // past and a trailing high surrogate stands alone.
    i += size_t(QvUtf16charToWchar(s[i], i + 1 < s.size() ? s[i + 1] : char16_t(0), c));
    out.push_back(c);
  }
  return out;
}

}  // namespace QvLib
