// The depth-first walk of a file system's tree: each folder's entry comes before its contents, and
// links are listed but never entered. Folders are reached by their path relative to the root, so the
// same walk serves a volume and a plain folder; the depth is bounded, so no tree makes it recurse
// without end.
#pragma once

#include <functional>

#include "QvArcLib/VDisk/QvVDiskLayers.h"

namespace VDiskLib {

constexpr int kVdMaxWalkDepth = 256;

// Calls visit for every entry below the root with the entry and its path relative to the root; visit
// answers false to stop the walk. False when the walk was stopped or there is no root; a folder whose
// listing cannot be read throws the file system's code.
bool QvWalkFileSystem(QvFileSystem& fs, const std::function<bool(const QvVFileInfo&, const QvLib::FidString&)>& visit);

}  // namespace VDiskLib
