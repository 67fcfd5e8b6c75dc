// The analytics settings ("tallyport.ini") and the library's folder and file functions. The file and
// settings functions are exported from the shared library as they stand.
//
// The settings file is looked for in the installed resources first, then in the library's folder
// ($XDG_CONFIG_HOME/Vantu/Tallyport/, ~/.config/... by default). One "key=value" a line; lines starting
// with "#" are comments. A key matches when it contains the setting's name; flags once on stay on.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "TpExported.h"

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

TP_EXPORTED std::wstring GetInitFilePath(const std::wstring& fileName);
TP_EXPORTED bool ReadFileContents(const std::wstring& path, std::string& bytes);
TP_EXPORTED ConfigPairs DoParseParameters(const std::wstring& text);
TP_EXPORTED bool DoParseConfigValue(ConfigPairs& pairs, const std::wstring& name, std::wstring& value);

// Reads the settings file into `settings` (never switching a flag off).
void ReadSettings(Settings& settings);
// Applies a file's text to `settings`, as ReadSettings does.
void ApplySettingsText(const std::string& bytes, Settings& settings);

// The first machine-wide data folder (the first of XDG_DATA_DIRS, /usr/local/share by default).
TP_EXPORTED bool GetCommenApplicationDataFolderPath(std::wstring& path);
TP_EXPORTED bool GetFilesNameInFolder(const std::wstring& folder, std::vector<std::wstring>& names);
TP_EXPORTED bool CreateFolder(const std::wstring& path);
TP_EXPORTED bool DeleteFolder(const std::wstring& path);
TP_EXPORTED bool RemoveFile(const std::wstring& path);

}  // namespace Tallyport
