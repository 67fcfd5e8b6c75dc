// QvZipSelection: which members an extraction, test or password check handles. An include entry or
// exclude name with a folder part ("\" or "/") is compared with the whole stored name; one without is
// compared with the stored name's last component, unless the include side is told to match whole
// paths (no-path or match-entire-filespec). A name with "*" or "?" (an include entry's wildcard flag)
// is a pattern; any other compares as a file name (letter case ignored, "/" equal to "\"). Without
// process-all, an empty include list selects nothing. Plain include names are looked up in a map
// built once, so a long include list is not scanned per member.
#pragma once

#include <map>
#include <vector>

#include "QvArcLib/Core/QvArcOptionItems.h"
#include "QvLib/FidString.h"

namespace QvArcLib {

class QvZipEntry;

struct QvZipSelectionRules {
  bool processAll = true;
  bool noPath = false;
  bool matchEntire = false;
  bool caseInsensitive = false;
  std::vector<QvExtractFile> includes;
  std::vector<QvLib::FidString> excludes;
};

class QvZipSelection {
 public:
  explicit QvZipSelection(const QvZipSelectionRules& rules);

  // Whether the member is handled; includeIndex is the matching include entry, -1 when no include
  // list was consulted.
  bool Selects(const QvZipEntry& entry, int& includeIndex) const;
  bool Included(const QvLib::FidString& storedName, int& includeIndex) const;
  bool Excluded(const QvLib::FidString& storedName) const;

 private:
  bool WholePath(const QvLib::FidString& spec) const;

  const QvZipSelectionRules& rules_;
  // Plain include names (whole paths with "/" separators, or last components) to their first index.
  std::map<QvLib::FidString, int> finder_;
};

}  // namespace QvArcLib
