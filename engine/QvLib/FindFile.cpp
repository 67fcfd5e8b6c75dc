// The older search over the same search record as QvFindFile.
#include "QvLib/FindFile.h"

#include <cstring>

#include "QvLib/Fileid.h"
#include "QvLib/QvHooks.h"

namespace QvLib {

FindFile::FindFile() : record_(new QvWin32FindData) { std::memset(record_, 0, sizeof *record_); }

FindFile::FindFile(const FidString& s, unsigned int inc, unsigned int exc, DotOrDotDot d)
    : spec(s), include(inc), exclude(exc), dots(d), record_(new QvWin32FindData) {
  std::memset(record_, 0, sizeof *record_);
}

FindFile::~FindFile() {
  EndSearch();
  delete record_;
}

void FindFile::EndSearch() {
  if (handle_) {
    if (!QvFindClose(handle_)) _qvlib_interpret_api_failure(L"src/QvLib/Src/FindFile", __LINE__);
    handle_ = nullptr;
  }
  pending_ = false;
}

void FindFile::SetNewFileSpec(const FidString& s, unsigned int inc, unsigned int exc, DotOrDotDot d) {
  EndSearch();
  spec = s;
  include = inc;
  exclude = exc;
  dots = d;
}

bool FindFile::Fetch() {
  if (pending_) return true;
  record_->cAlternateFileName[0] = L'\0';
  if (!handle_) {
    handle_ = QvFindFirstFile(spec.Ucode(), record_);
    if (!handle_) return false;
  } else if (!QvFindNextFile(handle_, record_)) {
    return false;
  }
  pending_ = true;
  return true;
}

DateTime FindFile::ProcessTimeStamp(const _FILETIME& ft) {
  if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) return DateTime();
  return DateTime(processTimestamp(ft));
}

void FindFile::ProcessFileInfo() {
  creationTime = ProcessTimeStamp(record_->ftCreationTime);
  lastAccessTime = ProcessTimeStamp(record_->ftLastAccessTime);
  lastWriteTime = ProcessTimeStamp(record_->ftLastWriteTime);
  name = FidString(record_->cFileName);
  FidString alt(record_->cAlternateFileName);
  alt.StripTrailingBlanks();
  if (!alt.HasValue()) {
    alt = name;
    alt.Uppercase();
  }
  alternateName = alt;
  attributes = record_->dwFileAttributes;
  size = (static_cast<uint64_t>(record_->nFileSizeHigh) << 32) | record_->nFileSizeLow;
  pending_ = false;
}

bool FindFile::FindTheNextFile(FidString& out) {
  if (!spec.HasValue()) {
    out.MakeEmpty();
    return false;
  }
  for (;;) {
    if (!Fetch()) {
      out.MakeEmpty();
      return false;
    }
    ProcessFileInfo();
    if (name.IsDotOrDotDot()) {
      if (dots == kReportDotOrDotDot) break;
      continue;
    }
    if (!AttributesIncluded() || AttributesExcluded()) continue;
    break;
  }
  out = name;
  return true;
}

bool FindFile::FindPossibleFile(FidString& out) {
  if (!spec.HasValue() || !Fetch()) return false;
  ProcessFileInfo();
  out = name;
  return true;
}

bool FindFile::GetEntireFileid(FidString& out) const {
  Fileid f(spec, kVLPathsNoLimit);
  if (!f.IsInitialized() || !f.GetPath().HasValue() || !f.SetNameExt(name)) return false;
  out = f.GetFileid();
  return true;
}

}  // namespace QvLib
