// The file operations of the pane's item actions: a rename that never replaces what appears at the
// new name meanwhile, a paste copy that replaces an existing item only once the copy is complete, and
// the removal of a tree. Paths are the file system's bytes (a name need not be valid text). Items are
// told apart by device and inode, so a path spelled another way (case, "..", links) still names the
// same item, and a folder's place is found through its real parents, not its path. A copy takes only
// regular files, folders and links; a pipe, socket or device is left out and named, and a copy removes
// on failure exactly what it made. Any thread.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>

namespace quova::ItemFileOps {

// Moves `from` to `to`; fails (EEXIST) when anything is at `to`, even if it came after a check.
bool renameNoReplace(const QByteArray& from, const QByteArray& to, QString* error = nullptr);

enum class Relation {
  Apart,             // neither holds the other
  Same,              // one item under two paths
  TargetHoldsSource, // the source lies inside the target folder
  SourceHoldsTarget  // the target lies inside the source folder (also through a linked folder)
};
Relation relation(const QByteArray& source, const QByteArray& target);

struct CopyOptions {
  QList<QByteArray>* skipped = nullptr;        // the paths of the pipes, sockets and devices left out
  const std::atomic<bool>* abort = nullptr;    // set: the copy stops (ECANCELED) at its next buffer
};

// Copies the file, link or folder tree `source` to `target`, where nothing may be yet. A failed copy
// removes what it made and nothing else (an item that came to `target` meanwhile stays).
bool copyItem(const QByteArray& source, const QByteArray& target, QString* error = nullptr, CopyOptions options = {});
// Copies `source` to a new name beside `target`, then puts the copy in its place: a file or link by one
// rename over it, a folder by moving the old one aside first (and back when the copy cannot take its
// place). A failed copy leaves `target` as it was.
bool replaceWithCopy(const QByteArray& source, const QByteArray& target, QString* error = nullptr,
                     CopyOptions options = {});
// Removes the item; a folder with everything in it, never following a link.
bool removeTree(const QByteArray& path, QString* error = nullptr);

// Tests: the next file copy fails with this errno after its first bytes (0: no failure).
void failNextCopyForTests(int error);

}  // namespace quova::ItemFileOps
