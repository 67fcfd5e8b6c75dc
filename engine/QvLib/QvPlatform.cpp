// Preferences in a small XDG config file, shared libraries through dlopen, the system version from
// uname.
#include "QvLib/QvPlatform.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"

namespace QvLib {

namespace {

constexpr wchar_t kUnit[] = L"src/QvLib/Src/QvPlatform";
// Held by the public read and write functions from before the file is read until they finish.
// ReadPreferences takes no lock itself, and since std::mutex is not recursive, nothing called
// under it may lock it again.
std::mutex g_pref_mutex;

std::string ConfigHome() {
  // Only an absolute XDG_CONFIG_HOME counts; a relative or empty one falls through to HOME.
  const char* v = std::getenv("XDG_CONFIG_HOME");
  if (v && *v == '/') return v;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/") + "/.config";
}

// A key usable in the file: not empty, no "=", no line break.
bool UsableKey(const std::string& k) {
  // "=" would split the line in the wrong place on the next read, and a line break would turn one
  // entry into two.
  return !k.empty() && k.find_first_of("=\n\r") == std::string::npos;
}

// A missing or unreadable file gives an empty map, so every key then takes its default.
std::map<std::string, std::string> ReadPreferences() {
  std::map<std::string, std::string> out;
  std::ifstream in(QvPreferenceFilePath());
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    // Lines without "=" or with nothing before it are skipped. Since a write rebuilds the file
    // from this map, such lines do not survive the next write.
    if (eq == std::string::npos || eq == 0) continue;
    // The split is at the first "=", so a value may contain more of them; for a repeated key the
    // last line wins.
    out[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return out;
}

bool ParseInt(const std::string& s, int& v) {
  if (s.empty()) return false;
  // strtol reports overflow only through errno and never clears it, so an old error would
  // otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(s.c_str(), &end, 10);
  // The whole text must be a number: "12" passes, "12x" stops at x and fails. The range test
  // matters because long is wider than int on 64-bit Linux.
  if (errno || *end || n < INT_MIN || n > INT_MAX) return false;
  v = static_cast<int>(n);
  return true;
}

}  // namespace

std::string QvPreferenceFilePath() { return ConfigHome() + "/quova/engine-preferences.conf"; }

int QvGetPrivateProfileInt(const wchar_t*, const wchar_t* key, int def, const wchar_t*) {
  if (!key) return def;
  std::string k = QvToUtf8(key);
  if (!UsableKey(k)) return def;
  std::lock_guard<std::mutex> lock(g_pref_mutex);
  // No file lock is needed to read: a writer replaces the file by rename, so this opens either the
  // whole old file or the whole new one.
  auto prefs = ReadPreferences();
  auto it = prefs.find(k);
  int v;
  return it != prefs.end() && ParseInt(it->second, v) ? v : def;
}

int QvWritePrivateProfileInt(const wchar_t*, const wchar_t* key, int value, const wchar_t*) {
  if (!key) return 0;
  std::string k = QvToUtf8(key);
  if (!UsableKey(k)) return 0;
  std::lock_guard<std::mutex> lock(g_pref_mutex);
  std::string path = QvPreferenceFilePath();
  std::string folder = std::filesystem::path(path).parent_path().string();
  std::error_code ec;
  // The error code is not tested here; if the folder could not be made, opening the lock file
  // fails and the function returns 0.
  std::filesystem::create_directories(folder, ec);
  // One writer at a time between processes too.
  int lock_fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lock_fd < 0) return 0;
  bool ok = false;
  if (flock(lock_fd, LOCK_EX) == 0) {
    // Read again under the file lock, so that keys another process has just stored are carried
    // into the new file.
    auto prefs = ReadPreferences();
    prefs[k] = std::to_string(value);
    std::string text;
    for (const auto& [name, val] : prefs) text += name + "=" + val + "\n";
    // The temporary file sits in the same folder because rename is atomic only within one file
    // system.
    std::string tmp = path + ".XXXXXX";
    int fd = mkstemp(tmp.data());
    if (fd >= 0) {
      ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
      // The call comes before "&& ok" so that fsync, and close after it, run even when an earlier
      // step failed. Rename waits for all three, so a short write never replaces the old file.
      ok = fsync(fd) == 0 && ok;
      ok = ::close(fd) == 0 && ok;
      ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
      if (!ok) ::unlink(tmp.c_str());
    }
    flock(lock_fd, LOCK_UN);
  }
  ::close(lock_fd);
  return ok;
}

void* QvLoadAppLibrary(const wchar_t* path) {
  if (!path || !*path) {
    _qvlib_assert(kUnit, __LINE__);
    return nullptr;
  }
  return dlopen(QvToUtf8(path).c_str(), RTLD_NOW | RTLD_GLOBAL);
}

bool QvFreeLibrary(void* handle) { return handle && dlclose(handle) == 0; }

std::string QvMakePrivateTempFolder(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base && *base == '/' ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp fills in the X's inside the string's own buffer, so templ then holds the real name.
  // Removing the folder is left to the caller.
  if (!mkdtemp(templ.data())) return {};
  return templ;
}

}  // namespace QvLib

int GetVersionEx(_OSVERSIONINFO* info) {
  // The caller must set the size field before the call; nothing is written on a mismatch.
  if (!info || info->dwOSVersionInfoSize != sizeof(_OSVERSIONINFO)) return 0;
  utsname u;
  if (uname(&u) != 0) return 0;
  unsigned int part[3] = {0, 0, 0};
  const char* p = u.release;
  // Reads up to three dotted numbers and stops at the first other character. "6.8.0-45-generic"
  // gives 6, 8, 0; "6.8-rc1" stops at the hyphen and leaves the third part 0.
  for (int i = 0; i < 3 && *p; ++i) {
    char* end = nullptr;
    unsigned long v = std::strtoul(p, &end, 10);
    if (end == p) break;
    part[i] = static_cast<unsigned int>(v);
    p = end;
    if (*p != '.') break;
    ++p;
  }
  info->dwMajorVersion = part[0];
  info->dwMinorVersion = part[1];
  info->dwBuildNumber = part[2];
  // Packs the version into one number, each part capped to its field so it cannot spill into the
  // next: 5.15.300 gives 0x050FFF, while dwBuildNumber keeps 300.
  info->dwPlatformId = (std::min(part[0], 0xFFFFu) << 16) | (std::min(part[1], 0xFFu) << 8) |
                       std::min(part[2], 0xFFu);
  std::wstring version = QvLib::QvToWstring(u.version);
  // At most 127 characters are copied, which leaves the last of the 128 for the terminator.
  size_t n = std::min<size_t>(version.size(), 127);
  std::wmemcpy(info->szCSDVersion, version.c_str(), n);
  info->szCSDVersion[n] = L'\0';
  return 1;
}
