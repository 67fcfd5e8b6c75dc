// FindFile: the older directory search of the LHA engine. The same search as QvFindFile (literal
// folder part, "*" and "?" in the last component, links described, not followed), with DateTime times
// and without virtual operations, the link adjustment of the attribute word or per-entry accessors:
// callers read the public fields of the last accepted entry.
#pragma once

#include <cstdint>

#include "QvLib/DateTime.h"
#include "QvLib/FidString.h"
#include "QvLib/QvFileInfo.h"
#include "QvLib/QvFindFile.h"

namespace QvLib {

class FindFile {
 public:
  FindFile();
  FindFile(const FidString& spec, unsigned int include = 255, unsigned int exclude = 0,
           DotOrDotDot dots = kSkipDotOrDotDot);
  ~FindFile();
  FindFile(const FindFile&) = delete;
  FindFile& operator=(const FindFile&) = delete;

  void SetNewFileSpec(const FidString& spec, unsigned int include = 255, unsigned int exclude = 0,
                      DotOrDotDot dots = kSkipDotOrDotDot);
  bool FindTheNextFile(FidString& name);
  bool FindPossibleFile(FidString& name);
  void ProcessFileInfo();
  static DateTime ProcessTimeStamp(const _FILETIME& ft);
  bool GetEntireFileid(FidString& out) const;
  bool AttributesIncluded() const { return include == 255 || (include & attributes); }
  bool AttributesExcluded() const { return include != 0 && (exclude & attributes); }

  // The last accepted entry.
  unsigned int attributes = 0;
  DateTime creationTime;
  DateTime lastAccessTime;
  DateTime lastWriteTime;
  uint64_t size = 0;
  FidString name;
  FidString alternateName;
  FidString spec;
  unsigned int include = 255;
  unsigned int exclude = 0;
  DotOrDotDot dots = kSkipDotOrDotDot;

 private:
  QvFindCursor cursor_;
};

}  // namespace QvLib
