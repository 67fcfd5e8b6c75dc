// QvZipCheckDir: assembles one member's target path under the target folder, folder component by
// folder component, checking each folder on disk once per run (the run's QvCheckedDirList) and making
// the missing ones when that is allowed. Failures post their message to the member's work item and
// throw: a path too long for the platform's limits (362, code 22; 365, code 23), a component that exists
// and is no folder, a symbolic link included (364, code 214), a missing folder that may not be made
// (473, code 213), a folder that cannot be made (366 with the system's text, code 213). Nothing is
// ever made or looked up through a link.
#pragma once

#include <string>
#include <vector>

#include "QvArcLib/Zip/Extract/QvZipTargetPath.h"

namespace QvArcLib {

class QvWorkItem;

class QvZipCheckDir {
 public:
  // Longest requested folder path, and the length a full path must stay below (characters).
  static constexpr size_t kMaxFolderPath = 32764;
  static constexpr size_t kMaxFullPath = 32768;

  QvZipCheckDir(QvCheckedDirList* checked, QvWorkItem& item) : checked_(checked), item_(item) {}

  // Begins a member at the target folder; storedName names it in messages. The lengths of the whole
  // folder part and of the full path are checked here, before any folder of the member is made.
  void Init(const std::string& base, const std::vector<std::string>& components, size_t folders,
            const std::wstring& storedName, bool mayCreate);
  void AppendDir(const std::string& component);
  void AppendName(const std::string& name);
  // The assembled path; the checker starts again with Init.
  std::string GetPath();
  bool FolderMade() const { return folderMade_; }

 private:
  [[noreturn]] void Fail(int message, int code, const std::wstring& p1, const std::wstring& p2 = {});

  QvCheckedDirList* checked_;
  QvWorkItem& item_;
  std::string path_;
  std::wstring stored_;
  bool mayCreate_ = true;
  bool folderMade_ = false;
};

}  // namespace QvArcLib
