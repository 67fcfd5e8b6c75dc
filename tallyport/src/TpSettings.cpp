// Settings file lookup and parsing, and the small file functions of the library.
#include "TpSettings.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "TpText.h"

namespace Tallyport {

const wchar_t* const kDefaultContainerUrl = L"https://analytics.quova.app/static/qelm/tally-port/index.html";

namespace {

std::mutex g_resourceMutex;
std::wstring g_resourceOverride;
bool g_hasResourceOverride = false;

std::wstring Lower(std::wstring s) {
  for (auto& c : s) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return s;
}

std::string Narrow(const std::wstring& s) { return WideToUtf8(s); }

}  // namespace

std::wstring LibraryFolder() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.config";
  } else {
    base = "/tmp";
  }
  std::wstring folder = utf8_2_ws(base);
  AppendPath(folder, L"Vantu/Tallyport/");
  return folder;
}

std::wstring ResourceFolder() {
  {
    std::lock_guard lock(g_resourceMutex);
    if (g_hasResourceOverride) return g_resourceOverride;
  }
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return L"";
  auto folder = exe.parent_path().parent_path() / "share" / "quova";
  return utf8_2_ws(folder.string() + "/");
}

void SetResourceFolderForTesting(const std::wstring& folder) {
  std::lock_guard lock(g_resourceMutex);
  g_resourceOverride = folder;
  g_hasResourceOverride = true;
}

std::wstring GetInitFilePath(const std::wstring& fileName) {
  std::wstring resources = ResourceFolder();
  if (!resources.empty()) {
    std::wstring candidate = resources;
    AppendPath(candidate, fileName);
    struct stat st{};
    if (::stat(Narrow(candidate).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return candidate;
  }
  std::wstring path = LibraryFolder();
  AppendPath(path, fileName);
  return path;
}

bool ReadFileContents(const std::wstring& path, std::string& bytes) {
  std::ifstream in(Narrow(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return false;
  bytes = ss.str();
  return true;
}

ConfigPairs DoParseParameters(const std::wstring& input) {
  ConfigPairs pairs;
  // The text is a NUL-terminated byte string: it ends at its first NUL.
  std::wstring rest = input.substr(0, input.find(L'\0'));
  while (rest.size() > 3) {
    std::wstring line;
    std::size_t eol = rest.find(L"\r\n");
    std::size_t skip = 2;
    if (eol == std::wstring::npos) {
      eol = rest.find(L'\n');
      skip = 1;
    }
    if (eol == std::wstring::npos) {
      line = rest;
      rest.clear();
    } else {
      line = rest.substr(0, eol);
      rest.erase(0, eol + skip);
    }
    if (line.size() < 3 || line[0] == L'#') continue;
    std::size_t eq = line.find(L'=');
    if (eq == std::wstring::npos || eq == 0 || eq == line.size() - 1) continue;
    pairs.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return pairs;
}

bool DoParseConfigValue(ConfigPairs& pairs, const std::wstring& name, std::wstring& value) {
  for (auto it = pairs.begin(); it != pairs.end(); ++it) {
    if (it->first.find(name) != std::wstring::npos) {
      value = it->second;
      pairs.erase(it);
      return true;
    }
  }
  return false;
}

void ApplySettingsText(const std::string& rawBytes, Settings& settings) {
  std::string bytes = rawBytes.substr(0, rawBytes.find('\0'));
  if (bytes.empty()) return;
  std::wstring text;
  if (!Utf8ToWide(bytes, text)) return;
  ConfigPairs pairs = DoParseParameters(text);
  std::wstring value;
  if (DoParseConfigValue(pairs, L"LOGGING_ENABLED", value) && Lower(value) == L"true") settings.loggingEnabled = true;
  if (DoParseConfigValue(pairs, L"ALERTING_ENABLED", value) && Lower(value) == L"true") settings.alertingEnabled = true;
  value.clear();
  if (DoParseConfigValue(pairs, L"TRACKING_ENVIRONMENT", value) && !value.empty())
    settings.trackingEnvironment = Lower(value);
  value.clear();
  if (DoParseConfigValue(pairs, L"ONLINE_CONTAINER", value) && !value.empty()) settings.onlineContainer = value;
}

void ReadSettings(Settings& settings) {
  std::string bytes;
  if (!ReadFileContents(GetInitFilePath(L"tallyport.ini"), bytes)) return;
  ApplySettingsText(bytes, settings);
}

bool GetCommenApplicationDataFolderPath(std::wstring& path) {
  std::string dirs;
  if (const char* d = std::getenv("XDG_DATA_DIRS"); d && *d) dirs = d;
  std::string first = dirs.substr(0, dirs.find(':'));
  if (first.empty() || first[0] != '/') first = "/usr/local/share";
  path = utf8_2_ws(first);
  return true;
}

bool GetFilesNameInFolder(const std::wstring& folder, std::vector<std::wstring>& names) {
  DIR* dir = ::opendir(Narrow(folder).c_str());
  if (!dir) return false;
  std::vector<std::wstring> found;
  std::string base = Narrow(folder);
  while (dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st{};
    if (::lstat((base + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) found.push_back(utf8_2_ws(name));
  }
  ::closedir(dir);
  names = std::move(found);
  return true;
}

bool CreateFolder(const std::wstring& path) {
  if (path.empty() || path[0] != L'/') return false;
  std::error_code ec;
  std::filesystem::path p(Narrow(path));
  if (std::filesystem::exists(std::filesystem::symlink_status(p, ec))) return std::filesystem::is_directory(p, ec);
  return std::filesystem::create_directories(p, ec) || std::filesystem::is_directory(p, ec);
}

bool DeleteFolder(const std::wstring& path) {
  std::error_code ec;
  std::filesystem::remove_all(Narrow(path), ec);
  return true;
}

bool RemoveFile(const std::wstring& path) {
  std::error_code ec;
  return std::filesystem::remove(Narrow(path), ec);
}

}  // namespace Tallyport
