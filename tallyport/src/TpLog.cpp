// The daily log. The file is opened at most once (under the log's lock) and each line is formatted,
// written and flushed whole, so lines from the caller's threads, the worker and the main thread never mix.
#include "TpLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <mutex>
#include <string>
#include <vector>

#include "TpSettings.h"
#include "TpText.h"

namespace Tallyport {

namespace {

std::mutex g_logMutex;
bool g_enabled = false;
int g_level = kLogError;
FILE* g_file = nullptr;

std::string LocalTime(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

bool OpenLocked() {
  if (g_file) return true;
  std::wstring folder = LibraryFolder();
  if (!CreateFolder(folder)) return false;
  std::wstring path = folder;
  AppendPath(path, utf8_2_ws("tallyport_" + LocalTime("%Y-%m-%d") + ".log"));
  g_file = std::fopen(WideToUtf8(path).c_str(), "w+");
  return g_file != nullptr;
}

std::wstring Format(const wchar_t* format, va_list args) {
  std::vector<wchar_t> buf(512);
  for (;;) {
    va_list copy;
    va_copy(copy, args);
    int n = std::vswprintf(buf.data(), buf.size(), format, copy);
    va_end(copy);
    if (n >= 0 && static_cast<std::size_t>(n) < buf.size()) return std::wstring(buf.data(), n);
    if (buf.size() > (1u << 22)) return L"(log line too long)";
    buf.resize(buf.size() * 4);
  }
}

void Write(int level, const char* tag, const wchar_t* format, va_list args) {
  std::lock_guard lock(g_logMutex);
  if (!g_enabled || g_level < level || !format) return;
  if (!OpenLocked()) return;
  std::string line = " [" + LocalTime("%Y-%m-%d %H:%M:%S") + " " + tag + "]" + WideToUtf8(Format(format, args)) + "\n";
  std::fwrite(line.data(), 1, line.size(), g_file);
  std::fflush(g_file);
}

}  // namespace

void ConfigLog(bool enabled, LOGLEVEL level) {
  std::lock_guard lock(g_logMutex);
  g_enabled = enabled;
  g_level = level;
}

#define TP_LOG_FUNCTION(Name, Level, Tag) \
  void Name(const wchar_t* format, ...) { \
    va_list args;                         \
    va_start(args, format);               \
    Write(Level, Tag, format, args);      \
    va_end(args);                         \
  }
TP_LOG_FUNCTION(LogTrace, kLogTrace, "TRACE")
TP_LOG_FUNCTION(LogError, kLogError, "ERROR")
TP_LOG_FUNCTION(LogWarning, kLogWarning, "WARNING")
TP_LOG_FUNCTION(LogDebug, kLogDebug, "DEBUG")
#undef TP_LOG_FUNCTION

void ResetLogForTesting() {
  std::lock_guard lock(g_logMutex);
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
}

}  // namespace Tallyport
