// Status to find data (statx, for the birth time) and find data to the information record.
#include "QvLib/QvFileInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

#include "QvLib/QvFileSpecCore.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"

namespace QvLib {

namespace {

// Reading runs in stages: getFileInfo builds an absolute UTF-8 path, getFindFileData runs statx on
// it and packs mode, size and UTC ticks into a find-data record, and processTimestamp turns the
// ticks into local stamps. The DateTime overload and both QvCheckForNewerFile functions build on
// that chain. Setting times runs the other way, from local stamps to UTC and through SetFileTime
// to utimensat. Both directions share this constant, the Unix epoch in 100 ns ticks since 1601,
// added when reading and subtracted when writing.
constexpr long long kUnixEpochTicks = 116444736000000000LL;

bool IsZero(const _FILETIME& f) { return f.dwLowDateTime == 0 && f.dwHighDateTime == 0; }

QvTimeStamp NowLocal() {
  QvTimeStamp now;
  now.SetFromLocalTime();
  return now;
}

}  // namespace

void ToWin32FindData(const QvWin32FindData& in, _WIN32_FIND_DATAW& out) { out = in; }
void FromWin32FindData(const _WIN32_FIND_DATAW& in, QvWin32FindData& out) { out = in; }

// A file system may hold any 64-bit time (tmpfs does); one outside the FILETIME calendar (1601 to 9999)
// is held at its nearest end, never multiplied past the 64-bit range.
_FILETIME fromTimeT(time_t t) {
  constexpr long long kFirst = -11644473599LL;  // 1601-01-01 00:00:01 UTC (0 ticks means "no time")
  constexpr long long kLast = 253402300799LL;   // 9999-12-31 23:59:59 UTC
  // Clamping comes before the multiplication, so the product fits in 64 bits. The lowest result is
  // 10000000 ticks, which IsZero does not take for a missing time; t = 0 gives 116444736000000000.
  const long long seconds = std::clamp(static_cast<long long>(t), kFirst, kLast);
  return QvMakeFileTime(seconds * 10000000LL + kUnixEpochTicks);
}

bool getFindFileData(const char* path, _WIN32_FIND_DATAW* data, bool follow) {
  if (!path || !data) return false;
  struct statx sx;
  // Without following, a final symbolic link is described itself, so a dangling link still
  // succeeds; with following it fails.
  if (statx(AT_FDCWD, path, follow ? 0 : AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
    return false;
  const unsigned short mode = static_cast<unsigned short>(sx.stx_mode);
  std::string p(path);
  size_t slash = p.rfind('/');
  std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
  std::wstring wide = QvToWstring(last);
  // At most 1023 characters plus the terminator fit. A longer name leaves cFileName as the caller
  // set it, which is why getFileInfo zeroes the record first.
  if (wide.size() < 1024) std::wmemcpy(data->cFileName, wide.c_str(), wide.size() + 1);
  QvStatAttributes a = getStatAttributes(mode);
  uint32_t word = a.with_mode;
  // A leading dot marks a hidden file, as in ".profile"; "." fails the length test and ".." is
  // excluded by name. The invalid word is left alone so that it stays recognizable.
  if (word != kQvAttrInvalid && last.size() >= 2 && last[0] == '.' && last != "..") word |= kQvAttrHidden;
  data->dwFileAttributes = word;
  const time_t mtime = static_cast<time_t>(sx.stx_mtime.tv_sec);
  // The mask bit tells whether the file system supplied a birth time at all; zero seconds also
  // counts as none, and the modification time then stands in.
  const bool has_birth = (sx.stx_mask & STATX_BTIME) && sx.stx_btime.tv_sec != 0;
  data->ftCreationTime = fromTimeT(has_birth ? static_cast<time_t>(sx.stx_btime.tv_sec) : mtime);
  data->ftLastAccessTime = fromTimeT(static_cast<time_t>(sx.stx_atime.tv_sec));
  data->ftLastWriteTime = fromTimeT(mtime);
  data->nFileSizeHigh = static_cast<uint32_t>(sx.stx_size >> 32);
  data->nFileSizeLow = static_cast<uint32_t>(sx.stx_size);
  return true;
}

std::string getFullNormalizedPath(const std::string& path) {
  std::filesystem::path p(path);
  std::error_code ec;
  // If the current folder cannot be read, ec takes the error instead of an exception and the path
  // stays relative.
  if (!p.has_root_directory()) p = std::filesystem::current_path(ec) / p;
  // Purely textual: "/a/b/../c" becomes "/a/c" even when b is a symbolic link, and a trailing
  // slash is kept.
  return p.lexically_normal().string();
}

bool isRootDirectory(const std::string& path) {
  if (path.size() >= 2 && QvIsSeparator(path[0]) && QvIsSeparator(path[1]) && path.size() > 2) {
    std::wstring w = QvToWstring(path);
    if (QvSpecDriveLength(w) == w.size()) return true;  // a server and share name
  }
  // "/" and "///" are roots; an empty path is not.
  return !path.empty() && path.find_first_not_of('/') == std::string::npos;
}

QvTimeStamp processTimestamp(const _FILETIME& ft) {
  try {
    QvTimeStamp ts = QvFileTimeToQvTimeStamp(ft);
    if (ts.ConvertToLocalTime()) return ts;
  } catch (...) {
  }
  return NowLocal();
}

bool getFileInfo(const FidString& path, _fileinfo_QvTimeStamp* info, FI_DateInfo dates, bool follow) {
  if (!info || !path.IsInitialized()) return false;
  std::string utf8 = QvToUtf8(std::wstring(path.Ucode(), path.Length()));
  // The system calls take C strings, so an embedded NUL would silently name a different, shorter
  // path.
  if (utf8.find('\0') != std::string::npos) return false;
  std::string full = getFullNormalizedPath(utf8);
  const bool root = isRootDirectory(full);
  // With a trailing slash the last component would come out empty, and the system would follow a
  // final link even when follow is false. The root keeps its slash.
  if (!root && full.size() > 1 && full.back() == '/') full.pop_back();
  _WIN32_FIND_DATAW data;
  std::memset(&data, 0, sizeof data);
  if (!getFindFileData(full.c_str(), &data, follow)) return false;
  _fileinfo_QvTimeStamp got;
  if (dates == kFIDates) {
    _FILETIME write = data.ftLastWriteTime;
    QvTimeStamp last_write;
    if (!IsZero(write)) {
      last_write = processTimestamp(write);
    } else if (!IsZero(data.ftCreationTime)) {
      last_write = processTimestamp(data.ftCreationTime);
    } else {
      last_write = NowLocal();
    }
    got.lastWrite = last_write;
    got.lastAccess = IsZero(data.ftLastAccessTime) ? last_write : processTimestamp(data.ftLastAccessTime);
    got.creation = IsZero(data.ftCreationTime) ? last_write : processTimestamp(data.ftCreationTime);
  }
  uint16_t mode = static_cast<uint16_t>(data.dwFileAttributes >> 16);
  // A record without a mode in its high half gets one derived from the attribute bits, with the
  // folder case passed in separately.
  if (mode == 0) {
    mode = static_cast<uint16_t>(
        QvModeFromAttributes(data.dwFileAttributes & 0xFFFF, root || full.empty()));
  }
  got.mode = mode;
  got.attributes = data.dwFileAttributes & 0xFFFF;
  // The halves rejoin as high * 2^32 + low: high 1 and low 5 give 4294967301.
  got.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  got.name = FidString(data.cFileName);
  // The caller's former values move into got and are destroyed with it.
  swapFileInfo(got, *info);
  return true;
}

bool getFileInfo(const FidString& path, _fileinfo_DateTime* info, FI_DateInfo dates, bool follow) {
  if (!info) return false;
  _fileinfo_QvTimeStamp stamped;
  if (!getFileInfo(path, &stamped, dates, follow)) return false;
  _fileinfo_DateTime got;
  got.mode = stamped.mode;
  got.attributes = stamped.attributes;
  got.size = stamped.size;
  got.lastAccess = DateTime(stamped.lastAccess);
  got.lastWrite = DateTime(stamped.lastWrite);
  got.creation = DateTime(stamped.creation);
  got.name = stamped.name;
  swapFileInfo(got, *info);
  return true;
}

int QvCheckForNewerFile(const FidString& path, const QvTimeStamp& stamp, _fileinfo_DateTime* info) {
  // Here a null record is a caller error; the QvTimeStamp overload accepts null and uses a local
  // record.
  if (!info) {
    _qvlib_assert(L"src/QvLib/Src/QvFileIO", __LINE__);
    return 2;
  }
  if (!getFileInfo(path, info, kFIDates, true)) return 2;
  try {
    // Strictly earlier gives 1; equal times give 0. The link's target is what is compared, since
    // follow is true above.
    return static_cast<QvTimeStamp>(info->lastWrite) < stamp ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

// False also covers a path whose status cannot be read, for example when a folder on the way
// denies access.
bool existingFile(const FidString& path) {
  if (!path.IsInitialized()) return false;
  struct stat st;
  return stat(QvToUtf8(std::wstring(path.Ucode(), path.Length())).c_str(), &st) == 0;
}

int QvCheckForNewerFile(const FidString& path, const QvTimeStamp& stamp, _fileinfo_QvTimeStamp* info) {
  _fileinfo_QvTimeStamp local;
  if (!info) info = &local;
  if (!getFileInfo(path, info, kFIDates, true)) return 2;
  try {
    return info->lastWrite < stamp ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

bool QvSetFileTimeStamp(const FidString& path, const QvTimeStamp& modified, const QvTimeStamp* created,
                        const QvTimeStamp* accessed) {
  try {
    // The stamp is taken by value, so the caller's local time is not changed by the conversion. A
    // failed conversion throws to the handler below, before any file time is touched.
    auto utc = [](QvTimeStamp t) {
      if (!t.ConvertToUtcTime()) throw TimeStampNotValid();
      return static_cast<_FILETIME>(t);
    };
    _FILETIME m = utc(modified);
    // A null created or accessed takes the modified time, so SetFileTime gets three non-null times
    // from here.
    _FILETIME c = created ? utc(*created) : m;
    _FILETIME a = accessed ? utc(*accessed) : m;
    std::string p = QvToUtf8(std::wstring(path.Ucode(), path.Length()));
    return SetFileTime(p.c_str(), &c, &a, &m) != 0;
  } catch (...) {
    return false;
  }
}

}  // namespace QvLib

int SetFileTime(const char* path, const _FILETIME* /*created*/, const _FILETIME* accessed,
                const _FILETIME* modified) {
  if (!path) return 0;
  timespec ts[2];
  auto to_ts = [](const _FILETIME* f, timespec& out) {
    if (!f) {
      out.tv_sec = 0;
      // UTIME_OMIT in the nanoseconds tells utimensat to leave this time as it is; the seconds are
      // then ignored.
      out.tv_nsec = UTIME_OMIT;
      return;
    }
    long long ticks = QvLib::QvFileTimeValue(*f) - QvLib::kUnixEpochTicks;
    out.tv_sec = static_cast<time_t>(ticks / 10000000LL);  // whole seconds
    // Division truncates toward zero, so times before 1970 need rounding down: -5 ticks divide to
    // 0 and become -1 second, while exactly -10000000 ticks stay at -1.
    if (ticks < 0 && ticks % 10000000LL) --out.tv_sec;
    out.tv_nsec = 0;
  };
  to_ts(accessed, ts[0]);
  to_ts(modified, ts[1]);
  // Flags of 0 follow a final symbolic link, so the target's times change.
  return utimensat(AT_FDCWD, path, ts, 0) == 0;
}

#include "QvLib/QvFileIO.h"

namespace QvLib {

// Works through the bound name rather than the descriptor, so the handle need not be open.
bool QvFileIO::SetTimeStamp(const QvTimeStamp& modified, const QvTimeStamp* created,
                            const QvTimeStamp* accessed) {
  if (!name_ok_) return false;
  if (stream_) std::fflush(stream_);  // pending stdio output would move the time again
  return QvSetFileTimeStamp(FidString(name_), modified, created, accessed);
}

}  // namespace QvLib
