// The Win32 file, folder, volume, clock and message functions the engine is written against, on POSIX.
//
// Paths arrive as wide text and are converted to UTF-8 before every system call. A file handle is the
// stdio stream of the open file. The last error is the thread's errno; GetLastError and
// QvLib::QvGetLastError answer its Win32 number (QvWin32Error.h), so callers compare named constants.
//
// CreateFileW keeps the Win32 meaning of its dispositions: create-new fails on an existing file and
// leaves it alone (kQvErrorFileExists), create-always creates or truncates, open-existing and
// truncate-existing fail on a missing file, open-always opens or creates and never truncates. Access
// comes from the GENERIC_WRITE bit, so a read request opens read-only. Locks never wait: a file that
// another open holds locked fails at once with kQvErrorSharingViolation ("in use").
//
// GetTempFileNameW reserves the name it hands out by creating the file (O_CREAT|O_EXCL|O_NOFOLLOW,
// mode 0600), so two callers racing in one folder never receive the same name; callers open the
// returned file rather than create it again.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

#include "QvLib/QvWin32Error.h"

struct _SECURITY_ATTRIBUTES {
  uint32_t nLength;
  void* lpSecurityDescriptor;
  int bInheritHandle;
};
struct _OVERLAPPED {
  uintptr_t Internal;
  uintptr_t InternalHigh;
  uint32_t Offset;
  uint32_t OffsetHigh;
  void* hEvent;
};
union _LARGE_INTEGER {
  struct {
    uint32_t LowPart;
    int32_t HighPart;
  } u;
  int64_t QuadPart;
};

// Access, share, disposition and flag values of CreateFileW.
constexpr unsigned int kQvGenericRead = 0x80000000u;
constexpr unsigned int kQvGenericWrite = 0x40000000u;
constexpr unsigned int kQvFileShareRead = 0x1;
constexpr unsigned int kQvFileShareWrite = 0x2;
constexpr unsigned int kQvCreateNew = 1;
constexpr unsigned int kQvCreateAlways = 2;
constexpr unsigned int kQvOpenExisting = 3;
constexpr unsigned int kQvOpenAlways = 4;
constexpr unsigned int kQvTruncateExisting = 5;
constexpr unsigned int kQvFileAttributeTemporary = 0x100;
constexpr unsigned int kQvFileFlagDeleteOnClose = 0x4000000;
constexpr unsigned int kQvFormatMessageAllocateBuffer = 0x100;

// Files and folders.
void* CreateFileW(const wchar_t* name, unsigned int access, unsigned int share,
                  _SECURITY_ATTRIBUTES* security, unsigned int disposition, unsigned int flags,
                  void* templ);
int CloseHandle(void* handle);
// False only when nothing was read and the stream failed; the end of the file is success with 0.
int ReadFile(void* handle, void* buf, unsigned int n, unsigned int* done, _OVERLAPPED* ov);
// True only when all n bytes were written.
int WriteFile(void* handle, const void* buf, unsigned int n, unsigned int* done, _OVERLAPPED* ov);
int SetFilePointerEx(void* handle, _LARGE_INTEGER distance, _LARGE_INTEGER* new_pos,
                     unsigned int origin);
int DeleteFileW(const wchar_t* path);
int MoveFileW(const wchar_t* from, const wchar_t* to);
int CreateDirectoryW(const wchar_t* path, _SECURITY_ATTRIBUTES* security);
int RemoveDirectoryW(const wchar_t* path);
int RemoveDirectory(const char* path);
int SetCurrentDirectoryW(const wchar_t* path);
unsigned int GetCurrentDirectoryW(unsigned int size, wchar_t* buf);
unsigned int GetFullPathNameW(const wchar_t* path, unsigned int size, wchar_t* buf,
                              wchar_t** file_part);
wchar_t* _wfullpath(wchar_t* buf, const wchar_t* path, unsigned long size);
unsigned int GetShortPathNameW(const wchar_t* path, wchar_t* buf, unsigned int size);
// Creates the file (0600) and answers the number in its name "folder/prefix_number"; 0 on failure.
unsigned int GetTempFileNameW(const wchar_t* folder, const wchar_t* prefix, unsigned int number,
                              wchar_t* buf);
unsigned int GetFileAttributesW(const wchar_t* path);
int SetFileAttributesW(const wchar_t* path, unsigned int attributes);
int SetFileAttributes(const char* path, unsigned int attributes);

// Volumes.
int GetDiskFreeSpaceW(const wchar_t* root, unsigned int* sectors_per_cluster,
                      unsigned int* bytes_per_sector, unsigned int* free_clusters,
                      unsigned int* total_clusters);
int GetVolumeInformationW(const wchar_t* root, wchar_t* volume_name, unsigned int volume_size,
                          unsigned int* serial, unsigned int* max_component, unsigned int* flags,
                          wchar_t* fs_name, unsigned int fs_size);
int SetVolumeLabelW(const wchar_t* root, const wchar_t* label);
unsigned int GetDriveTypeW(const wchar_t* path);

// Processes, time and clocks.
unsigned int GetCurrentProcessId();
unsigned long GetCurrentThreadId();
void Sleep(unsigned int ms);
unsigned int GetTickCount();
int QueryPerformanceCounter(_LARGE_INTEGER* count);
int QueryPerformanceFrequency(_LARGE_INTEGER* freq);
unsigned int GetLastError();
void SetLastError(unsigned int code);

// Text and messages. code is a Win32 number (as GetLastError answers).
unsigned int FormatMessageW(unsigned int flags, const void* source, unsigned int code,
                            unsigned int language, wchar_t* buf, unsigned int size, va_list* args);
void* LocalFree(void* mem);
unsigned int ExpandEnvironmentStringsW(const wchar_t* src, wchar_t* dst, unsigned int size);

namespace QvLib {

class QvString;

enum QvSeekOption : int { kQvSeekBegin = 0, kQvSeekCurrent = 1, kQvSeekEnd = 2 };

// The open behind CreateFileW and QvFileIO::CreateFile: a stream on the UTF-8 path, or null with errno.
FILE* QvOpenWin32Stream(const std::string& utf8_path, unsigned int access, unsigned int share,
                        unsigned int disposition, unsigned int flags);

void* QvCreateFile(const wchar_t* name, unsigned int access, unsigned int share,
                   unsigned int disposition, unsigned int flags);
int QvCloseHandle(void* handle);
int QvReadFile(void* handle, void* buf, unsigned int n, unsigned int* done);
// Stores the count always; true only when all n were written.
int QvWriteFile(void* handle, const void* buf, unsigned int n, unsigned int* done);
int QvSetFilePointerEx(void* handle, const _LARGE_INTEGER& distance, _LARGE_INTEGER* new_pos,
                       QvSeekOption origin);
int QvDeleteFile(const wchar_t* path);
int QvMoveFile(const wchar_t* from, const wchar_t* to);
// True when the folder was made; false when a folder of that name exists; any other failure throws
// std::filesystem::filesystem_error.
bool QvCreateDirectory(const wchar_t* path);
int QvRemoveDirectory(const wchar_t* path);
int QvSetCurrentDirectory(const wchar_t* path);
int QvChangeDir(const wchar_t* path);
unsigned int QvGetCurrentDirectory(unsigned int size, wchar_t* buf);
wchar_t* QvGetCurrentDir(wchar_t* buf, int size);
wchar_t* QvGetDriveCurrentDir(int drive, wchar_t* buf, int size);
unsigned int QvGetFullPathName(const wchar_t* path, unsigned int size, wchar_t* buf,
                               wchar_t** file_part);
unsigned int QvGetShortPathName(const wchar_t* path, wchar_t* buf, unsigned int size);
unsigned int QvGetTempFileName(const wchar_t* folder, const wchar_t* prefix, unsigned int number,
                               wchar_t* buf);
int QvGetDiskFreeSpace(const wchar_t* root, unsigned int* sectors_per_cluster,
                       unsigned int* bytes_per_sector, unsigned int* free_clusters,
                       unsigned int* total_clusters);
int QvGetVolumeInformation(const wchar_t* root, wchar_t* volume_name, unsigned int volume_size,
                           unsigned int* serial, unsigned int* max_component, unsigned int* flags,
                           wchar_t* fs_name, unsigned int fs_size);
int QvSetVolumeLabel(const wchar_t* root, const wchar_t* label);
// 2 for an existing folder, 0 otherwise.
int QvGetDriveType(const wchar_t* path);
// Free and total bytes of the volume; throws std::filesystem::filesystem_error when it cannot be read.
void QvTryGetFreeDiskSpaceEx(const wchar_t* root, long long& available, long long& total);
// The Win32 number of the thread's last failure.
int QvGetLastError();
// The raw errno behind it, for diagnostics.
int QvGetLastErrno();
// The system's text for a Win32 number, as UTF-8 read into text; false when none can be made.
bool QvGetSystemErrorMessage(unsigned int code, QvString& text);
std::string QvGetSystemErrorText(unsigned int code);
void QvSleep(unsigned int ms);
unsigned long long QvGetTickCount64();
int QvQueryPerformanceCounter(_LARGE_INTEGER* count);
int QvQueryPerformanceFrequency(_LARGE_INTEGER* freq);
unsigned int QvExpandEnvironmentStrings(const wchar_t* src, wchar_t* dst, unsigned int size);
unsigned int QvGetCurrentProcessId();

// The local file system's case rule for names in folder: true when "a.h" and "A.h" are two files
// (the usual case here); false on case-folding volumes (FAT, exFAT) and case-folded ext4 folders.
// Callers that detect duplicate names compare by this rule, not by the file-name comparison.
bool QvFileSystemIsCaseSensitive(const std::string& utf8_folder);

}  // namespace QvLib
