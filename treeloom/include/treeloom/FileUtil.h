// The file-system calls of the local nodes. Paths are UTF-8. MkDir, Delete and Rename answer 0 or the
// errno of the failure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Treeloom::fileutil {

// The names directly inside a folder, hidden ones included, in the system's order; an empty path lists
// "/"; a folder that cannot be listed gives none.
std::vector<std::string> ListChildren(std::string path);
// Symbolic links count as what they point to.
bool IsDirectory(std::string path);
bool Exist(std::string path);
// True when anything, a dangling link included, has that path.
bool ExistNoFollow(std::string path);
int64_t GetSize(std::string path);
// Seconds since 1970, fraction dropped; 0 when not available.
int64_t GetCreated(std::string path);
int64_t GetModified(std::string path);
int MkDir(std::string path);
// Removes the item for good, a folder with its content; a missing item is ENOENT.
int Delete(std::string path);
// Moves the item to newName in the same folder.
int Rename(std::string path, std::string newName);

}  // namespace Treeloom::fileutil
