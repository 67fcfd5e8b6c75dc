// One read of a folder, as the files pane lists it: every entry but the invisible ones (names beginning
// with "." and the names the folder's ".hidden" file lists, one a line, as Linux file managers hide
// them), sorted in the pane's order. It touches only the file system, so it runs on any thread; the
// item models run it on a worker and hand the result to the main thread.
#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace quova {

struct ListedEntry {
  QString name;
  QString path;
  bool isDirectory = false;  // a folder, or a link to one
  bool isLink = false;
};

struct FolderListingResult {
  bool readable = false;  // false: the folder could not be opened (it lists as empty)
  QList<ListedEntry> entries;
};

namespace FolderListing {

// The folder's entries, sorted; unreadable entries are left out.
FolderListingResult list(const QString& folder);
// The names the folder's ".hidden" file lists (empty when it has none).
QSet<QString> hiddenNames(const QString& folder);
bool isInvisible(const QString& name, const QSet<QString>& hidden);

}  // namespace FolderListing
}  // namespace quova
