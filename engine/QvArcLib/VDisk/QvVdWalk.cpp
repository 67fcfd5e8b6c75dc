// The tree walk.
#include "QvArcLib/VDisk/QvVdWalk.h"

#include <memory>

namespace VDiskLib {

namespace {

// A false from visit returns through each recursion level and ends the whole walk.
bool Walk(QvFileSystem& fs, QvVFileFolder& folder, const std::string& prefix, int depth,
          const std::function<bool(const QvVFileInfo&, const QvLib::FidString&)>& visit) {
  QvVFileInfo entry;
  while (folder.GetNext(entry)) {
    const std::string name = entry.name.Utf8() ? entry.name.Utf8() : "";
    const std::string rel = prefix.empty() ? name : prefix + "/" + name;
    const QvLib::FidString relative(rel.c_str());
    if (!visit(entry, relative)) return false;
    // Links are visited but not entered, so a link cycle cannot loop; the root's entries have
    // depth 1, and a folder at depth kVdMaxWalkDepth is visited without its contents.
    if (!entry.attributes.Directory() || entry.link || depth >= kVdMaxWalkDepth) continue;
    std::unique_ptr<QvVFileFolder> sub = fs.GetFileFolder(relative);
    if (sub && !Walk(fs, *sub, rel, depth + 1, visit)) return false;
  }
  return true;
}

}  // namespace

// False also when there is no root folder, not just when visit stopped.
bool QvWalkFileSystem(QvFileSystem& fs, const std::function<bool(const QvVFileInfo&, const QvLib::FidString&)>& visit) {
  std::unique_ptr<QvVFileFolder> root = fs.GetRootFolder();
  return root && Walk(fs, *root, "", 1, visit);
}

}  // namespace VDiskLib
