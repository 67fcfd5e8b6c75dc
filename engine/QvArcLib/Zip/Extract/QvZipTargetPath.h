// Target paths of extraction: a stored name becomes folder components under the target folder
// ("\" counts as "/", characters below a blank become "_", empty and "." components drop out, a
// leading drive or root is dropped). Folders are made one component at a time and each existing one is
// checked with lstat: a symbolic link or any other non-folder on the way stops the member with 213, so
// nothing is ever written through a link. Link texts are judged lexically against the target folder.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace QvArcLib {

struct QvTargetPath {
  std::vector<std::string> components;  // UTF-8, in order; the last one is the member's own name
  bool hasDotDot = false;               // a component made of two or more dots
  bool isFolder = false;                // the stored name ended with a separator
};

// The folders of one run already checked or made, so each is looked at once. Only folders this run
// made or found as real folders are listed; links are created after the run's files.
class QvCheckedDirList {
 public:
  bool Contains(const std::string& path) {
    std::lock_guard<std::mutex> l(mutex_);
    return dirs_.count(path) != 0;
  }
  void Add(const std::string& path) {
    std::lock_guard<std::mutex> l(mutex_);
    dirs_.insert(path);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> dirs_;
};

QvTargetPath ZipSplitStoredName(const std::wstring& stored, bool noPath);
// Makes or checks base/components[0..count) and answers the joined path. Throws QvSevereError 213.
std::string ZipCheckFolders(const std::string& base, const std::vector<std::string>& components, size_t count,
                            QvCheckedDirList* checked = nullptr);
// Whether a link at base/components (folder part) with this text points outside base or to an
// absolute path.
bool ZipLinkLeavesTarget(const std::vector<std::string>& linkComponents, const std::string& text);
// Mode bits from the archive: permission bits only; folders keep owner rwx; 0 gives the default.
mode_t ZipMaskedMode(unsigned int externalAttributes, int host, bool folder);

}  // namespace QvArcLib
