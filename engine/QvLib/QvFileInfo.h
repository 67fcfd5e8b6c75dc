// File information in Win32 terms: the find-data record filled from a path, and the information
// record of getFileInfo (mode, attributes, size, three local time stamps, name), which the archive
// classes read for every file they add.
//
// Times come from the file's status in whole seconds as UTC FILETIMEs (the birth time where the file
// system keeps one, else the modification time, for creation). getFileInfo makes the path absolute and
// lexically normal first, and fills the caller's record only on success, in one step.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>

#include "QvLib/DateTime.h"
#include "QvLib/FidString.h"
#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvTimeStamp.h"
#include "QvLib/QvWinTime.h"

struct _WIN32_FIND_DATAW {
  uint32_t dwFileAttributes;  // file mode in the high half, attribute bits in the low half
  _FILETIME ftCreationTime;
  _FILETIME ftLastAccessTime;
  _FILETIME ftLastWriteTime;
  uint32_t nFileSizeHigh;
  uint32_t nFileSizeLow;
  uint32_t dwReserved0;
  uint32_t dwReserved1;
  wchar_t cFileName[1024];
  wchar_t cAlternateFileName[14];
};

namespace QvLib {

// The engine's own name for the record.
using QvWin32FindData = _WIN32_FIND_DATAW;

void ToWin32FindData(const QvWin32FindData& in, _WIN32_FIND_DATAW& out);
void FromWin32FindData(const _WIN32_FIND_DATAW& in, QvWin32FindData& out);

enum FI_DateInfo : int { kFINoDates = 0, kFIDates = 1 };

struct _fileinfo_QvTimeStamp {
  uint16_t mode = 0;        // POSIX type and permission bits (0x4000 a folder)
  uint32_t attributes = 0;  // low 16 bits of the attribute word
  uint64_t size = 0;
  QvTimeStamp lastAccess;   // local time; unset when dates were not asked for
  QvTimeStamp lastWrite;
  QvTimeStamp creation;
  FidString name;           // the last component
};

// The same record with the older DateTime values.
struct _fileinfo_DateTime {
  uint16_t mode = 0;
  uint32_t attributes = 0;
  uint64_t size = 0;
  DateTime lastAccess;
  DateTime lastWrite;
  DateTime creation;
  FidString name;
};

// Exchanges two records field by field.
template <typename Record>
void swapFileInfo(Record& a, Record& b) {
  std::swap(a.mode, b.mode);
  std::swap(a.attributes, b.attributes);
  std::swap(a.size, b.size);
  a.lastAccess.Swap(b.lastAccess);
  a.lastWrite.Swap(b.lastWrite);
  a.creation.Swap(b.creation);
  a.name.Swap(b.name);
}

// The FILETIME of whole seconds since 1970.
_FILETIME fromTimeT(time_t t);
// Fills the record from a UTF-8 path; follow chooses a final link's target (true) or the link.
bool getFindFileData(const char* utf8_path, _WIN32_FIND_DATAW* data, bool follow);
// The absolute, lexically normal form of a path.
std::string getFullNormalizedPath(const std::string& utf8_path);
bool isRootDirectory(const std::string& utf8_path);
// False (record untouched) when the path cannot be examined.
bool getFileInfo(const FidString& path, _fileinfo_QvTimeStamp* info, FI_DateInfo dates, bool follow);
bool getFileInfo(const FidString& path, _fileinfo_DateTime* info, FI_DateInfo dates, bool follow);
// True when anything exists at the path (a final link followed: a dangling link is false).
bool existingFile(const FidString& path);
// One FILETIME as a local time stamp; the current local time when it cannot be converted.
QvTimeStamp processTimestamp(const _FILETIME& ft);

// 2 when nothing exists at the path, 1 when its modification time is earlier than the stamp, else 0.
int QvCheckForNewerFile(const FidString& path, const QvTimeStamp& stamp, _fileinfo_DateTime* info);
int QvCheckForNewerFile(const FidString& path, const QvTimeStamp& stamp, _fileinfo_QvTimeStamp* info);
// Sets the given local times (null leaves a time alone); true on success.
bool QvSetFileTimeStamp(const FidString& path, const QvTimeStamp& modified, const QvTimeStamp* created,
                        const QvTimeStamp* accessed);
// Does nothing on this platform and answers false.
inline bool QvSetFileAttributes(const FidString&, unsigned int) { return false; }

}  // namespace QvLib

// UTF-8 path, creation, access and modification times (UTC FILETIMEs, null leaves one alone); the
// creation time cannot be set here and is ignored.
int SetFileTime(const char* utf8_path, const _FILETIME* created, const _FILETIME* accessed,
                const _FILETIME* modified);
