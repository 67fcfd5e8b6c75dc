// The one place where a name becomes a local path component (see SafeName.h).
#include "treeloom/SafeName.h"

namespace Treeloom {

bool IsSafeName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::optional<std::string> JoinSafe(const std::string& folder, const std::string& name) {
  if (!IsSafeName(name)) return std::nullopt;
  std::string base = folder;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string joined = base + "/" + name;
  // The parent of the result is the folder itself: nothing in name can climb or descend.
  if (joined.compare(0, base.size() + 1, base + "/") != 0 || joined.find('/', base.size() + 1) != std::string::npos) {
    return std::nullopt;
  }
  return joined;
}

}  // namespace Treeloom
