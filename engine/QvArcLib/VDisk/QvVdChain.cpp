// Chain bookkeeping and parent paths.
#include "QvArcLib/VDisk/QvVdChain.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "QvArcLib/VDisk/QvVDiskErrors.h"

namespace VDiskLib {

void QvVdChain::Enter(const std::string& path) {
  std::error_code ec;
  // Resolves links in the part of the path that exists and normalises the rest as text, so a
  // missing image still gets an id; on an error the absolute path stands in.
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  std::string id = ec ? std::filesystem::absolute(path, ec).lexically_normal().string() : p.string();
  // Both checks come before the push, so a refused image leaves the chain unchanged.
  QvVDiskFailIf(paths_.size() >= static_cast<size_t>(kVdMaxChainDepth), kVdParentMismatch);
  QvVDiskFailIf(std::find(paths_.begin(), paths_.end(), id) != paths_.end(), kVdParentMismatch);
  paths_.push_back(id);
}

std::string QvVdFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // Keeps the root's slash: "/a.vhd" gives "/", where the cut below would give an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string QvVdBeside(const std::string& folder, const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool QvVdIsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace VDiskLib
