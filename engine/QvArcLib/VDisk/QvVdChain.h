// The images of one differencing chain, child first, so that opening a parent can refuse a chain that
// is too deep or names an image already in it (both error 13), and the path helpers that place a
// parent beside its child.
//
// Images are told apart by their canonical path, so a parent named through a link or with "." and
// ".." components is still recognised. A chain is copied into each parent as it opens, which bounds
// the recursion to kVdMaxChainDepth levels.
#pragma once

#include <string>
#include <vector>

namespace VDiskLib {

class QvVdChain {
 public:
  // Adds an image; error 13 when it is already in the chain or the chain is full.
  void Enter(const std::string& path);
  size_t Depth() const { return paths_.size(); }

 private:
  std::vector<std::string> paths_;
};

// The folder part of a path ("." when it has none).
std::string QvVdFolderOf(const std::string& path);
// A name relative to folder (absolute names stay as they are).
std::string QvVdBeside(const std::string& folder, const std::string& name);
// Whether the path names a regular file (a final link followed).
bool QvVdIsRegularFile(const std::string& path);

}  // namespace VDiskLib
