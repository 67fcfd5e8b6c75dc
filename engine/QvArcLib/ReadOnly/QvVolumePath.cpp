// QvVolumePath: see QvVolumePath.h.
#include "QvArcLib/ReadOnly/QvVolumePath.h"

#include <sys/stat.h>

#include "QvLib/QvRawUtf8.h"

namespace QvArcLib {

// Splits a path at its last "/", so "a/b.001" gives folder "a/" and file "b.001", and puts that
// file name into another folder.
QvVolumePath::QvVolumePath(const std::wstring& name) {
  const size_t slash = name.rfind(L'/');
  folder = slash == std::wstring::npos ? std::wstring() : name.substr(0, slash + 1);
  file = slash == std::wstring::npos ? name : name.substr(slash + 1);
}

std::wstring QvVolumePath::In(std::wstring chosen) const {
  if (chosen.empty() || chosen.back() != L'/') chosen += L'/';
  return chosen + file;
}

// stat follows links, so a link whose target is gone counts as absent.
bool QvVolumePresent(const std::wstring& name) {
  struct stat st {};
  return ::stat(QvLib::QvRawUtf8(name).c_str(), &st) == 0;
}

}  // namespace QvArcLib
