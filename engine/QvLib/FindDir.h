// FindDir: walks the components of a path one at a time without touching the file system. A leading
// separator (either kind) comes out as "/"; a component is never empty ("a//b" gives a, /, b).
#pragma once

#include "QvLib/FidString.h"

namespace QvLib {

class FindDir {
 public:
  FindDir() = default;
  explicit FindDir(const FidString& path) { SetNewPath(path); }
  void SetNewPath(const FidString& path);
  // The next component; false (component untouched) when nothing is left.
  bool FindNextDirectory(FidString& component);

 private:
  std::wstring rest_;
  size_t pos_ = 0;
};

}  // namespace QvLib
