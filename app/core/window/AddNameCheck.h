// The name check that guards every add: names the archive cannot hold are refused before anything is
// copied. A folder (or the folder part of any path) may hold none of "\ / ? * :" in its own name and
// none of "* ? \" above it; a file name may not hold "\". Folders are walked, hidden items included.
#pragma once

#include <QStringList>

namespace quova {

class AddNameCheck {
 public:
  enum Result { Allowed = 0, FolderNameRefused = 1, FileNameRefused = 2 };

  // The paths in order; the first refused name ends the check.
  Result canAddFolderAndFiles(const QStringList& paths);
  // Walks the folder and sets the two flags below.
  void checkChildFolderAndFile(const QString& folder);
  bool isChildFolderNameInvalid() const { return childFolderInvalid_; }
  bool isChildFileNameInvalid() const { return childFileInvalid_; }

  // The alert texts of a refusal ("Add Failed" is the message of both).
  static QString refusalText(Result result);

 private:
  bool childFolderInvalid_ = false;
  bool childFileInvalid_ = false;
};

}  // namespace quova
