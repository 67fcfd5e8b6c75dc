// The path bar of the zip bar for the folder shown: one cell for each folder from the root down to the
// folder above the one shown (the root's cell titled with the archive name's last component), the
// index path of every folder on the way including the one shown (none for the root), and the name the
// zip bar shows for the folder itself. The bar is hidden while the root is shown.
#pragma once

#include <QList>
#include <QStringList>
#include <optional>

namespace quova {

class QXZipEntry;
class QXZipFolder;

struct PathBarCells {
  QStringList titles;
  QList<std::optional<QList<int>>> indexPaths;
  QString activeEntryName;
  bool hidden() const { return indexPaths.size() < 2; }

  static PathBarCells forEntry(const QXZipEntry* active, const QString& archiveName);
};

// The folder at path `target` (ending in "/") reached from `root` by entering, level by level, the
// sub-folder whose path is a prefix of the target; each entered folder in order (the walk stops at the
// deepest match).
QList<QXZipFolder*> foldersTowardPath(QXZipFolder* root, const QString& target);

}  // namespace quova
