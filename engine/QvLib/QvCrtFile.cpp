// The C runtime's wide-path file functions on POSIX: convert the path to UTF-8, make the system call.
#include "QvLib/QvCrtFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <filesystem>
#include <libgen.h>
#include <new>
#include <string>
#include <unistd.h>

#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"

using QvLib::QvToUtf8;

namespace {

// Copies text and its terminator into buf of size characters; false (nothing written) when it does
// not fit.
bool CopyWide(const std::wstring& text, wchar_t* buf, size_t size) {
  // The terminator counts towards size, so "abc" needs a size of at least 4. Checking before
  // copying leaves buf unchanged on false, and callers that truncate do so themselves afterwards.
  if (text.size() + 1 > size) return false;
  std::wmemcpy(buf, text.c_str(), text.size() + 1);
  return true;
}

// Returns the folder in the system's own byte encoding, or an empty string on failure. Only
// ERANGE, meaning the buffer was too small, leads to another try, with buffers doubling from 4096
// bytes to 1 MiB.
std::string CurrentFolder() {
  std::string out;
  char stack_buf[1024];
  if (getcwd(stack_buf, sizeof stack_buf)) return stack_buf;
  if (errno != ERANGE) return out;
  for (size_t n = 4096; n <= (1u << 20); n *= 2) {
    std::string big(n, '\0');
    // Going through c_str() drops the unused zero bytes behind the path, which returning big
    // itself would keep as part of the string.
    if (getcwd(big.data(), n)) return std::string(big.c_str());
    if (errno != ERANGE) break;
  }
  return out;
}

// Never returns null: if the failure hook comes back, bad_alloc is thrown. The memory comes from
// malloc, so whoever receives it releases it with free, not delete.
wchar_t* AllocWide(size_t count) {
  auto* p = static_cast<wchar_t*>(std::malloc(count * sizeof(wchar_t)));
  if (!p) {
    _qvlib_malloc_failure();
    throw std::bad_alloc();
  }
  return p;
}

}  // namespace

int fopen_s(FILE** stream, const char* path, const char* mode) {
  if (!stream || !path || !mode) return EINVAL;
  *stream = std::fopen(path, mode);
  return 0;
}

int _wfopen_s(FILE** stream, const wchar_t* path, const wchar_t* mode) {
  if (!stream || !path || !mode) return EINVAL;
  *stream = std::fopen(QvToUtf8(path).c_str(), QvToUtf8(mode).c_str());
  return *stream ? 0 : 1;
}

FILE* _wfsopen(const wchar_t* path, const wchar_t* mode, int /*share*/) {
  FILE* f = nullptr;
  // The result can be ignored because f is null after a rejected argument as well as after a
  // failed open.
  _wfopen_s(&f, path, mode);
  return f;
}

// In these one-line wrappers the temporary UTF-8 string lives until the end of the full
// expression, so the pointer from c_str() stays valid during the system call.
int _wunlink(const wchar_t* path) { return unlink(QvToUtf8(path).c_str()); }
int _wremove(const wchar_t* path) { return std::remove(QvToUtf8(path).c_str()); }
int _wrename(const wchar_t* from, const wchar_t* to) {
  return std::rename(QvToUtf8(from).c_str(), QvToUtf8(to).c_str());
}
int _waccess(const wchar_t* path, int mode) { return access(QvToUtf8(path).c_str(), mode); }
int _wchdir(const wchar_t* path) { return chdir(QvToUtf8(path).c_str()); }
int _wrmdir(const wchar_t* path) { return rmdir(QvToUtf8(path).c_str()); }
int _wsymlink(const wchar_t* target, const wchar_t* link) {
  return symlink(QvToUtf8(target).c_str(), QvToUtf8(link).c_str());
}
int _wmkdir(const wchar_t* path) { return mkdir(QvToUtf8(path).c_str(), 0700); }
int _wchmod(const wchar_t* path, int mode) {
  // The mask drops group, other, execute and special bits: 0644 becomes 0600, and 0444 becomes
  // 0400.
  return chmod(QvToUtf8(path).c_str(), static_cast<mode_t>(mode) & 0600);
}
int _wstat32i64(const wchar_t* path, struct stat* st) {
  if (!st) return EINVAL;
  return lstat(QvToUtf8(path).c_str(), st);
}

int _treadlink(const wchar_t* path, wchar_t* buf, int size) {
  if (!path || !buf || size <= 0) return -1;
  char local[1024];
  // readlink adds no terminator, so one byte of local is held back for it.
  size_t limit = std::min<size_t>(static_cast<size_t>(size), sizeof local - 1);
  ssize_t n = readlink(QvToUtf8(path).c_str(), local, limit);
  if (n < 0) return -1;
  local[n] = '\0';
  std::wstring wide = QvLib::QvToWstring(std::string(local, static_cast<size_t>(n)));
  // With size 4 and a link holding "abcdef", readlink delivers "abcd"; four characters plus a
  // terminator do not fit, so "abc" is stored. The result is still 4, since it counts the bytes
  // read and not the characters stored.
  if (!CopyWide(wide, buf, static_cast<size_t>(size))) {
    size_t keep = static_cast<size_t>(size) - 1;
    std::wmemcpy(buf, wide.c_str(), keep);
    buf[keep] = L'\0';
  }
  return static_cast<int>(n);
}

int _wmktemp_s(wchar_t* templ, unsigned long size) {
  if (!templ || size == 0) return EINVAL;
  size_t len = wcsnlen(templ, size);
  // A length equal to size means no terminator was found within the buffer. The test for fewer
  // than six characters must come before the comparison, which would otherwise start ahead of
  // templ.
  if (len == size || len < 6 || std::wcscmp(templ + len - 6, L"XXXXXX") != 0) return EINVAL;
  std::string name = QvToUtf8(templ);
  // mkstemp rewrites the six X's in place, hence the mutable copy in name. Closing the descriptor
  // leaves the empty file behind, which keeps the name reserved.
  int fd = mkstemp(name.data());
  if (fd < 0) return errno;
  close(fd);
  std::wstring wide = QvLib::QvToWstring(name);
  if (!CopyWide(wide, templ, size)) {
    // The caller never learns this name, so the file just created is removed and not left stray.
    unlink(name.c_str());
    return 80;
  }
  return 0;
}

int _wsplitpath_s(const wchar_t* path, wchar_t* drive, unsigned long drive_size, wchar_t* dir,
                  unsigned long dir_size, wchar_t* name, unsigned long name_size, wchar_t* ext,
                  unsigned long ext_size) {
  if (!path) return EINVAL;
  // A buffer and its size must agree: null goes with 0, and non-null with a size above 0.
  auto bad = [](const wchar_t* p, unsigned long n) { return (!p && n != 0) || (p && n == 0); };
  if (bad(drive, drive_size) || bad(dir, dir_size) || bad(name, name_size) || bad(ext, ext_size))
    return EINVAL;
  if (drive || name || ext || !dir) return 0;
  std::string utf8 = QvToUtf8(path);
  // dirname may modify its argument and may return a pointer into it or into static storage, so it
  // works on a local copy and its result is copied at once. "/a/b.txt" gives "/a/", "b.txt" gives
  // "./", and "/" stays "/" without a second slash.
  std::string folder = dirname(utf8.data());
  if (folder.empty() || folder.back() != '/') folder += '/';
  std::wstring wide = QvLib::QvToWstring(folder);
  if (!CopyWide(wide, dir, dir_size)) {
    // Cannot wrap around, because a non-null dir with size 0 was rejected above.
    size_t keep = dir_size - 1;
    std::wmemcpy(dir, wide.c_str(), keep);
    dir[keep] = L'\0';
  }
  return 0;
}

wchar_t* _wgetcwd(wchar_t* buf, int size) {
  std::wstring wide = QvLib::QvToWstring(CurrentFolder());
  if (wide.empty()) {
    errno = ERANGE;
    return nullptr;
  }
  if (buf) {
    if (size <= 0 || !CopyWide(wide, buf, static_cast<size_t>(size))) {
      errno = ERANGE;
      return nullptr;
    }
    return buf;
  }
  // Taking the larger of the two counts guarantees that the copy below fits, even when size is
  // zero, negative or too small.
  size_t count = std::max<size_t>(size > 0 ? static_cast<size_t>(size) : 0, wide.size() + 1);
  wchar_t* out = AllocWide(count);
  CopyWide(wide, out, count);
  return out;
}

wchar_t* _wgetdcwd(int /*drive*/, wchar_t* buf, int size) {
  std::error_code ec;
  std::wstring wide = QvLib::QvToWstring(std::filesystem::current_path(ec).string());
  if (ec || wide.empty()) {
    errno = ec ? ec.value() : ERANGE;
    return nullptr;
  }
  // The folder "/tmp" needs 4 * (4 + 1) = 20 bytes. The check applies to a null buf too, so here a
  // small size fails with ERANGE, whereas _wgetcwd enlarges the allocation.
  size_t need = 4 * (wide.size() + 1);
  if (size < 0 || static_cast<size_t>(size) < need) {
    errno = ERANGE;
    return nullptr;
  }
  if (!buf) buf = AllocWide(static_cast<size_t>(size) / sizeof(wchar_t));
  CopyWide(wide, buf, static_cast<size_t>(size) / sizeof(wchar_t));
  return buf;
}

char* _getdcwd(int /*drive*/, char* buf, int size) {
  // A size of zero or less is passed as 0, which getcwd rejects with EINVAL when buf is not null.
  return getcwd(buf, size > 0 ? static_cast<size_t>(size) : 0);
}

int _getdrive() { return 3; }

long _get_osfhandle(int fd) { return fd; }
