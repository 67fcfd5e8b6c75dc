// The entry's password goes into the document's table under its path so the rebuilt entry keeps it;
// the document's password is the entry's own while the file is added.
#include "core/documents/QXUpdateFilesOperation.h"

#include <QFileInfo>

#include "core/documents/DocumentLog.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

QXUpdateFilesOperation::QXUpdateFilesOperation(QXZipArchive* archive, const QString& fileToUpdate, EntryPtr updateEntry)
    : QXAddFilesOperation(archive, {fileToUpdate}), entry_(std::move(updateEntry)) {}

void QXUpdateFilesOperation::operateOnArchive(QXZipArchive* archive) {
  QString prefix = folder();
  if (!prefix.isEmpty() && !prefix.endsWith('/')) prefix += '/';
  auto* target = static_cast<QXZipFolder*>(prefix.isEmpty() ? archive->rootFolder().get()
                                                            : archive->rootFolder()->entryForPath(prefix));
  QStringList names;
  for (const QString& f : files()) names << QFileInfo(f).fileName();
  QXLog_(QString("flag:%1").arg(files().size()));
  if (target && target->isFolder())
    for (const auto& child : target->children()) {
      QString last = child->path();
      while (last.endsWith('/')) last.chop(1);
      last = last.mid(last.lastIndexOf('/') + 1);
      if (names.contains(last) && child->isEncrypted() && !child->password().isEmpty())
        archive->setMemberPassword(child->path(), child->password());
    }
  const QString remembered = archive->password();
  if (entry_ && entry_->isEncrypted()) {
    if (!entry_->password().isEmpty()) archive->setPassword(entry_->password());
  } else {
    archive->setPassword(QString());
  }
  if (!files().isEmpty()) {
    const QvErrorRef error = archive->addFiles(files(), basePath(), folder());
    setLastError(error);
    setSuccess(!error);
  }
  if (!entry_ || !entry_->isEncrypted()) archive->setPassword(remembered);
  if (archive->alreadyExists()) {
    QStringList paths;
    for (const QString& n : names) paths << prefix + n;
    archive->updateChildrenOf(paths, false);
  }
}

}  // namespace quova
