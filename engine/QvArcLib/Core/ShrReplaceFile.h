// The replacement of an archive by its finished new copy, shared by the formats that rewrite archives.
//
// The old archive is never deleted first: the new file is renamed over it inside the archive's own
// folder, so the name always holds either the old archive or the whole new one. A new file elsewhere is
// first brought into that folder (renamed on the same file system, else copied into an O_EXCL temporary
// there and flushed to the disk). The result gets the old archive's permission bits, or 0666 less the
// umask for an archive that did not exist.
#pragma once

#include <functional>
#include <string>

namespace QvArcLib {

enum ShrReplaceResult : int {
  kShrReplaced = 0,
  kShrReplaceNoNewFile = 1,    // the new file or the archive's folder cannot be examined
  kShrReplaceNotMoved = 2,     // the new file could not be brought into the archive's folder
  kShrReplaceRenameFailed = 3  // the final rename failed; the old archive is in place and whole
};

// The folder part of a path ("." without one, "/" for the root).
std::string ShrFolderOf(const std::string& path);

// Replaces target by newFile. newFile is updated to the name that holds the new contents (target on
// success). announce, when given, is called once the checks passed, before anything moves, with whether
// the target existed.
int ShrReplaceOldFile(const std::string& target, std::string& newFile,
                      const std::function<void(bool existed)>& announce = {});

}  // namespace QvArcLib
