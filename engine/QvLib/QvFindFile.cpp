// The search record (the collected paths and a cursor) and the filtering search class over it.
#include "QvLib/QvFindFile.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "QvLib/Fileid.h"
#include "QvLib/QvDirSearch.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"

namespace {

constexpr wchar_t kUnit[] = L"src/QvLib/Src/QvFindFile";

struct SearchRecord {
  std::vector<std::string> paths;
  uint32_t index = 0;
};

bool Describe(const std::string& path, _WIN32_FIND_DATAW* data) {
  return QvLib::getFindFileData(path.c_str(), data, false);
}

long long TimeT(const _FILETIME& f) {
  return (QvLib::QvFileTimeValue(f) - 116444736000000000LL) / 10000000LL;
}

void ToCrt(const _WIN32_FIND_DATAW& d, _tfinddata32i64_t* out) {
  out->attrib = d.dwFileAttributes & 0xFFFF;
  out->time_create = TimeT(d.ftCreationTime);
  out->time_access = TimeT(d.ftLastAccessTime);
  out->time_write = TimeT(d.ftLastWriteTime);
  out->size = static_cast<long long>((static_cast<uint64_t>(d.nFileSizeHigh) << 32) | d.nFileSizeLow);
  std::wmemcpy(out->name, d.cFileName, 1024);
}

}  // namespace

void* FindFirstFileW(const wchar_t* pattern, _WIN32_FIND_DATAW* data) {
  if (!pattern || !data) return nullptr;
  auto* rec = new SearchRecord;
  if (QvLib::QvCollectMatches(QvLib::QvToUtf8(pattern), rec->paths) && !rec->paths.empty() &&
      Describe(rec->paths[0], data))
    return rec;
  delete rec;
  return nullptr;
}

int FindNextFileW(void* handle, _WIN32_FIND_DATAW* data) {
  auto* rec = static_cast<SearchRecord*>(handle);
  if (!rec || !data) return 0;
  if (++rec->index >= rec->paths.size()) {
    rec->index = static_cast<uint32_t>(rec->paths.size());
    return 0;
  }
  return Describe(rec->paths[rec->index], data);
}

int FindClose(void* handle) {
  delete static_cast<SearchRecord*>(handle);
  return 1;
}

long _wfindfirst32i64(const wchar_t* pattern, _tfinddata32i64_t* data) {
  if (!data) return 0;
  _WIN32_FIND_DATAW d;
  std::memset(&d, 0, sizeof d);
  void* h = FindFirstFileW(pattern, &d);
  if (h) ToCrt(d, data);
  return reinterpret_cast<long>(h);
}

int _wfindnext32i64(long handle, _tfinddata32i64_t* data) {
  _WIN32_FIND_DATAW d;
  std::memset(&d, 0, sizeof d);
  if (!data || !FindNextFileW(reinterpret_cast<void*>(handle), &d)) return -1;
  ToCrt(d, data);
  return 1;
}

int _findclose(long handle) { return FindClose(reinterpret_cast<void*>(handle)); }

namespace QvLib {

void* QvFindFirstFile(const wchar_t* pattern, QvWin32FindData* data) {
  if (!data) {
    _qvlib_assert(kUnit, __LINE__);
    return nullptr;
  }
  _WIN32_FIND_DATAW d;
  ToWin32FindData(*data, d);
  void* h = FindFirstFileW(pattern, &d);
  if (h) FromWin32FindData(d, *data);
  return h;
}

int QvFindNextFile(void* handle, QvWin32FindData* data) {
  if (!data) {
    _qvlib_assert(kUnit, __LINE__);
    return 0;
  }
  _WIN32_FIND_DATAW d;
  ToWin32FindData(*data, d);
  int ok = FindNextFileW(handle, &d);
  if (ok) FromWin32FindData(d, *data);
  return ok;
}

int QvFindClose(void* handle) { return FindClose(handle); }

QvFindCursor::QvFindCursor() : record_(new QvWin32FindData) { std::memset(record_, 0, sizeof *record_); }

QvFindCursor::~QvFindCursor() {
  End();
  delete record_;
}

void QvFindCursor::End() {
  if (handle_) {
    if (!QvFindClose(handle_)) _qvlib_interpret_api_failure(kUnit, __LINE__);
    handle_ = nullptr;
  }
  pending_ = false;
}

bool QvFindCursor::Fetch(const FidString& pattern) {
  if (pending_) return true;
  record_->cAlternateFileName[0] = L'\0';
  if (!handle_) {
    handle_ = QvFindFirstFile(pattern.Ucode(), record_);
    if (!handle_) return false;
  } else if (!QvFindNextFile(handle_, record_)) {
    return false;
  }
  pending_ = true;
  return true;
}

QvFindFile::QvFindFile() = default;

QvFindFile::QvFindFile(const FidString& spec, unsigned int include, unsigned int exclude, DotOrDotDot dots)
    : spec_(spec), include_(include), exclude_(exclude), dots_(dots) {}

QvFindFile::~QvFindFile() = default;

void QvFindFile::SetNewFileSpec(const FidString& spec, unsigned int include, unsigned int exclude,
                                DotOrDotDot dots) {
  cursor_.End();
  spec_ = spec;
  include_ = include;
  exclude_ = exclude;
  dots_ = dots;
}

void QvFindFile::ProcessFileInfo() {
  const QvWin32FindData* rec = &cursor_.Record();
  auto stamp = [](const _FILETIME& f) {
    return f.dwLowDateTime == 0 && f.dwHighDateTime == 0 ? QvTimeStamp() : processTimestamp(f);
  };
  created_ = stamp(rec->ftCreationTime);
  accessed_ = stamp(rec->ftLastAccessTime);
  written_ = stamp(rec->ftLastWriteTime);
  name_ = FidString(rec->cFileName);
  FidString alt(rec->cAlternateFileName);
  alt.StripTrailingBlanks();
  if (!alt.HasValue()) {
    alt = name_;
    alt.Uppercase();
  }
  alt_name_ = alt;
  attributes_ = rec->dwFileAttributes;
  symlink_ = attributes_ & 0x8;
  if (symlink_) attributes_ = (attributes_ & ~0x480u) | 0x400u;
  size_ = (static_cast<uint64_t>(rec->nFileSizeHigh) << 32) | rec->nFileSizeLow;
  cursor_.Taken();
}

bool QvFindFile::FindTheNextFile(FidString& name) {
  if (!spec_.HasValue()) {
    name.MakeEmpty();
    return false;
  }
  for (;;) {
    if (!cursor_.Fetch(spec_)) {
      name.MakeEmpty();
      return false;
    }
    ProcessFileInfo();
    if (name_.IsDotOrDotDot()) {
      if (dots_ == kReportDotOrDotDot) break;
      continue;
    }
    if (!AttributesIncluded() || AttributesExcluded()) continue;
    break;
  }
  name = name_;
  return true;
}

bool QvFindFile::FindPossibleFile(FidString& name) {
  if (!spec_.HasValue() || !cursor_.Fetch(spec_)) return false;
  ProcessFileInfo();
  name = name_;
  return true;
}

bool QvFindFile::AttributesIncluded() const { return include_ == 255 || (include_ & attributes_); }

bool QvFindFile::AttributesExcluded() const { return include_ != 0 && (exclude_ & attributes_); }

bool QvFindFile::GetEntireFileid(FidString& out) const {
  Fileid spec(spec_, kVLPathsNoLimit);
  if (!spec.IsInitialized() || !spec.GetPath().HasValue()) return false;
  if (!spec.SetNameExt(name_)) return false;
  out = spec.GetFileid();
  return true;
}

bool QvFindFile::IsEmptyDirectory() const {
  if (!IsDirectory()) return false;
  FidString folder = FidGetDrivePath(spec_);
  // A spec without a folder part is relative: the entry's folder is then the name alone.
  FidString pattern = folder.HasValue() ? folder / name_ : name_;
  pattern /= L"*.*";
  QvFindFile inner(pattern, 255, 0, kSkipDotOrDotDot);
  FidString first;
  return !inner.FindTheNextFile(first);
}

}  // namespace QvLib
