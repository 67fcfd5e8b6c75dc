// Both walks read the entry tree only.
#include "core/window/PathBarCells.h"

#include <QFileInfo>

#include "core/documents/QXZipFolder.h"

namespace quova {

// Turns the entry tree into what the path bar shows, and a remembered path back into folders. One
// walk climbs parent links and prepends, so the root comes first. Dropping the last title leaves
// titles one shorter than indexPaths: for docs/img that is three index paths and two titles.
PathBarCells PathBarCells::forEntry(const QXZipEntry* active, const QString& archiveName) {
  PathBarCells cells;
  if (!active) return cells;
  cells.activeEntryName = active->parent() ? active->filename() : archiveName;
  for (const QXZipEntry* e = active; e; e = e->parent()) {
    const bool root = !e->parent();
    cells.titles.prepend(root ? QFileInfo(archiveName).fileName() : e->filename());
    cells.indexPaths.prepend(root ? std::nullopt : std::optional<QList<int>>(e->indexPath()));
  }
  if (!cells.titles.isEmpty()) cells.titles.removeLast();
  return cells;
}

QList<QXZipFolder*> foldersTowardPath(QXZipFolder* root, const QString& target) {
  QList<QXZipFolder*> path;
  QXZipFolder* f = root;
  while (f && f->path() != target) {
    QXZipFolder* next = nullptr;
    // An empty path is a prefix of every target, so such a child is passed over; otherwise it
    // would be taken as a match.
    for (const EntryPtr& c : f->folderChildren())
      if (!c->path().isEmpty() && target.startsWith(c->path())) {
        next = static_cast<QXZipFolder*>(c.get());
        break;
      }
    if (!next) break;
    path << next;
    f = next;
  }
  return path;
}

}  // namespace quova
