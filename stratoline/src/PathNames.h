// Names and paths inside an account: a name that may become one path component, and a path below the
// account's top folder made of such names.
#pragma once

#include <string>

namespace Stratoline {

// Not empty, not "." or "..", no "/" and no NUL.
bool IsSafeComponent(const std::string& name);
// folderRel + "/" + name; name alone below the top folder (folderRel empty).
std::string JoinRel(const std::string& folderRel, const std::string& name);
// The last component of a path below the top folder, and the path of its folder.
std::string LastComponent(const std::string& rel);
std::string ParentRel(const std::string& rel);

}  // namespace Stratoline
