// The archive view's side of the action pane: apply to all with its busy guard, the encryption sheet's
// answer for the whole archive, installing, and one-click unzip into a local folder. A second apply to
// all while one runs would rewrite every member again (a second watermark, a second resize), so a busy
// archive starts nothing whatever window is key; the alert waits for a key panel to close.
#include <chrono>

#include "core/cloud/QXPickerItem.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"

namespace quova {

void QXZipArchiveViewController::applyAll() {
  if (archive_->isBusy() || archive_->isInApplyAll) {
    showBusyAlertOnceNoPanel();
    return;
  }
  if (!collaborators_->actionPane.needEncrypt) {
    archive_->isInApplyAll = true;
    convertAndProtectForArchive(archive_, QString());
    return;
  }
  if (beginArchiveEncryptionSheet) beginArchiveEncryptionSheet(archive_, encryptPassword_);
}

void QXZipArchiveViewController::showBusyAlertOnceNoPanel() {
  if (busyAlertPending_) return;
  if (Prompter::shared().keyWindowIsPanel()) {
    busyAlertPending_ = true;
    QPointer<QXZipArchiveViewController> self(this);
    Clock::shared().performAfter(std::chrono::milliseconds(100), [self] {
      if (!self) return;
      self->busyAlertPending_ = false;
      self->showBusyAlertOnceNoPanel();
    });
    return;
  }
  AlertRequest alert;
  alert.message = tr("Warning");
  alert.informativeText = tr("Quova is currently busy. Please wait until all operations have finished.");
  busyAlertPending_ = true;  // a press while the alert is up adds no second one
  alert_ = alert.message;
  Prompter::shared().runAlert(alert);
  alert_.clear();
  busyAlertPending_ = false;
}

void QXZipArchiveViewController::encryptForArchive(QXZipArchive* archive, const QString& password) {
  encryptPassword_ = password;
  if (archive->isBusy() || archive->isInApplyAll) {
    showBusyAlertOnceNoPanel();
    return;
  }
  archive->isInApplyAll = true;
  convertAndProtectForArchive(archive, password);
}

void QXZipArchiveViewController::oneClickUnzipToLocal(const QString& folder) {
  remainLastUnzipPath = true;
  extractFiles(archive_->rootFolder()->children(), folder);
  trackExtractOperationWithExtractSource("ActionsPane");
}

void QXZipArchiveViewController::oneClickUnzipToCloud(const PickerItemRef& folder) {
  oneClickToCloud = true;
  remainLastUnzipPath = true;
  EntryList entries = archive_->rootFolder()->children();
  const auto& service = folder.cloudService();
  if (service && service->className().find("Linkora") != std::string::npos) {
    isLinkoraUpload = true;
    EntryList files;
    for (const EntryPtr& e : entries)
      if (!e->isFolder()) files << e;
    entries = files;
  }
  extractFilesToCloudFolder(entries, folder);
  trackExtractOperationWithExtractSource("ActionsPane");
}

}  // namespace quova
