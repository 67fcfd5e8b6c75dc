// The older search over the same search record as QvFindFile.
#include "QvLib/FindFile.h"

#include <cstring>

#include "QvLib/Fileid.h"

namespace QvLib {

// Pulls records from the cursor, copies each into the public fields and filters on those fields.
// Since copying comes before filtering, the fields can describe a rejected entry once a search
// returns false.
FindFile::FindFile() = default;

FindFile::FindFile(const FidString& s, unsigned int inc, unsigned int exc, DotOrDotDot d)
    : spec(s), include(inc), exclude(exc), dots(d) {}

FindFile::~FindFile() = default;

void FindFile::SetNewFileSpec(const FidString& s, unsigned int inc, unsigned int exc, DotOrDotDot d) {
  cursor_.End();
  spec = s;
  include = inc;
  exclude = exc;
  dots = d;
}

DateTime FindFile::ProcessTimeStamp(const _FILETIME& ft) {
  // An all-zero time becomes a default DateTime instead of being converted.
  if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) return DateTime();
  return DateTime(processTimestamp(ft));
}

void FindFile::ProcessFileInfo() {
  const QvWin32FindData* rec = &cursor_.Record();
  creationTime = ProcessTimeStamp(rec->ftCreationTime);
  lastAccessTime = ProcessTimeStamp(rec->ftLastAccessTime);
  lastWriteTime = ProcessTimeStamp(rec->ftLastWriteTime);
  name = FidString(rec->cFileName);
  FidString alt(rec->cAlternateFileName);
  alt.StripTrailingBlanks();
  // Without a short name, the upper-cased long name stands in: "read.me" gives "READ.ME".
  if (!alt.HasValue()) {
    alt = name;
    alt.Uppercase();
  }
  alternateName = alt;
  attributes = rec->dwFileAttributes;
  // A high half of 1 and a low half of 0 give 4294967296 bytes.
  size = (static_cast<uint64_t>(rec->nFileSizeHigh) << 32) | rec->nFileSizeLow;
  cursor_.Taken();
}

bool FindFile::FindTheNextFile(FidString& out) {
  if (!spec.HasValue()) {
    out.MakeEmpty();
    return false;
  }
  for (;;) {
    if (!cursor_.Fetch(spec)) {
      out.MakeEmpty();
      return false;
    }
    ProcessFileInfo();
    // Dot entries are decided here alone; the attribute masks are not applied to them.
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
  // Takes one record unfiltered, and leaves the output untouched on failure.
  if (!spec.HasValue() || !cursor_.Fetch(spec)) return false;
  ProcessFileInfo();
  out = name;
  return true;
}

bool FindFile::GetEntireFileid(FidString& out) const {
  // Swaps the found name into the spec, which must have a folder part.
  Fileid f(spec, kVLPathsNoLimit);
  if (!f.IsInitialized() || !f.GetPath().HasValue() || !f.SetNameExt(name)) return false;
  out = f.GetFileid();
  return true;
}

}  // namespace QvLib
