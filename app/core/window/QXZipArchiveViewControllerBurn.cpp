// Burning the window's archive: the zip bar's burn mode, the burn sheet (through the collaborators),
// the name asked first for a new archive that was never saved, and the burned mark the close check and
// the add rules read.
#include <QFileInfo>

#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"

namespace quova {

void QXZipArchiveViewController::showBurnZipBar(bool show) {
  zipBar_.setMode(show ? QXZipBarController::Burn : QXZipBarController::Status);
  QPointer<QXZipArchiveViewController> self(this);
  if (show) zipBar_.burnDelegate = [self](int code) {
    if (self) self->burnSheetDismissed(code);
  };
  else zipBar_.burnDelegate = nullptr;
  archive_->burnedToDisc = false;
}

void QXZipArchiveViewController::presentBurnSheet() {
  const QString path = archive_->filePath();
  if (!path.isEmpty() && path.contains(newArchiveTempFolder()) && !archive_->isEmpty() && !archive_->isCloudFile &&
      commandSheets.beginRenameForBurnSheet) {
    commandSheets.beginRenameForBurnSheet();
    return;
  }
  beginBurnSheet();
}

void QXZipArchiveViewController::beginBurnSheet() {
  QPointer<QXZipArchiveViewController> self(this);
  collaborators_->beginBurnSheet([self](int code) {
    if (self) self->burnSheetDismissed(code);
  });
}

void QXZipArchiveViewController::renameZipArchiveToBurnWithNewName(const QString& name) {
  const QFileInfo old(archive_->filePath());
  const QString ext = old.suffix();
  const QString newPath = old.absolutePath() + '/' + name + (ext.isEmpty() ? QString() : "." + ext);
  if (newPath == old.absoluteFilePath()) {
    beginBurnSheet();
    return;
  }
  QPointer<QXZipArchiveViewController> self(this);
  // Whatever the move's outcome, the sheet burns the archive where it now is.
  const QString oldPath = old.absoluteFilePath();
  archive_->moveToPath(newPath, [self, oldPath, newPath](const QString& error) {
    if (!self) return;
    if (error.isEmpty()) self->archiveFileRenamed(oldPath, newPath);
    self->updatePathBar();
    self->beginBurnSheet();
  });
}

void QXZipArchiveViewController::burnSheetDismissed(int returnCode) {
  if (returnCode == 1) archive_->burnedToDisc = true;
}

}  // namespace quova
