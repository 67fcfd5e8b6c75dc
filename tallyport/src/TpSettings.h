// The analytics settings ("tallyport.ini") and the library's folder and file functions.
//
// The settings file is looked for in the installed resources first, then in the library's folder
// ($XDG_CONFIG_HOME/Vantu/Tallyport/, ~/.config/... by default). One "key=value" a line; lines starting
// with "#" are comments. A key matches when it contains the setting's name; flags once on stay on.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Tallyport {

using ConfigPairs = std::vector<std::pair<std::wstring, std::wstring>>;

struct Settings {
  bool loggingEnabled = false;
  bool alertingEnabled = false;
  std::wstring trackingEnvironment = L"production";
  std::wstring onlineContainer;  // set to the default container URL at load time
};

// The default container page, kept as a setting value that the file may replace.
extern const wchar_t* const kDefaultContainerUrl;

// The library's folder, with a trailing "/".
std::wstring LibraryFolder();
// The installed resources folder (<program folder>/../share/quova/); tests may replace it.
std::wstring ResourceFolder();
void SetResourceFolderForTesting(const std::wstring& folder);

std::wstring GetInitFilePath(const std::wstring& fileName);
bool ReadFileContents(const std::wstring& path, std::string& bytes);
ConfigPairs DoParseParameters(const std::wstring& text);
bool DoParseConfigValue(ConfigPairs& pairs, const std::wstring& name, std::wstring& value);

// Reads the settings file into `settings` (never switching a flag off).
void ReadSettings(Settings& settings);
// Applies a file's text to `settings`, as ReadSettings does.
void ApplySettingsText(const std::string& bytes, Settings& settings);

// The first machine-wide data folder (the first of XDG_DATA_DIRS, /usr/local/share by default).
bool GetCommenApplicationDataFolderPath(std::wstring& path);
bool GetFilesNameInFolder(const std::wstring& folder, std::vector<std::wstring>& names);
bool CreateFolder(const std::wstring& path);
bool DeleteFolder(const std::wstring& path);
bool RemoveFile(const std::wstring& path);

}  // namespace Tallyport
