// Save a Copy's writes. A copy in the archive's own format is the archive file copied through the
// save-to-Mac operation (which replaces a file in the way only once the copy is complete); a copy in
// another format goes through the save-as operation, whose new archive then takes the window's place.
// The chosen file itself (same device and inode) is opened again and nothing is written. A window the
// program closes after its save (or to reopen its file) closes without the checks of a user's close:
// its archive is safe, and asking again would only bring back the question just answered.
#include <QFileInfo>

#include "core/documents/QXSaveAsOperation.h"
#include "core/documents/QXSaveToMacOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/DocumentController.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {
DocumentController* controllerOf(QXZipArchive* archive) {
  return archive ? qobject_cast<DocumentController*>(archive->parent()) : nullptr;
}

// Opens the file in a window of its own, without the one-shot open of a single member.
void openArchiveWindow(DocumentController* controller, const QString& path) {
  if (!controller) return;
  if (Document* open = controller->documentForPath(path)) {
    open->showWindows();
    return;
  }
  QString error;
  Document* d = controller->openDocumentWithFile(path, false, &error);
  if (auto* archive = qobject_cast<QXZipArchive*>(d)) archive->setNeedAutoOpenOnNextLoad(false);
  if (!d) return;
  d->makeWindowControllers();
  d->showWindows();
}
}  // namespace

void QXZipArchiveViewController::saveToLocalDestination(const QString& path, bool closeWindow) {
  if (prompts_) prompts_->setSingleFileMode(true);
  const QFileInfo chosen(path);
  // The archive's type is the extension; one typed in another case ("ARCHIVE.ZIP") is kept as typed,
  // so the file chosen is the file written.
  QString newPath = path;
  if (const QString type = archive_->type(); !type.isEmpty() && chosen.suffix().compare(type, Qt::CaseInsensitive) != 0)
    newPath = chosen.path() + '/' + chosen.completeBaseName() + '.' + type;
  auto save = std::make_shared<QXSaveToMacOperation>(archive_);
  save->setTheNewPath(newPath);
  save->setDelegate(archive_->delegate());
  save->setDisplayAlertOnError(true);
  QPointer<QXZipArchiveViewController> self(this);
  save->setOnCompleteBlock([self, newPath, closeWindow] {
    MainThread::post([self, newPath, closeWindow] {
      if (!self) return;
      const bool forClosing = self->closeSave_ && self->closeSave_->isSaveClose();
      DocumentController* controller = controllerOf(self->archive_);
      if (!forClosing) {
        QVariantMap reopen = UserDefaults::standard().dictionaryForKey("ReopenPathAfterSave");
        if (QXZipEntry* active = self->activeEntry()) reopen.insert(newPath, active->path());
        UserDefaults::standard().setObject("ReopenPathAfterSave", reopen);
        openArchiveWindow(controller, newPath);
      }
      if (closeWindow && self->archive_) {
        self->closeApproved_ = true;
        self->archive_->close();
      }
      if (forClosing) {
        if (controller) controller->noteNewRecentDocument(newPath);
        NotificationCenter::defaultCenter().post(QStringLiteral("QXCloseApplicationAfterSaveCompletedNotification"));
      }
    });
  });
  archive_->performOperation(save);
}

void QXZipArchiveViewController::queueSaveAs(const QString& path, const QString& extension, const QString& type) {
  auto save = std::make_shared<QXSaveAsOperation>(archive_);
  save->setDelegate(archive_->delegate());
  save->setArchivePath(path);
  save->setSelectedArchiveTypeExtension(extension);
  save->setSelectedArchiveType(type);
  // Saved for a close: the window goes with its document, and a quit waiting for the save goes on.
  if (closeSave_ && closeSave_->isSaveClose()) {
    QPointer<QXZipArchiveViewController> self(this);
    save->setOnCompleteBlock([self] {
      if (self) self->closeApproved_ = true;
      NotificationCenter::defaultCenter().post(QStringLiteral("QXCloseApplicationAfterSaveCompletedNotification"));
    });
  }
  archive_->performOperation(save);
}

void QXZipArchiveViewController::reopenArchive(const QString& path) {
  DocumentController* controller = controllerOf(archive_);
  closeApproved_ = true;
  archive_->close();
  openArchiveWindow(controller, path);
}

}  // namespace quova
