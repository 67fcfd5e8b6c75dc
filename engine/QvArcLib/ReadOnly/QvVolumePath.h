// A volume's path as the locate-volume prompt wants it: the folder (with its trailing "/", empty when
// the name has none) and the file name, and the same file name put into the folder the user chose.
#pragma once

#include <string>

namespace QvArcLib {

struct QvVolumePath {
  explicit QvVolumePath(const std::wstring& name);
  // The file name in `chosen`, a "/" added between them when chosen does not end in one.
  std::wstring In(std::wstring chosen) const;

  std::wstring folder;
  std::wstring file;
};

// Whether something of that name is there (stat succeeds).
bool QvVolumePresent(const std::wstring& name);

}  // namespace QvArcLib
