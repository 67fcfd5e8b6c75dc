// Names and paths inside an account (see PathNames.h).
#include "PathNames.h"

namespace Stratoline {

bool IsSafeComponent(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string JoinRel(const std::string& folderRel, const std::string& name) {
  return folderRel.empty() ? name : folderRel + "/" + name;
}

std::string LastComponent(const std::string& rel) {
  auto slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

std::string ParentRel(const std::string& rel) {
  auto slash = rel.rfind('/');
  return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

}  // namespace Stratoline
