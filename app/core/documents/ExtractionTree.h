// The folder trees of whole-archive conversions: the copy of an extraction without some of its files
// (hard links where the folders share a file system, byte copies where they do not, so nothing is
// written into the extraction), the files below a folder, and the removal of a tree, at once or later.
// Links found in a tree are copied as links, never followed. QtCore only.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace quova::ExtractionTree {

// Mirrors from into to (which must not exist), leaving out the relative paths in skip. Empty folders
// are kept. 0 or the errno of the failure.
int linkTreeWithout(const QString& from, const QString& to, const QSet<QString>& skip);
// Whether the folder holds anything but folders.
bool holdsFiles(const QString& folder);
// The relative paths of every file (and link) below the folder, sorted.
QStringList relativeFiles(const QString& folder);
// Removes the tree (a link given as it: the link), several folders at once, opening read-only folders
// for their owner; an empty path does nothing.
void remove(const QString& path);

// Removes the tree on a thread of its own, after the trees handed over before it, and returns at once.
// The trees still waiting are removed before the application object goes, and before the program ends.
void removeLater(const QString& path);
// Returns once every tree handed to removeLater is gone.
void waitForLaterRemovals();

// Removes the tree at its path when it goes: at once, or, once the caller's work succeeded and nobody
// needs to wait for the tree to go, later.
struct Removal {
  QString path;
  bool later = false;
  ~Removal() { later ? removeLater(path) : remove(path); }
};

}  // namespace quova::ExtractionTree
