// The file operations of the pane's item actions: a rename that never replaces what appears at the
// new name meanwhile, and a paste copy that replaces an existing item only once the copy is complete.
// Items are told apart by device and inode, so a path spelled another way (case, "..", links) still
// names the same item. Any thread.
#pragma once

#include <QString>

namespace quova::ItemFileOps {

// Moves `from` to `to`; fails (EEXIST) when anything is at `to`, even if it came after a check.
bool renameNoReplace(const QString& from, const QString& to, QString* error = nullptr);

enum class Relation {
  Apart,             // neither holds the other
  Same,              // one item under two paths
  TargetHoldsSource, // the source lies inside the target folder
  SourceHoldsTarget  // the target lies inside the source folder
};
Relation relation(const QString& source, const QString& target);

// Copies the file, link or folder tree `source` to `target`, where nothing may be yet.
bool copyItem(const QString& source, const QString& target, QString* error = nullptr);
// Copies `source` to a new name beside `target`, then puts the copy in its place: a file or link by one
// rename over it, a folder by moving the old one aside first (and back when the copy cannot take its
// place). A failed copy leaves `target` as it was.
bool replaceWithCopy(const QString& source, const QString& target, QString* error = nullptr);

// Tests: the next file copy fails with this errno after its first bytes (0: no failure).
void failNextCopyForTests(int error);

}  // namespace quova::ItemFileOps
