// ShrFolderSet and ShrCreateFolders: the folders of extracted members, created once per extraction
// run. Every folder of a member's path is examined with lstat and a symbolic link is "not a folder",
// so a link that an earlier member made (or that was planted in the target) is never followed; only the
// base folder the run extracts into (SetBaseFolder) and the folders above it are taken as they are.
// A folder is examined once per run: a folder the run made or found stays a folder (nothing an
// extraction does replaces a folder with a link), so later members start below it.
#pragma once

#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "QvLib/FidString.h"

namespace QvArcLib {

class ShrFolderSet {
 public:
  bool InFolderSet(const QvLib::FidString& folder) const;
  // Adding a folder already in the set is an internal failure (asserted).
  void AddToFolderSet(const QvLib::FidString& folder);
  // The extraction's target folder: it and the folders above it may be links (the user chose them).
  void SetBaseFolder(const QvLib::FidString& folder);
  const QvLib::FidString& BaseFolder() const { return base_; }
  size_t Size() const { return folders_.size(); }

  // The walk's memory of this run, by exact absolute path: folders already made or found to be real
  // folders (the base and its parents once they were found to be folders), so a later member's walk
  // starts below the deepest of them. The working folder is read once per run.
  bool Walked(const std::string& absolute) const { return walked_.count(absolute) != 0; }
  void MarkWalked(const std::string& absolute) { walked_.insert(absolute); }
  const std::string& WorkingFolder();
  const std::vector<std::string>& BaseParts();

 private:
  std::set<QvLib::FidString> folders_;
  QvLib::FidString base_;
  std::unordered_set<std::string> walked_;
  std::string cwd_;
  bool haveCwd_ = false;
  std::vector<std::string> baseParts_;
  bool haveBaseParts_ = false;
};

// True when every folder of the target file's path exists (missing ones are created, mode 0777 less
// the umask); false when one cannot be created or something that is not a folder (a link included)
// is in the way.
bool ShrCreateFolders(const QvLib::FidString& targetPath, ShrFolderSet& folders);

// Creates the folder path itself (every component, as ShrCreateFolders does for a file's folders).
bool ShrCreateFolderPath(const QvLib::FidString& folderPath, ShrFolderSet& folders);

}  // namespace QvArcLib
