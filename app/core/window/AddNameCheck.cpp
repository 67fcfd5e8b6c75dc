// The folder walk lists each folder once with QDir (hidden and system items too, links not followed
// into), so a deep tree costs one listing a folder.
#include "core/window/AddNameCheck.h"

#include <QDir>
#include <QFileInfo>

namespace quova {

namespace {
bool holdsAny(const QString& text, const QString& characters) {
  for (QChar c : characters)
    if (text.contains(c)) return true;
  return false;
}
const QString kFolderCharacters = QStringLiteral("\\/?*:");
// No colon here: a file `/a:b/c` passes, while adding the folder `/a:b` itself is refused.
const QString kPathCharacters = QStringLiteral("*?\\");
}  // namespace

QString AddNameCheck::refusalText(Result result) {
  switch (result) {
    case FolderNameRefused: return QStringLiteral("Quova can't open folders containing any of the following characters: \\ / : * ?");
    case FileNameRefused: return QStringLiteral("Quova can't open files containing character: \\");
    case Allowed: break;
  }
  return {};
}

AddNameCheck::Result AddNameCheck::canAddFolderAndFiles(const QStringList& paths) {
  // The walk sets these flags but does not clear them, so a refusal from an earlier call would
  // stick.
  childFolderInvalid_ = childFileInvalid_ = false;
  for (QString path : paths) {
    while (path.size() > 1 && path.endsWith('/')) path.chop(1);
    // With its trailing slash left on, `/x/dir/` would give an empty last section and `dir` would
    // go unchecked.
    const QString last = path.section('/', -1);
    QString rest = path;
    if (!last.isEmpty()) rest.replace(last, QString());
    const QFileInfo info(path);
    // isDir() follows links, so the second test sends a link to a folder to the file rules.
    if (info.isDir() && !info.isSymLink()) {
      if (holdsAny(rest, kPathCharacters) || holdsAny(last, kFolderCharacters)) return FolderNameRefused;
      checkChildFolderAndFile(path);
      // One walk can set both flags; the folder refusal then wins.
      if (childFolderInvalid_) return FolderNameRefused;
      if (childFileInvalid_) return FileNameRefused;
    } else {
      if (last.contains('\\')) return FileNameRefused;
      if (holdsAny(rest, kPathCharacters)) return FolderNameRefused;
    }
  }
  return Allowed;
}

// Links are not entered, so a link back to a parent cannot loop. A folder that can't be listed
// yields no items and sets no flag.
void AddNameCheck::checkChildFolderAndFile(const QString& folder) {
  const QFileInfoList items =
      QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
  for (const QFileInfo& item : items) {
    const QString name = item.fileName();
    if (item.isDir() && !item.isSymLink()) {
      if (holdsAny(name, kFolderCharacters)) {
        childFolderInvalid_ = true;
        // This ends one level; the levels above go on with their next item.
        return;
      }
      checkChildFolderAndFile(item.filePath());
    } else if (name.contains('\\')) {
      childFileInvalid_ = true;
      return;
    }
  }
}

}  // namespace quova
