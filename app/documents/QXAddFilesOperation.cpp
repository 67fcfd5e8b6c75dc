// The add itself is the document's (its option rules); the operation then updates the added paths.
#include "documents/QXAddFilesOperation.h"

#include <QDir>
#include <QFileInfo>

#include "documents/DocumentStrings.h"
#include "documents/QXZipArchive.h"

namespace quova {

QXAddFilesOperation::QXAddFilesOperation(QXZipArchive* archive, QStringList filesToAdd)
    : QXZipOperation(archive), files_(std::move(filesToAdd)) {}

QString QXAddFilesOperation::caption() const { return localizedString("Adding"); }

void QXAddFilesOperation::operateOnArchive(QXZipArchive* archive) {
  if (!password().isEmpty()) archive->setPassword(password());
  QvErrorRef error;
  switch (addWay_) {
    case Update: error = archive->updateFiles(files_, basePath_, folder_); break;
    case Freshen: error = archive->freshenFiles(files_, basePath_, folder_); break;
    default: error = archive->addFiles(files_, basePath_, folder_); break;
  }
  setLastError(error);
  setSuccess(!error);
  if (addWay_ == Update || addWay_ == Freshen) return;
  // The paths the add wrote, as the tree names them.
  QString prefix = folder_;
  if (!prefix.isEmpty() && !prefix.endsWith('/')) prefix += '/';
  QStringList added;
  for (const QString& f : files_) added << prefix + QFileInfo(f).fileName();
  archive->updateChildrenOf(added, false);
}

}  // namespace quova
