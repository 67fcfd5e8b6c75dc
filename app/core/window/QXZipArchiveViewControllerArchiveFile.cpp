// Deleting and renaming the open archive's own file. The local file leads: its move to the Trash, or
// its rename, must succeed before the cloud copy and its recent entry are touched, so a failure never
// leaves a cloud side that names a file which is not there.
#include <QFileInfo>
#include <QTimer>

#include "core/documents/EntryNameRules.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Workspace.h"

namespace quova {

void QXZipArchiveViewController::presentPanelToDeleteZipArchive() {
  AlertRequest alert;
  alert.message = tr("Move \"%1\" to trash?").arg(QFileInfo(archive_->filePath()).fileName());
  alert.informativeText = tr("This file will be move to trash immediately. You can't undo this action.");
  QPointer<QXZipArchiveViewController> self(this);
  confirmDelete(alert, &deleteZip_, [self] {
    if (self) self->deleteZipArchive();
  });
}

bool QXZipArchiveViewController::deleteZipArchive() {
  const QString file = archive_->filePath();
  QString error;
  if (!Workspace::moveToTrash(file, nullptr, &error)) {
    Prompter::shared().runAlert({tr("The file could not be moved to the Trash."), error, {}, AlertRequest::Style::Warning});
    return false;
  }
  QPointer<QXZipArchiveViewController> self(this);
  collaborators_->deleteArchiveCloudCopy(file, [](const QString& cloudError) {
    if (cloudError.isEmpty()) return;
    Prompter::shared().runAlert({QObject::tr("The cloud copy could not be deleted."), cloudError, {}, AlertRequest::Style::Warning});
  });
  // The file is gone: the window closes without its checks.
  closeApproved_ = true;
  QPointer<QXZipArchive> archive(archive_);
  QTimer::singleShot(0, archive_, [archive] {
    if (archive) archive->close();
  });
  return true;
}

void QXZipArchiveViewController::presentPanelToRenameZipArchive() {
  if (commandSheets.beginRenameSheet) commandSheets.beginRenameSheet(nullptr);
}

void QXZipArchiveViewController::renameZipArchiveWithNewName(const QString& name) {
  if (name.isEmpty() || EntryNameRules::isDotName(name)) return;
  const QFileInfo old(archive_->filePath());
  const QString oldPath = old.absoluteFilePath();
  const QString ext = old.suffix();
  const QString newPath = old.absolutePath() + '/' + name + (ext.isEmpty() ? QString() : "." + ext);
  if (newPath == oldPath) return;
  QPointer<QXZipArchiveViewController> self(this);
  // A taken name: the document shows its alert and the sheet again, and never calls back.
  archive_->moveToPath(newPath, [self, oldPath, newPath](const QString& error) {
    if (!self) return;
    if (!error.isEmpty()) {
      Prompter::shared().runAlert({tr("The archive could not be renamed."), error, {}, AlertRequest::Style::Warning});
      return;
    }
    self->collaborators_->renameArchiveCloudCopy(oldPath, newPath, [](const QString& cloudError) {
      if (cloudError.isEmpty()) return;
      Prompter::shared().runAlert({QObject::tr("The cloud copy could not be renamed."), cloudError, {}, AlertRequest::Style::Warning});
    });
    self->updatePathBar();
    self->archiveFileRenamed(oldPath, newPath);
  });
}

void QXZipArchiveViewController::archiveFileRenamed(const QString& oldPath, const QString& newPath) {
  collaborators_->renameRecentDocument(oldPath, newPath);
  refreshMRUfilesList();
  emit archiveFileChanged();
}

}  // namespace quova
