// Value conversions of the object interface. Dates go through the C library's local-time functions, so
// a time stamp is read and written as the wall-clock time of the machine's zone.
#include "Wrappers/QvConversion.h"

#include <time.h>

#include <cmath>

#include "QvLib/QvUTF.h"

namespace QvWrappers {

std::string StringWithQvString(const QvLib::QvString& s) { return QvLib::QvToUtf8(s.ToWstring()); }
std::string StringWithFidString(const QvLib::FidString& s) { return QvLib::QvToUtf8(s.ToWstring()); }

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

std::optional<QvDate> DateWithQvTimeStamp(const QvLib::QvTimeStamp& t) {
  if (!t.IsSet()) return std::nullopt;
  struct tm parts = {};
  parts.tm_year = t.GetYear() - 1900;
  parts.tm_mon = t.GetMonth() - 1;
  parts.tm_mday = t.GetDay();
  parts.tm_hour = t.GetHour();
  parts.tm_min = t.GetMinute();
  parts.tm_sec = t.GetSecond();
  parts.tm_isdst = -1;
  time_t seconds = mktime(&parts);
  return std::chrono::system_clock::from_time_t(seconds) + std::chrono::milliseconds(t.GetMillisecond());
}

namespace {

// The date's whole seconds (toward minus infinity) and the local-time fields of them.
time_t WholeSeconds(const QvDate& date, struct tm& parts) {
  auto since = date.time_since_epoch();
  auto whole = std::chrono::floor<std::chrono::seconds>(since);
  time_t seconds = static_cast<time_t>(whole.count());
  localtime_r(&seconds, &parts);
  return seconds;
}

}  // namespace

int MilliSeconds(const QvDate& date) {
  struct tm parts;
  time_t seconds = WholeSeconds(date, parts);
  auto rest = date - std::chrono::system_clock::from_time_t(seconds);
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(rest).count());
}

QvLib::QvTimeStamp QvTimeStampOf(const QvDate& date) {
  struct tm parts;
  WholeSeconds(date, parts);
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
