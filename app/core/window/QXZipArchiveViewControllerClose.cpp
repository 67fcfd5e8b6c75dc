// The view controller as its window's delegate: the checks run when the window is asked to close, the
// clean-up when it goes (the opened entries' copies with their emptied folders), and the rules for
// keeping its frame. The checks stop at the first that keeps
// the window open; only the last (nothing left to ask) lowers the count of open archive windows.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/PreviewQueue.h"
#include "core/documents/QXPreviewOperation.h"
#include "core/window/ArchiveCloudService.h"
#include "core/window/InPlaceEditing.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/StringsTable.h"

namespace quova {

namespace {
const QString kCloseAfterSave = QStringLiteral("QXCloseApplicationAfterSaveCompletedNotification");

// Whether what lies at the path could be removed: a plain file or a link, in a folder we may write.
// Nothing there counts as removable.
bool canRemove(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists() && !info.isSymLink()) return true;
  if (info.isDir() && !info.isSymLink()) return false;
  if (!info.isFile() && !info.isSymLink()) return false;
  return QFileInfo(info.absolutePath()).isWritable();
}

// Removes an opened entry's copy and the folders of its extraction that it leaves empty, up to its
// "qvQL." folder in the temporary directory; nothing outside that folder, nothing that still holds
// something.
void removeOpenedCopy(const QString& path) {
  QFile::remove(path);
  const QString temp = QDir::cleanPath(TemporaryFolders::directory());
  if (temp.isEmpty()) return;
  for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(temp + "/qvQL."); folder = QFileInfo(folder).path()) {
    if (!QDir().rmdir(folder) || QFileInfo(folder).path() == temp) break;
  }
}
}  // namespace

int QXZipArchiveViewController::runCloseAlert(const AlertRequest& request) {
  alert_ = request.message;
  const int answer = Prompter::shared().runAlert(request);
  alert_.clear();
  return answer;
}

bool QXZipArchiveViewController::windowShouldClose() {
  if (closeApproved_) return true;
  // 1. Edits of opened entries not yet written back: scan for them first; the user closes again after.
  if (scanning_) return false;
  if (needUpdateFiles_ && collaborators_->openFilesHaveChanged()) {
    needUpdateFiles_ = false;
    scanning_ = true;
    QPointer<QXZipArchiveViewController> self(this);
    collaborators_->scanForChanges([self] {
      if (self) self->scanning_ = false;
    });
    return false;
  }
  // 2. A copy of an opened entry that could not be removed is still held by another program. The
  // copies themselves go only when the window does, so a window kept open by a later check still
  // writes their edits back.
  for (const QString& path : std::as_const(temporaryOpenedFiles_)) {
    if (canRemove(path)) continue;
    runCloseAlert({tr("File is still open"),
                   tr("The file %1 from this Zip file is still open in another application. You need to close the file "
                      "in the other application before closing this Zip file.")
                       .arg(QFileInfo(path).fileName()),
                   {}});
    return false;
  }
  // 3. Work under way.
  if (archive_->isBusy()) {
    runCloseAlert({tr("Warning"),
                   tr("Quova is currently busy. Please wait until all operations have finished or cancel them to quit "
                      "the application."),
                   {}});
    return false;
  }
  // 4. An archive made for the disc that was never burned.
  if (zipBar_.mode() == QXZipBarController::Burn && archiveWasntBurned()) {
    const int answer = runCloseAlert({tr("Warning"), tr("Archive wasn't burned to disc, are you sure you want to discard it?"),
                                      {tr("Close and discard"), tr("Return to archive")}});
    closeApproved_ = answer == kAlertFirstButton;
    return closeApproved_;
  }
  // 5. A cloud archive changed since it was opened.
  if (archive_->isCloudFile) {
    const QFileInfo file(archive_->filePath());
    if (file.exists()) fileModificationDate_ = file.lastModified();
    if (!isZipArchiveModified(fileModificationDate_, modificationDateWhenOpen_)) {
      const QString service = collaborators_->archiveCloudServiceName();
      AlertRequest reminder{StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat"),
                            StringsTable::localized("kCloudZipFileSaveReminderInformativeTextFormat").arg(file.fileName(), service),
                            {StringsTable::localized("kCloudZipFileSaveReminderSaveButtonTitle"),
                             StringsTable::localized("kCloudZipFileSaveReminderCancelButtonTitle"),
                             StringsTable::localized("kCloudZipFileSaveReminderDoNotSaveButtonTitle")}};
      reminder.windowTitle = StringsTable::localized("kCloudZipFileSaveReminderWindowTitle");
      const int answer = runCloseAlert(reminder);
      if (answer == kAlertFirstButton) {
        uploadBeforeClose();
        return false;
      }
      if (answer != kAlertFirstButton + 2) return false;
    }
  }
  return closeAfterCloudCheck();
}

bool QXZipArchiveViewController::closeAfterCloudCheck() {
  // 6. A new archive never saved: ask whether to save it first.
  if (isUnsavedArchive()) {
    if (!closeSave_) return false;
    closeSave_->setMovedFileWarningShown(archive_->hasAddMovedFile);
    switch (closeSave_->showModal()) {
      case CloseSavePrompt::DontSave:
        closeApproved_ = true;
        return true;
      case CloseSavePrompt::Save:
        presentPanelToSaveFiles();
        return false;
      default:
        return false;
    }
  }
  // 7. Nothing to ask.
  QXZipArchive::decreaseNumberOfWindow();
  closeApproved_ = true;
  return true;
}

void QXZipArchiveViewController::uploadBeforeClose() {
  QPointer<QXZipArchiveViewController> self(this);
  std::shared_ptr<WindowHost> collaborators = collaborators_;
  auto upload = [self, collaborators] {
    // The end may come on the transfer's thread: the window's part goes to the main thread.
    collaborators->uploadArchiveToCloud([self, collaborators](bool success, bool cancelled) {
      if (success && !cancelled)
        MainThread::post([self] {
          if (!self || !self->alive_) return;
          self->modificationDateWhenOpen_ = self->fileModificationDate_;
          self->closeApproved_ = true;
          self->archive_->close();
        });
      if (cancelled) collaborators->abandonQuitAfterSave();
      else NotificationCenter::defaultCenter().post(kCloseAfterSave);
    });
  };
  // A signed-out service signs in first; the upload follows only a successful sign-in.
  const std::optional<PickerItemRef> file = collaborators_->archiveCloudFile();
  const CloudServicePtr service = file ? file->cloudService() : nullptr;
  if (!service || service->isLogin()) {
    upload();
    return;
  }
  cloudService().loginCloudService(service, upload);
}

void QXZipArchiveViewController::windowWillClose() {
  PreviewQueue::cancelPreviewsOfDelegate(this);
  // This window's Quick Look ends with it (its copies go).
  if (previewOperation_) closeQLForUpdatedFiles();
  collaborators_->dropGetInfoWindows();
  if (openSheets.dropGetInfoWindows) openSheets.dropGetInfoWindows();
  needUpdateFiles_ = false;
  for (const QString& path : std::as_const(temporaryOpenedFiles_)) removeOpenedCopy(path);
  temporaryOpenedFiles_.clear();
  collaborators_->cleanFileList();
  if (inPlaceEditing_) inPlaceEditing_->close();
}

bool QXZipArchiveViewController::shouldSaveFrameAfterResize(const QRect& frame, const QRect& screen, bool fullScreen) {
  return !fullScreen && frame.width() <= screen.width() && frame.height() <= screen.height();
}

}  // namespace quova
