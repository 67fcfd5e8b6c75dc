// Component walk over a copy of the path.
#include "QvLib/FindDir.h"

#include "QvLib/QvFileSpecCore.h"

namespace QvLib {

// Copies the path and walks it by position, so later changes to the caller's string do not reach
// it.
void FindDir::SetNewPath(const FidString& path) {
  rest_ = path.IsInitialized() ? std::wstring(path.Ucode(), path.Length()) : std::wstring();
  pos_ = 0;
}

bool FindDir::FindNextDirectory(FidString& component) {
  if (pos_ >= rest_.size()) return false;
  if (QvIsSeparator(rest_[pos_])) {
    ++pos_;
    component = L"/";
    return true;
  }
  size_t end = pos_;
  while (end < rest_.size() && !QvIsSeparator(rest_[end])) ++end;
  component = FidString(rest_.c_str() + pos_, static_cast<unsigned long>(end - pos_));
  // The separator after a component is consumed with it, so "a/b" gives only a and b.
  pos_ = end < rest_.size() ? end + 1 : end;
  return true;
}

}  // namespace QvLib
