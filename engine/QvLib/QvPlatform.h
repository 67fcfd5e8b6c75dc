// The remaining system services of the foundation: integer preferences, shared libraries, the system
// version, and the path, temporary-name and volume functions that answer engine strings.
//
// QvGetPrivateProfileInt and QvWritePrivateProfileInt keep integers of the application's preference
// domain in one small text file, $XDG_CONFIG_HOME/quova/engine-preferences.conf (lines "key=value"),
// rewritten through a new file and an atomic rename; the section and file arguments are not read. The
// system version comes from uname.
#pragma once

#include <string>

#include "QvLib/QvCharFunctions.h"

namespace QvLib {

class FidString;
class QvString;

// The integer stored under key, or def when there is none or it is not a number.
int QvGetPrivateProfileInt(const wchar_t* section, const wchar_t* key, int def, const wchar_t* file);
// Stores value under key; nonzero on success.
int QvWritePrivateProfileInt(const wchar_t* section, const wchar_t* key, int value, const wchar_t* file);
// The preference file's path.
std::string QvPreferenceFilePath();

enum LoadLibSearch : int { kLoadLibDefault = 0 };

// dlopen with immediate binding and global symbols; null when the library cannot be loaded.
void* QvLoadAppLibrary(const wchar_t* path);
void* QvLoadLibrary(const FidString& path, LoadLibSearch search);
bool QvFreeLibrary(void* handle);
// QvGetProcAddress and QvGetRegistryValue are in QvCharFunctions.h.

// Engine-string forms of the path and volume functions.
bool QvGetFullPathName(const wchar_t* path, FidString& full, int* name_offset);
bool QvGetCurrentDir(FidString& dir);
// The current folder into the string; its length (0 when it cannot be read).
unsigned int QvGetCurrentDirectory(FidString& dir);
bool QvGetDriveCurrentDir(int drive, FidString& dir);
bool _getdcwd_fstr(int drive, FidString& dir);
// Reserves a unique name "folder/prefix_N" by creating the file; the number, or 0 with name null.
unsigned int QvGetTempFileName(const wchar_t* folder, const wchar_t* prefix, unsigned int number,
                               FidString& name);
// Replaces the trailing "XXXXXX" of templ and creates that file empty (0600); 0 or an errno value.
int QvMkTemp(FidString& templ);
int QvGetVolumeInformation(const FidString* root, QvString* volume_name, unsigned int* serial,
                           unsigned int* max_component, unsigned int* flags, QvString* fs_name);
// A private folder (0700) for scratch files, made with mkdtemp under $TMPDIR or /tmp; empty on failure.
std::string QvMakePrivateTempFolder(const std::string& prefix);

}  // namespace QvLib

struct _OSVERSIONINFO {
  unsigned int dwOSVersionInfoSize;
  unsigned int dwMajorVersion;
  unsigned int dwMinorVersion;
  unsigned int dwBuildNumber;
  unsigned int dwPlatformId;
  wchar_t szCSDVersion[128];
};

// Fills the record from uname when its size field is sizeof(_OSVERSIONINFO) (532).
int GetVersionEx(_OSVERSIONINFO* info);
