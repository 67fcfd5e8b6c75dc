// The Win32 layer on POSIX: files and folders through open(2)/stdio, volumes through statvfs, clocks
// through clock_gettime, messages through strerror_r.
#include "QvLib/QvWin32Api.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "QvLib/QvFileAttributes.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"

namespace fs = std::filesystem;

namespace {

// Carries out Win32-style calls with stdio and POSIX calls, in two layers: the global functions do
// most of the work, and most QvLib wrappers forward to them, while a few wrappers go to the system
// directly. A handle is the FILE* that QvOpenWin32Stream makes, which CreateFileW passes out and
// CloseHandle ends. Failures travel in errno and become Win32 numbers only when GetLastError or
// QvGetLastError is called, so a caller must ask before another call changes errno. The success
// value differs between functions: most answer nonzero, QvChangeDir answers 0, and the text
// functions answer lengths.
constexpr wchar_t kUnit[] = L"src/QvLib/Src/QvWin32Api";

// A null path becomes the empty string, which the system calls refuse with ENOENT, so callers that
// pass the result straight on need no null test of their own.
std::string Utf8(const wchar_t* path) { return path ? QvLib::QvToUtf8(path) : std::string(); }

// size counts wide characters including the terminator: "abc" needs 4. When the text does not fit,
// buf is left untouched rather than cut short.
bool CopyWide(const std::wstring& text, wchar_t* buf, size_t size) {
  if (!buf || text.size() + 1 > size) return false;
  std::wmemcpy(buf, text.c_str(), text.size() + 1);
  return true;
}

// The absolute, lexically normal form of a path ("." and ".." resolved in the text only).
std::string FullNormalPath(const std::string& utf8) {
  fs::path p(utf8);
  // fs::current_path throws when the working directory cannot be read, so callers must be ready to
  // catch. In /tmp, "a/../b" becomes "/tmp/b".
  if (!p.has_root_directory()) p = fs::current_path() / p;
  return p.lexically_normal().string();
}

// Answers 0 on failure, which QueryPerformanceCounter relies on as its failure mark. 2 s and 5 ns
// give 2000000005.
int64_t ClockNs(clockid_t id) {
  timespec ts{};
  if (clock_gettime(id, &ts) != 0) return 0;
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The number most recently handed out for a request that let GetTempFileNameW choose. It is only a
// hint shared by all threads to avoid retrying taken names; O_EXCL on the file decides who owns a
// name.
std::atomic<unsigned int> g_last_temp_number{0};

}  // namespace

namespace QvLib {

// Opens the descriptor, takes the lock, truncates, wraps the descriptor in a stream and last
// unlinks a temporary file. The order matters: each step may fail, and the earlier ones must not
// have harmed a file that someone else is using. On success the stream owns the descriptor, and
// closing the stream also drops the lock.
FILE* QvOpenWin32Stream(const std::string& path, unsigned int access, unsigned int share,
                        unsigned int disposition, unsigned int flags) {
  const bool write = access & kQvGenericWrite;
  // A request with neither access bit still opens for reading.
  const bool read = (access & kQvGenericRead) || !write;
  // O_CLOEXEC keeps the descriptor out of programs started by exec; an inherited copy would keep
  // the lock held after this process closes its own.
  int oflags = O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
  switch (disposition) {
    // CreateFileW lets 0 through as well, and it acts as create-always.
    case 0:
    case kQvCreateAlways: oflags |= O_CREAT | O_TRUNC; break;
    case kQvCreateNew: oflags |= O_CREAT | O_EXCL; break;
    case kQvOpenExisting: break;
    case kQvOpenAlways: oflags |= O_CREAT; break;
    case kQvTruncateExisting:
      if (!write) {  // truncating needs write access, as on Win32
        errno = EINVAL;
        return nullptr;
      }
      oflags |= O_TRUNC;
      break;
    default:
      _qvlib_assert(kUnit, __LINE__);
      // Set after the assert call, so nothing done there can replace the error the caller reads.
      errno = EINVAL;
      return nullptr;
  }
  // Truncation waits until the lock is held, so a file in use is never emptied by a refused open.
  const bool truncate = oflags & O_TRUNC;
  int fd = open(path.c_str(), oflags & ~O_TRUNC, 0666);
  if (fd < 0) return nullptr;
  // Only create-new proves, through O_EXCL, that this call made the file. With the other creating
  // dispositions it may have existed before, so a later failure must not delete it.
  const bool created_here = disposition == kQvCreateNew;
  // Takes the error as an argument because unlink and close may overwrite errno before it is
  // reported.
  auto fail = [&](int err) -> FILE* {
    if (created_here) unlink(path.c_str());
    close(fd);
    errno = err;
    return nullptr;
  };
  // Without the write-share bit the open demands an exclusive lock, even for reading, so two such
  // opens of one file exclude each other. With the bit no lock is asked for, and another's lock
  // goes unnoticed.
  if (!(share & kQvFileShareWrite) && flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno);
  // ftruncate needs a writable descriptor; a read-only create-always therefore truncates through
  // the path.
  if (truncate && (write ? ftruncate(fd, 0) : ::truncate(path.c_str(), 0)) != 0) return fail(errno);
  // fdopen never truncates, not even with "wb", so an open-always file keeps its contents here.
  // The mode must agree with the access the descriptor was opened with.
  const char* mode = write ? (read ? "r+b" : "wb") : "rb";
  FILE* f = fdopen(fd, mode);
  if (!f) return fail(errno);
  // The name disappears at once, but the data stays usable through the stream until it is closed.
  // Nobody can reopen such a file by its path.
  if (flags & (kQvFileAttributeTemporary | kQvFileFlagDeleteOnClose)) unlink(path.c_str());
  return f;
}

void* QvCreateFile(const wchar_t* name, unsigned int access, unsigned int share,
                   unsigned int disposition, unsigned int flags) {
  return CreateFileW(name, access, share, nullptr, disposition, flags, nullptr);
}
int QvCloseHandle(void* h) { return CloseHandle(h); }
int QvReadFile(void* h, void* buf, unsigned int n, unsigned int* done) {
  return ReadFile(h, buf, n, done, nullptr);
}
int QvWriteFile(void* h, const void* buf, unsigned int n, unsigned int* done) {
  // A local count gives *done a value even when WriteFile rejects a null handle before storing
  // one; the caller then sees 0.
  unsigned int count = 0;
  int ok = WriteFile(h, buf, n, &count, nullptr);
  if (done) *done = count;
  return ok;
}
int QvSetFilePointerEx(void* h, const _LARGE_INTEGER& distance, _LARGE_INTEGER* new_pos,
                       QvSeekOption origin) {
  unsigned int o = origin == kQvSeekBegin ? 0 : origin == kQvSeekCurrent ? 1 : 2;
  return SetFilePointerEx(h, distance, new_pos, o);
}
int QvDeleteFile(const wchar_t* path) { return DeleteFileW(path); }
int QvMoveFile(const wchar_t* from, const wchar_t* to) { return MoveFileW(from, to); }
bool QvCreateDirectory(const wchar_t* path) {
  std::string p = Utf8(path);
  if (mkdir(p.c_str(), 0777) == 0) return true;
  // Saved before stat, which can replace errno, because the exception must carry the mkdir
  // failure.
  int err = errno;
  struct stat st;
  if (err == EEXIST && stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
  throw fs::filesystem_error("create_directory", fs::path(p), std::error_code(err, std::generic_category()));
}
int QvRemoveDirectory(const wchar_t* path) { return RemoveDirectoryW(path); }
int QvSetCurrentDirectory(const wchar_t* path) { return SetCurrentDirectoryW(path); }
// Answers what chdir does, 0 for success and -1 for failure, the reverse of QvSetCurrentDirectory.
int QvChangeDir(const wchar_t* path) { return chdir(Utf8(path).c_str()); }
unsigned int QvGetCurrentDirectory(unsigned int size, wchar_t* buf) {
  return GetCurrentDirectoryW(size, buf);
}
unsigned int QvGetFullPathName(const wchar_t* path, unsigned int size, wchar_t* buf,
                               wchar_t** file_part) {
  return GetFullPathNameW(path, size, buf, file_part);
}
unsigned int QvGetShortPathName(const wchar_t* path, wchar_t* buf, unsigned int size) {
  return GetShortPathNameW(path, buf, size);
}
unsigned int QvGetTempFileName(const wchar_t* folder, const wchar_t* prefix, unsigned int number,
                               wchar_t* buf) {
  return GetTempFileNameW(folder, prefix, number, buf);
}
int QvGetDiskFreeSpace(const wchar_t* root, unsigned int* spc, unsigned int* bps,
                       unsigned int* free_clusters, unsigned int* total_clusters) {
  return GetDiskFreeSpaceW(root, spc, bps, free_clusters, total_clusters);
}
int QvGetVolumeInformation(const wchar_t* root, wchar_t* volume_name, unsigned int volume_size,
                           unsigned int* serial, unsigned int* max_component, unsigned int* flags,
                           wchar_t* fs_name, unsigned int fs_size) {
  return GetVolumeInformationW(root, volume_name, volume_size, serial, max_component, flags,
                               fs_name, fs_size);
}
int QvSetVolumeLabel(const wchar_t* root, const wchar_t* label) {
  return SetVolumeLabelW(root, label);
}
int QvGetDriveType(const wchar_t* path) {
  // Shifts the Win32 numbering down by one: 3 becomes 2 and 1 becomes 0. A 0 would wrap to a huge
  // unsigned value, which the next line turns into 6.
  unsigned int t = GetDriveTypeW(path) - 1;
  return t >= 6 ? 6 : static_cast<int>(t);
}
void QvTryGetFreeDiskSpaceEx(const wchar_t* root, long long& available, long long& total) {
  // The throwing overload is used, so neither output is written when the volume cannot be read.
  // The totals are 64-bit bytes and escape the 32-bit cluster limit of GetDiskFreeSpaceW.
  fs::space_info info = fs::space(fs::path(Utf8(root)));
  available = static_cast<long long>(info.available);
  total = static_cast<long long>(info.capacity);
}
int QvGetLastError() { return QvWin32ErrorFromErrno(errno); }
int QvGetLastErrno() { return errno; }

std::string QvGetSystemErrorText(unsigned int code) {
  char buf[4096];
  buf[0] = '\0';
  int err = QvErrnoFromWin32Error(static_cast<int>(code));
  // GNU strerror_r answers a pointer that may or may not be buf.
  const char* text = strerror_r(err, buf, sizeof buf);
  return text ? std::string(text) : std::string();
}

void QvSleep(unsigned int ms) { Sleep(ms); }
// Milliseconds in 64 bits, so it does not wrap as GetTickCount does. 3 s and 250000000 ns give
// 3250.
unsigned long long QvGetTickCount64() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<unsigned long long>(ts.tv_sec) * 1000 +
         static_cast<unsigned long long>(ts.tv_nsec) / 1000000;
}
int QvQueryPerformanceCounter(_LARGE_INTEGER* c) { return QueryPerformanceCounter(c); }
int QvQueryPerformanceFrequency(_LARGE_INTEGER* f) { return QueryPerformanceFrequency(f); }
unsigned int QvExpandEnvironmentStrings(const wchar_t* src, wchar_t* dst, unsigned int size) {
  return ExpandEnvironmentStringsW(src, dst, size);
}
unsigned int QvGetCurrentProcessId() { return GetCurrentProcessId(); }

// Checks the file system type first, then the folder's own case-fold flag, since on ext4 that is
// set per folder. When neither query works, for example on a missing folder, the answer is true.
bool QvFileSystemIsCaseSensitive(const std::string& folder) {
  struct statfs sfs;
  if (statfs(folder.c_str(), &sfs) == 0) {
    constexpr long kExfatMagic = 0x2011BAB0;
    if (sfs.f_type == MSDOS_SUPER_MAGIC || sfs.f_type == kExfatMagic) return false;
  }
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    int attr = 0;
    bool folded = ioctl(fd, FS_IOC_GETFLAGS, &attr) == 0 && (attr & FS_CASEFOLD_FL);
    close(fd);
    if (folded) return false;
  }
  return true;
}

}  // namespace QvLib

using namespace QvLib;

void* CreateFileW(const wchar_t* name, unsigned int access, unsigned int share,
                  _SECURITY_ATTRIBUTES*, unsigned int disposition, unsigned int flags, void*) {
  if (!name) {
    _qvlib_assert(kUnit, __LINE__);
    errno = EINVAL;
    return nullptr;
  }
  if (disposition > kQvTruncateExisting) {
    errno = EINVAL;
    return nullptr;
  }
  return QvOpenWin32Stream(Utf8(name), access, share, disposition, flags);
}

// The handle is dead after this call even when it reports failure. Buffered bytes are written out
// here, so a full disk may first show up as a failed close; a null handle answers 0.
int CloseHandle(void* h) { return h && std::fclose(static_cast<FILE*>(h)) == 0; }

int ReadFile(void* h, void* buf, unsigned int n, unsigned int* done, _OVERLAPPED*) {
  if (!h) {
    errno = EBADF;
    return 0;
  }
  auto* f = static_cast<FILE*>(h);
  size_t got = std::fread(buf, 1, n, f);
  if (done) *done = static_cast<unsigned int>(got);
  // Bytes that arrived before an error still count as success. The stream's error flag stays set,
  // so a following read that gets nothing reports the failure.
  return !(got == 0 && std::ferror(f));
}

int WriteFile(void* h, const void* buf, unsigned int n, unsigned int* done, _OVERLAPPED*) {
  if (!h) {
    errno = EBADF;
    return 0;
  }
  // Success means stdio accepted the bytes; they may still sit in its buffer until a flush, a seek
  // or CloseHandle.
  size_t put = std::fwrite(buf, 1, n, static_cast<FILE*>(h));
  if (done) *done = static_cast<unsigned int>(put);
  return put == n;
}

int SetFilePointerEx(void* h, _LARGE_INTEGER distance, _LARGE_INTEGER* new_pos,
                     unsigned int origin) {
  if (!h || origin > 2) {
    errno = EINVAL;
    return 0;
  }
  auto* f = static_cast<FILE*>(h);
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
  // On a stream open for both reading and writing, C requires a reposition or flush when switching
  // from writing to reading. This seek serves as one, even with distance 0 from the current
  // position.
  if (fseeko(f, distance.QuadPart, whence) != 0) return 0;
  if (new_pos) new_pos->QuadPart = ftello(f);
  return 1;
}

int DeleteFileW(const wchar_t* path) { return std::remove(Utf8(path).c_str()) == 0; }
int MoveFileW(const wchar_t* from, const wchar_t* to) {
  return std::rename(Utf8(from).c_str(), Utf8(to).c_str()) == 0;
}
int CreateDirectoryW(const wchar_t* path, _SECURITY_ATTRIBUTES*) {
  return mkdir(Utf8(path).c_str(), 0777) == 0;
}
int RemoveDirectory(const char* path) { return path && std::remove(path) == 0; }
int RemoveDirectoryW(const wchar_t* path) { return RemoveDirectory(Utf8(path).c_str()); }
int SetCurrentDirectoryW(const wchar_t* path) { return chdir(Utf8(path).c_str()) == 0; }

unsigned int GetCurrentDirectoryW(unsigned int size, wchar_t* buf) {
  std::error_code ec;
  std::wstring cwd = QvToWstring(fs::current_path(ec).string());
  if (ec || !CopyWide(cwd, buf, size)) return 0;
  // The count includes the terminator: "/tmp" answers 5, where GetFullPathNameW would answer 4. A
  // buffer that is too small gives 0, not the size needed.
  return static_cast<unsigned int>(cwd.size() + 1);
}

// Answers the length without the terminator when the text fits, and otherwise the size needed with
// it. "/a/b" answers 4 for size 5 but 5 for size 4, so a result below size means that buf was
// filled. Nothing is written to buf or file_part when the buffer is too small.
unsigned int GetFullPathNameW(const wchar_t* path, unsigned int size, wchar_t* buf,
                              wchar_t** file_part) {
  std::wstring full;
  try {
    // Thrown only to reach the handler below, where a null path and a failed lookup of the working
    // directory end alike.
    if (!path) throw std::invalid_argument("null path");
    full = QvToWstring(FullNormalPath(Utf8(path)));
  } catch (...) {
    if (file_part) *file_part = nullptr;
    return 0;
  }
  if (full.size() >= size || !buf) return static_cast<unsigned int>(full.size() + 1);
  std::wmemcpy(buf, full.c_str(), full.size() + 1);
  if (file_part) {
    // For "/a/b" the last separator is at 2, so file_part points at "b". A path ending in a slash
    // leaves it at the terminator, an empty name.
    size_t sep = full.find_last_of(L"/\\");
    *file_part = buf + (sep == std::wstring::npos ? 0 : sep + 1);
  }
  return static_cast<unsigned int>(full.size());
}

// With a null buf the result comes from malloc and the caller must release it with free; size is
// then the room to allocate, and 0 is refused. A caller's own buffer is never freed here.
wchar_t* _wfullpath(wchar_t* buf, const wchar_t* path, unsigned long size) {
  bool allocated = false;
  if (!buf) {
    if (size == 0) return nullptr;
    buf = static_cast<wchar_t*>(std::malloc(size * sizeof(wchar_t)));
    if (!buf) return nullptr;
    allocated = true;
  }
  unsigned int n = GetFullPathNameW(path, static_cast<unsigned int>(size), buf, nullptr);
  // Both failure forms of GetFullPathNameW: 0 for an error, and size or more when the text did not
  // fit.
  if (n == 0 || n >= size) {
    if (allocated) std::free(buf);
    return nullptr;
  }
  return buf;
}

// The path stands as its own short form. The answer is its length whether or not it was copied;
// with a non-null buf, the copy took place exactly when the answer is below size.
unsigned int GetShortPathNameW(const wchar_t* path, wchar_t* buf, unsigned int size) {
  if (!path) return 0;
  size_t len = std::wcslen(path);
  if (buf && len + 1 <= size) std::wmemcpy(buf, path, len + 1);
  return static_cast<unsigned int>(len);
}

// Tries numbered names from a starting point until an exclusive create succeeds, going through 1
// to 0xFFFF at most once. A nonzero number is also just a starting point: if 5 is taken, 6 is
// tried next. The caller must give buf room for the whole name, as no size is passed.
unsigned int GetTempFileNameW(const wchar_t* folder, const wchar_t* prefix, unsigned int number,
                              wchar_t* buf) {
  if (!folder || !buf) return 0;
  std::wstring pre = prefix ? prefix : L"";
  unsigned int start = number & 0xFFFF;
  if (start == 0) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    start = static_cast<unsigned int>(ms % 0xFFFF);
    unsigned int last = g_last_temp_number.load();
    // Skips names just handed out. With last 105 and start 100 the difference is 5, so the search
    // begins at 106; with start 106 the unsigned difference wraps to a huge value and 106 stays.
    if (last - start <= 9) start = last + 1;
    // 0 is the failure answer, so it can never be a file's number; last + 1 can also step past
    // 0xFFFF.
    if (start == 0 || start > 0xFFFF) start = 1;
  }
  unsigned int n = start;
  do {
    wchar_t name[1025];
    int len = std::swprintf(name, 1025, L"%ls/%ls_%u", folder, pre.c_str(), n);
    if (len < 0) {
      errno = ENAMETOOLONG;
      return 0;
    }
    std::string utf8 = QvToUtf8(name);
    // O_EXCL makes the existence test and the creation one step, so two callers cannot both win a
    // name.
    int fd = open(utf8.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      std::wmemcpy(buf, name, static_cast<size_t>(len) + 1);
      if (number == 0) g_last_temp_number.store(n);
      return n;
    }
    if (errno != EEXIST) return 0;  // a missing or unwritable folder: nothing reserved
    // Wraps past 0, and the loop ends on returning to start, when every number has been found
    // taken.
    n = n >= 0xFFFF ? 1 : n + 1;
  } while (n != start);
  errno = EEXIST;
  return 0;
}

// Two different failures: kQvAttrInvalid when the path cannot be examined, 0xFFFF when it exists
// but its mode maps to no attributes.
unsigned int GetFileAttributesW(const wchar_t* path) {
  std::string p = Utf8(path);
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return kQvAttrInvalid;
  QvStatAttributes a = getStatAttributes(static_cast<unsigned short>(st.st_mode));
  if (a.bits == kQvAttrInvalid) return 0xFFFF;
  unsigned int bits = a.bits & 0xFFFF;
  // Trailing slashes are dropped so the hidden-name test sees the folder's name; the size test
  // keeps a lone "/" intact.
  std::string last = p;
  while (last.size() > 1 && last.back() == '/') last.pop_back();
  if (QvIsHiddenName(last)) bits |= kQvAttrHidden;
  return bits;
}

int SetFileAttributes(const char* path, unsigned int attributes) {
  if (!path) return 0;
  return QvApplyModeToFile(path, QvModeFromAttributes(attributes, false));
}
int SetFileAttributesW(const wchar_t* path, unsigned int attributes) {
  return SetFileAttributes(Utf8(path).c_str(), attributes);
}

int GetDiskFreeSpaceW(const wchar_t* root, unsigned int* spc, unsigned int* bps,
                      unsigned int* free_clusters, unsigned int* total_clusters) {
  struct statvfs sv;
  if (statvfs(Utf8(root).c_str(), &sv) != 0) return 0;
  if (spc) *spc = static_cast<unsigned int>(sv.f_frsize ? sv.f_frsize : sv.f_bsize);
  // One byte per sector makes the usual product come out right: with 4096-byte blocks, 4096
  // sectors of 1 byte make a cluster.
  if (bps) *bps = 1;
  // Clamped, because a plain cast would drop the high bits and make a huge volume look small. With
  // 4096-byte blocks the limit is about 16 TiB. f_bavail counts the blocks open to unprivileged
  // users.
  if (free_clusters) *free_clusters = static_cast<unsigned int>(std::min<uint64_t>(sv.f_bavail, 0xFFFFFFFFu));
  if (total_clusters) *total_clusters = static_cast<unsigned int>(std::min<uint64_t>(sv.f_blocks, 0xFFFFFFFFu));
  return 1;
}

int GetVolumeInformationW(const wchar_t* root, wchar_t* volume_name, unsigned int volume_size,
                          unsigned int* serial, unsigned int* max_component, unsigned int* flags,
                          wchar_t* fs_name, unsigned int fs_size) {
  struct statvfs sv;
  if (statvfs(Utf8(root).c_str(), &sv) != 0) {
    if (errno == ENOTDIR || errno == ENOENT) errno = ENODEV;  // reported as "not ready"
    return 0;
  }
  // The file system id in decimal serves as both the volume name and the file system name, and its
  // low 32 bits as the serial. A name buffer that is too small is left untouched and the call
  // still succeeds.
  std::wstring id = std::to_wstring(static_cast<unsigned long>(sv.f_fsid));
  if (volume_name) CopyWide(id, volume_name, volume_size);
  if (fs_name) CopyWide(id, fs_name, fs_size);
  if (serial) *serial = static_cast<unsigned int>(sv.f_fsid);
  if (max_component) *max_component = static_cast<unsigned int>(sv.f_namemax);
  if (flags) *flags = static_cast<unsigned int>(sv.f_flag);
  return 1;
}

int SetVolumeLabelW(const wchar_t*, const wchar_t*) { return 1; }

// 3 for an existing folder, 1 for anything else, including null; QvGetDriveType turns these into 2
// and 0.
unsigned int GetDriveTypeW(const wchar_t* path) {
  struct stat st;
  return path && stat(Utf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 3 : 1;
}

unsigned int GetCurrentProcessId() { return static_cast<unsigned int>(getpid()); }
// The pthread handle as a number. It tells live threads apart, but the value may come back once a
// thread has ended.
unsigned long GetCurrentThreadId() { return static_cast<unsigned long>(pthread_self()); }
void Sleep(unsigned int ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  // nanosleep stores the time left in ts, so a signal resumes the rest instead of cutting the
  // sleep short or starting it over.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
// Wraps to 0 after 2^32 ms, about 49.7 days, so compare two readings by unsigned subtraction.
unsigned int GetTickCount() {
  return static_cast<unsigned int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now().time_since_epoch())
                                       .count());
}
int QueryPerformanceCounter(_LARGE_INTEGER* c) {
  if (!c) return 0;
  c->QuadPart = ClockNs(CLOCK_MONOTONIC_RAW);
  return c->QuadPart != 0;
}
int QueryPerformanceFrequency(_LARGE_INTEGER* f) {
  if (!f) return 0;
  timespec ts{};
  if (clock_getres(CLOCK_MONOTONIC_RAW, &ts) != 0) return 0;
  f->QuadPart = static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  return f->QuadPart != 0;
}
unsigned int GetLastError() { return static_cast<unsigned int>(QvGetLastError()); }
// Stored as an errno value, so a later failing library call on the same thread replaces it.
void SetLastError(unsigned int code) { errno = QvErrnoFromWin32Error(static_cast<int>(code)); }

unsigned int FormatMessageW(unsigned int flags, const void*, unsigned int code, unsigned int,
                            wchar_t* buf, unsigned int size, va_list*) {
  std::wstring text = QvToWstring(QvGetSystemErrorText(code));
  if (text.empty()) return 0;
  // In this mode buf is really the address of a wchar_t*, which receives a malloc block that the
  // caller releases through LocalFree; size is ignored.
  if (flags & kQvFormatMessageAllocateBuffer) {
    auto* mem = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (!mem || !buf) {
      std::free(mem);
      return 0;
    }
    std::wmemcpy(mem, text.c_str(), text.size() + 1);
    *reinterpret_cast<wchar_t**>(buf) = mem;
    return static_cast<unsigned int>(text.size());
  }
  if (!buf || size == 0) return 0;
  size_t n = std::min<size_t>(text.size() + 1, size);
  std::wmemcpy(buf, text.c_str(), n);  // no terminator when the buffer is too small, as on Win32
  // Counts without the terminator: a 10-character text in a large buffer copies 11 and answers 10.
  return static_cast<unsigned int>(n - 1);
}

void* LocalFree(void* mem) {
  std::free(mem);
  return nullptr;
}

// Replaces each %NAME% that is set and leaves unknown names, and "%%", as they stand. With
// HOME=/root, "%HOME%/x" becomes "/root/x" and the answer is 8, terminator included. That size is
// answered even when dst is null or too small, and then nothing is written.
unsigned int ExpandEnvironmentStringsW(const wchar_t* src, wchar_t* dst, unsigned int size) {
  std::wstring text = src ? src : L"";
  size_t pos = 0;
  for (;;) {
    size_t open = text.find(L'%', pos);
    if (open == std::wstring::npos) break;
    size_t close = text.find(L'%', open + 1);
    if (close == std::wstring::npos) break;
    std::string name = QvToUtf8(text.substr(open + 1, close - open - 1));
    const char* value = name.empty() ? nullptr : std::getenv(name.c_str());
    if (value) {
      std::wstring wide = QvToWstring(value);
      text.replace(open, close - open + 1, wide);
      // Continues after the inserted value, so percent signs inside it are not expanded again and
      // a variable that names itself cannot loop forever.
      pos = open + wide.size();
    } else {
      pos = close + 1;
    }
  }
  if (text.size() < size && dst) std::wmemcpy(dst, text.c_str(), text.size() + 1);
  return static_cast<unsigned int>(text.size() + 1);
}
