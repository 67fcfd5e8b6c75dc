// Path lookups walk the path's components from the root through each folder's path index; a "."
// component stays in the folder it is in.
#include "core/documents/QXZipRootFolder.h"

#include <QFileInfo>

#include "core/documents/MainHop.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

QXZipRootFolder::QXZipRootFolder(QXZipArchive* archive)
    : archive_(archive), notifier_(std::make_unique<EntryTreeNotifier>()) {}

QXZipRootFolder::~QXZipRootFolder() = default;

QString QXZipRootFolder::filename() const {
  return archive_ ? QFileInfo(archive_->filePath()).completeBaseName() : QString();
}

QString QXZipRootFolder::fileTypeIconName() const { return "package-x-generic"; }

// The last component is the member itself and is dropped, so "c.txt" gives the root. For
// "a/./b/c.txt" the folders are "a/" and "a/./b/": the "." makes no folder but stays in the paths.
QXZipFolder* QXZipRootFolder::parentEntryByCreatingIntermediateFoldersForPath(const QString& given) {
  QString path = given;
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  while (path.startsWith('/')) path.remove(0, 1);
  QStringList parts = path.split('/', Qt::SkipEmptyParts);
  if (!parts.isEmpty()) parts.removeLast();
  QXZipFolder* current = this;
  QString partial;
  for (const QString& part : parts) {
    partial = partial.isEmpty() ? part : partial + '/' + part;
    if (part == u".") continue;
    // Both spellings are tried, so a folder indexed without its slash is not made a second time.
    QXZipFolder* next = current->folderChildWithPath(partial + '/');
    if (!next) next = current->folderChildWithPath(partial);
    if (!next) {
      auto folder = std::make_shared<QXZipFolder>();
      folder->setPath(partial + '/');
      // The hop ends before the walk goes on, and the tree must then hold the folder, as the local
      // reference ends with this block.
      hopAndWait([&] { current->addChildrenObject(folder); });
      next = folder.get();
    }
    current = next;
  }
  return current;
}

// Needs at least one ".": "./." is true, while "", "/" and "./a" are false.
bool QXZipRootFolder::isCurrentFolderPath(const QString& path) {
  bool dot = false;
  for (const QStringView part : QStringView(path).tokenize(u'/', Qt::SkipEmptyParts)) {
    if (part != u".") return false;
    dot = true;
  }
  return dot;
}

QXZipEntry* QXZipRootFolder::entryForPath(const QString& path) const {
  QStringList parts = path.split('/');
  if (path.isEmpty()) return nullptr;
  if (parts.last().isEmpty()) parts.removeLast();  // the path ended in "/"
  if (parts.isEmpty() || (parts.size() == 1 && parts.first().isEmpty())) {
    return const_cast<QXZipRootFolder*>(this);
  }
  const QXZipFolder* current = this;
  QString partial;
  for (int i = 0; i < parts.size(); ++i) {
    partial = i == 0 ? parts[i] : partial + '/' + parts[i];
    // Files are looked up by the whole path at each level, before "." is skipped, so "./x" is
    // found in the root.
    if (QXZipEntry* file = current->fileChildWithPath(path)) return file;
    if (parts[i] == u".") continue;
    // The last component keeps the caller's spelling: "a/b" asks for "a/" and then "a/b", while
    // "a/b/" ends with "a/b/".
    const QString key = partial == path ? partial : partial + '/';
    const QXZipFolder* next = current->folderChildWithPath(key);
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<QXZipFolder*>(current);
}

}  // namespace quova
