// Value conversions of the object interface. Dates go through the C library's local-time functions, so
// a time stamp is read and written as the wall-clock time of the machine's zone.
#include "Wrappers/QvConversion.h"

#include <stdlib.h>
#include <time.h>

#include <cmath>

#include "QvLib/QvTimeStamp.h"
#include "QvLib/QvUTF.h"

namespace QvWrappers {

namespace {

// UTF-8 of a wide text up to its first NUL. ASCII (nearly every member name) is copied as it is;
// anything else goes through the full converter.
template <class Text>
std::string Utf8Of(const Text& s) {
  const wchar_t* text = s.c_str();
  const unsigned long length = s.Length();
  std::string out(length, '\0');
  for (unsigned long i = 0; i < length; ++i) {
    const wchar_t c = text[i];
    if (c == 0) {
      out.resize(i);
      return out;
    }
    if (c < 0 || c >= 0x80) return QvLib::QvToUtf8(s.ToWstring());
    out[i] = static_cast<char>(c);
  }
  return out;
}

}  // namespace

std::string StringWithQvString(const QvLib::QvString& s) { return Utf8Of(s); }
std::string StringWithFidString(const QvLib::FidString& s) { return Utf8Of(s); }

QvLib::QvString QvStringOf(const std::string& utf8) {
  return QvLib::QvString(utf8.c_str(), static_cast<unsigned long>(utf8.size()), QvLib::kCharSetUtf8);
}
QvLib::QvString QvStringOf(const std::optional<std::string>& utf8) {
  return utf8 ? QvStringOf(*utf8) : QvLib::QvString(QvLib::NullQvString{});
}
QvLib::FidString FidStringOf(const std::string& utf8) {
  return QvLib::FidString(utf8.c_str(), static_cast<unsigned long>(utf8.size()), QvLib::kCharSetUtf8);
}
QvLib::FidString FidStringOf(const std::optional<std::string>& utf8) {
  return utf8 ? FidStringOf(*utf8) : QvLib::FidString(QvLib::NullFidString{});
}

namespace {

// mktime re-reads the zone file on every call, which costs more than listing a member; so the start of
// each local hour is converted once and kept in a small per-thread table (within one hour the offset
// from UTC does not change in any zone whose changes fall on the hour). A change of TZ empties it.
time_t LocalHourStart(int year, int month, int day, int hour) {
  struct Slot {
    long long key = -1;
    time_t start = 0;
  };
  thread_local Slot slots[64];
  thread_local std::string zone;
  const char* tz = getenv("TZ");
  if (zone != (tz ? tz : "")) {  // a changed zone empties the table
    zone = tz ? tz : "";
    for (Slot& s : slots) s.key = -1;
  }
  long long key = ((static_cast<long long>(year) * 13 + month) * 32 + day) * 24 + hour;
  Slot& slot = slots[static_cast<unsigned long long>(key) % 64];
  if (slot.key == key) return slot.start;
  struct tm parts = {};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_isdst = -1;
  slot.start = mktime(&parts);
  slot.key = key;
  return slot.start;
}

}  // namespace

// QvDate counts the clock's ticks (nanoseconds here) in 64 bits, so it holds about 1677 to 2262; a stamp
// of 1601 to 9999 outside that has no date (a wrapped count would be a wrong one). The last second at
// either end is left out, so its milliseconds always fit.
std::optional<QvDate> DateWithQvTimeStamp(const QvLib::QvTimeStamp& t) {
  if (!t.IsSet()) return std::nullopt;
  using std::chrono::seconds;
  static const long long kFirst = std::chrono::ceil<seconds>(QvDate::min().time_since_epoch()).count() + 1;
  static const long long kLast = std::chrono::floor<seconds>(QvDate::max().time_since_epoch()).count() - 1;
  // A day beyond the zone's widest offset (about 26 hours) settles the far ones without the C library.
  const long long utc = QvLib::QvDaysFromCivil(t.GetYear(), static_cast<unsigned>(t.GetMonth()),
                                               static_cast<unsigned>(t.GetDay())) * 86400;
  if (utc < kFirst - 2 * 86400 || utc > kLast + 2 * 86400) return std::nullopt;
  const time_t start = LocalHourStart(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour());
  const long long whole = static_cast<long long>(start) + t.GetMinute() * 60 + t.GetSecond();
  if (whole < kFirst || whole > kLast) return std::nullopt;
  return QvDate(std::chrono::duration_cast<QvDate::duration>(seconds(whole))) +
         std::chrono::milliseconds(t.GetMillisecond());
}

namespace {

// The date's whole seconds (toward minus infinity) and the local-time fields of them; ok is false
// when the C library cannot express the date.
time_t WholeSeconds(const QvDate& date, struct tm& parts, bool& ok) {
  auto since = date.time_since_epoch();
  auto whole = std::chrono::floor<std::chrono::seconds>(since);
  time_t seconds = static_cast<time_t>(whole.count());
  parts = {};
  ok = localtime_r(&seconds, &parts) != nullptr;
  return seconds;
}

}  // namespace

int MilliSeconds(const QvDate& date) {
  struct tm parts;
  bool ok;
  time_t seconds = WholeSeconds(date, parts, ok);
  auto rest = date - std::chrono::system_clock::from_time_t(seconds);
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(rest).count());
}

QvLib::QvTimeStamp QvTimeStampOf(const QvDate& date) {
  struct tm parts;
  bool ok;
  WholeSeconds(date, parts, ok);
  if (!ok) return QvLib::QvTimeStamp();  // outside what the C library converts: unset
  return QvLib::QvTimeStamp(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                            parts.tm_sec, MilliSeconds(date), QvLib::kRoundToDosSeconds);
}

QvLib::QvTimeStamp QvTimeStampOf(const std::optional<QvDate>& date) {
  return date ? QvTimeStampOf(*date) : QvLib::QvTimeStamp();
}

std::vector<std::string> ArrayWithFidList(QvLib::FidList& list) {
  std::vector<std::string> names;
  list.ResetToBeginning();
  QvLib::FidString name;
  while (list.Next(name)) names.push_back(StringWithFidString(name));
  return names;
}

std::string PathExtension(const std::string& path) {
  std::string last = path;
  while (last.size() > 1 && last.back() == '/') last.pop_back();
  size_t slash = last.rfind('/');
  if (slash != std::string::npos) last = last.substr(slash + 1);
  size_t dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::string();
  return last.substr(dot + 1);
}

std::string DeletingLastPathComponent(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return p.substr(0, slash);
}

}  // namespace QvWrappers
