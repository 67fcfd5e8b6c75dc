// The FidString face of the member-name rules in QvFileSpecCore.
#include "QvLib/QvSafeNames.h"

#include "QvLib/QvFileSpecCore.h"

namespace QvLib {

namespace {

std::wstring Wide(const FidString& s) {
  return s.IsInitialized() ? std::wstring(s.Ucode(), s.Length()) : std::wstring();
}

}  // namespace

bool QvIsAllDots(const FidString& t) {
  // An empty wide text also yields npos here, so it is HasValue that decides for a string without
  // characters.
  return t.HasValue() && Wide(t).find_first_not_of(L'.') == std::wstring::npos;
}

bool QvIsDotDots(const FidString& t) { return QvSpecIsDotDots(Wide(t)); }

bool QvHasDotDotPath(const FidString& name) { return QvSpecHasDotDotPath(Wide(name)); }

bool QvMakeFileidSecure(FidString& name) {
  // An uninitialized name passes as it is; otherwise the rules edit a wide copy and name is
  // assigned only after they succeed.
  if (!name.IsInitialized()) return true;
  std::wstring w = Wide(name);
  if (!QvSpecMakeSecure(w)) return false;
  name = FidString(w);
  return true;
}

// Cleaning runs on a copy, and a name that it would have to alter is refused rather than repaired.
bool QvFileidIsSecure(const FidString& name) {
  FidString copy = name;
  if (!QvMakeFileidSecure(copy) || !(copy == name)) return false;
  return !QvHasDotDotPath(name);
}

}  // namespace QvLib
