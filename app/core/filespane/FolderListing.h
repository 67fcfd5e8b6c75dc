// One read of a folder, as the files pane lists it: every entry but the invisible ones (names beginning
// with "." and the names the folder's ".hidden" file lists, one a line, as Linux file managers hide
// them), sorted in the pane's order. It touches only the file system, so it runs on any thread; the
// item models run it on a worker and hand the result to the main thread. Paths are the file system's
// bytes; each entry also has its name and path as text, for showing and sorting.
#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

namespace quova {

// What a file's content looked like from outside: its size and modification time (of the file a link
// leads to). A file that cannot be read has size -1.
struct FileStamp {
  qint64 size = -1;
  qint64 modifiedNs = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
  static FileStamp of(const QByteArray& localPath);
};

struct ListedEntry {
  QString name;
  QString path;
  QByteArray localPath;
  bool isDirectory = false;  // a folder, or a link to one
  bool isLink = false;
  std::optional<FileStamp> stamp;  // for the files the caller asked stamps of only
};

struct FolderListingResult {
  bool readable = false;  // false: the folder could not be opened (it lists as empty)
  QList<ListedEntry> entries;
};

namespace FolderListing {

// The folder's entries, sorted; unreadable entries are left out. Files whose paths are in `stamped` get
// their stamps (one stat each; the others none).
FolderListingResult list(const QByteArray& folder, const QSet<QByteArray>& stamped = {});
inline FolderListingResult list(const QString& folder) { return list(folder.toUtf8()); }
// The names the folder's ".hidden" file lists (empty when it has none).
QSet<QString> hiddenNames(const QByteArray& folder);
bool isInvisible(const QString& name, const QSet<QString>& hidden);

}  // namespace FolderListing
}  // namespace quova
