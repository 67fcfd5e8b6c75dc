// The view controller as the delegate of its window's operations: the zip bar follows start, progress
// and finish; the work after a finished operation is chosen by its exact class, so a subclass (an
// update of files is an add) takes none of its parent's; the replace, overwrite and retry questions go
// to the window's prompt windows, whose button codes become the operations' answers.
#include <QFileInfo>
#include <QPointer>
#include <typeinfo>

#include "core/transfers/QXDownloadFromCloudOperation.h"
#include "core/transfers/QXUploadToCloudOperation.h"

#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXDeleteOperation.h"
#include "core/documents/QXEncryptOperation.h"
#include "core/documents/QXExtractOperation.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXOpenOperation.h"
#include "core/documents/QXRenameOperation.h"
#include "core/documents/QXUpdateFilesOperation.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/sharing/QXResizeOperation.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SystemLog.h"

namespace quova {

namespace {
template <typename T>
bool isExactly(const QXZipOperation* operation) {
  return operation && typeid(*operation) == typeid(T);
}
}  // namespace

void QXZipArchiveViewController::archivingOperationStartedArchivingFileCount(QXZipOperation* operation, int64_t count) {
  if (!alive_) return;
  lastProgressPercent_ = 0;
  zipBar_.completedItems = 0;
  zipBar_.startMonitoringOperation(operation);
  zipBar_.sumOfOperateItems = count;
}

void QXZipArchiveViewController::archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t remaining,
                                                                         int64_t progress) {
  if (!alive_) return;
  zipBar_.setProgress(progress, remaining, zipBar_.sumOfOperateItems);
}

void QXZipArchiveViewController::archivingOperationHasCompletedCount(QXZipOperation*, int64_t completed, int64_t total,
                                                                     int64_t progress) {
  if (!alive_) return;
  int64_t percent = zipBar_.progressPercentage;
  if (progress != 0) {
    // A transfer's percent restarts for each file: the bar adds it to where the last file ended.
    if (progress == 1 && percent - lastProgressPercent_ >= 2) lastProgressPercent_ = percent;
    if (percent <= progress) percent = lastProgressPercent_ = progress;
    else percent = lastProgressPercent_ + progress;
  }
  int64_t sum = zipBar_.sumOfOperateItems;
  if (total != 0 && total != sum) sum = total;
  if (completed != 0 && completed != zipBar_.completedItems) zipBar_.completedItems = completed;
  zipBar_.displayCompletedAndSum = true;
  zipBar_.setProgress(percent, sum - zipBar_.completedItems, sum);
}

void QXZipArchiveViewController::archivingOperationFinished(QXZipOperation* operation) {
  if (!alive_) return;
  if (operation && operation->isFilePreviewOperation()) {
    if (viewType_ == 3) emit flowReloadRequested();
    return;
  }
  if (zipBar_.isMonitoring()) zipBar_.stopMonitoring();
  if (auto* load = dynamic_cast<QXLoadOperation*>(operation)) {
    // A file gone from under the document may still "load" as an empty archive: it is missing all the same.
    LoadFailure failure = LoadFailure::None;
    if (!load->isCancelled()) {
      if (!QFileInfo(archive_->filePath()).isFile()) failure = LoadFailure::Missing;
      else if (!load->success()) failure = LoadFailure::Damaged;
    }
    if (failure != loadFailure_) {
      loadFailure_ = failure;
      emit loadFailureChanged();
    }
    loadIntoWindowEnded(*load);
    emit archiveFileChanged();
  }
  updateView();
  updatePathBar();

  const bool succeeded = operation && operation->success() && !operation->isCancelled();
  if (isExactly<QXExtractOperation>(operation)) {
    auto* extract = static_cast<QXExtractOperation*>(operation);
    if (extract->isCancelled() && !extract->success()) {
      AlertRequest stopped;
      stopped.message = tr("The unzip was stopped.");
      stopped.informativeText = tr("The items unzipped before the stop are kept; the one being unzipped was removed.");
      Prompter::shared().beginAlertSheet(archive_->windowForSheet(), stopped, {});
    }
    if (succeeded && unzipShowInFinder && extract->showInFinder()) {
      const EntryList entries = extract->entriesToExtract();
      const QString destination = extract->destinationPath();
      if (unzipSelectionIndex == 1 && !entries.isEmpty() && entries.first()->parent())
        collaborators_->revealInFileManager({destination + "/" + entries.first()->filename()});
      else
        collaborators_->openFolder(destination);
    }
  } else if (isExactly<QXOpenOperation>(operation)) {
    registerNewlyOpenedFiles(static_cast<QXOpenOperation*>(operation));
  } else if (isExactly<QXResizeOperation>(operation)) {
    resizeOperationFinished(static_cast<QXResizeOperation*>(operation));
  } else if (isExactly<QXUpdateFilesOperation>(operation)) {
    // The updated entries' copies in the preview window are out of date.
    closeQLForUpdatedFiles();
  } else if (isExactly<QXAddFilesOperation>(operation) || isExactly<QXDeleteOperation>(operation) ||
             isExactly<QXRenameOperation>(operation) || isExactly<QXEncryptOperation>(operation)) {
    // The views follow the tree's own changes; updateView() above told the menus and the action pane,
    // and an add tells them again once its upload has started.
    if (isExactly<QXAddFilesOperation>(operation)) {
      uploadAfterAdd(succeeded);
      emit menuStateChanged();
    }
  } else if (dynamic_cast<QXUploadToCloudOperation*>(operation)) {
    reopenAfterUpload(succeeded);
  } else if (auto* download = dynamic_cast<QXDownloadFromCloudOperation*>(operation);
             download && succeeded && download->contextInfo().contains("relatedCloudFile")) {
    // The archive just came down from the cloud: it counts as unchanged from now.
    modificationDateWhenOpen_ = Clock::shared().now();
  }

  // Every successful operation (a load among them) renews the thumbnails of the folder shown.
  if (operation && operation->success()) {
    SystemLog::shared().write(QString("A %1 finished -- updating file previews").arg(operation ? typeid(*operation).name() : "?"));
    updateFilePreviews();
    if (dynamic_cast<QXLoadOperation*>(operation)) reopenAfterSaveOperation();
  }
  updateUnzipSelectionBar();
  updateActionPaneButtonsStatus();
  configureToolBarItemsState();
}

void QXZipArchiveViewController::uploadAfterAdd(bool addSucceeded) {
  if (archive_->needUpload.load() && relatedCloudFolder) {
    auto upload = std::make_shared<QXUploadToCloudOperation>(
        archive_, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(archive_->filePath(), false)}, *relatedCloudFolder);
    upload->setDelegate(archive_->delegate());
    // Runs on the operation's thread, while the archive's queue holds the upload; the flag is atomic.
    QXZipArchive* archive = archive_;
    upload->setOnAllTaskCompleted([archive] { archive->needUpload = false; });
    archive_->performOperation(upload);
  }
  if (archive_->needReopen.load() && !archive_->needUpload.load()) {
    archive_->needReopen = false;
    if (addSucceeded) {
      archive_->showWindows();
      archive_->close();
    }
  }
}

void QXZipArchiveViewController::reopenAfterUpload(bool uploaded) {
  if (!archive_->needReopen.load()) return;
  archive_->needReopen = false;
  if (!uploaded) return;
  archive_->showWindows();
  const QFileInfo file(archive_->filePath());
  if (file.exists()) fileModificationDate_ = file.lastModified();
  modificationDateWhenOpen_ = fileModificationDate_;
  if (relatedCloudFolder) {
    QPointer<QXZipArchiveViewController> self(this);
    relatedCloudFolder->loadChildWithName(file.fileName(), [self](std::optional<PickerItemRef> child, long, QString) {
      if (self && child && child->isLeaf()) self->relatedCloudFile = child;
    });
  }
  archive_->close();
}

void QXZipArchiveViewController::archivingOperationCancelled(QXZipOperation* operation) {
  // Sent on the cancelling thread: the bar is the main thread's. A running operation keeps the bar,
  // saying that it is stopping, until its finish arrives; one that never started ends at once.
  const bool running = operation && operation->isExecuting();
  QMetaObject::invokeMethod(this, [this, running] {
    if (!zipBar_.isMonitoring()) return;
    if (!running) {
      zipBar_.stopMonitoring();
      return;
    }
    zipBar_.operationDescription = tr("Stopping…");
    emit zipBar_.changed();
  });
}

namespace {
// Replace and overwrite windows: 0 go ahead, 1 keep, anything else stops.
std::optional<int> goAheadOrKeep(int code) { return code == 0 ? 0 : code == 1 ? 1 : 5; }
}  // namespace

std::optional<int> QXZipArchiveViewController::replacePromptForOperation(QXZipOperation*, const QString& fileName) {
  if (!prompts_) return std::nullopt;
  QString name = fileName;
  while (name.size() > 1 && name.endsWith('/')) name.chop(1);
  const QString detail = tr("An item named \"%1\" already exists in this location. Do you want to replace it with the "
                            "one you're unzipping?")
                             .arg(name.section('/', -1));
  return goAheadOrKeep(prompts_->runReplace(detail));
}

std::optional<int> QXZipArchiveViewController::replacePromptForOperation(QXZipOperation*, const QString& caption,
                                                                         const QString& message, const QString& title,
                                                                         bool multipleFileMode) {
  if (!prompts_) return std::nullopt;
  return goAheadOrKeep(prompts_->runReplace(title, caption, message, multipleFileMode));
}

std::optional<int> QXZipArchiveViewController::overwritePromptForOperation(QXZipOperation*, const QString& caption,
                                                                           const QString& message, const QString& title) {
  if (!prompts_) return std::nullopt;
  return goAheadOrKeep(prompts_->runOverwrite(title, caption, message));
}

std::optional<int> QXZipArchiveViewController::retryPromptForOperation(QXZipOperation*, const QString& caption,
                                                                       const QString& message, const QString& title) {
  if (!prompts_) return std::nullopt;
  // The retry window's buttons are Skip (0) and Retry (1).
  const int code = prompts_->runRetry(title, caption, message);
  return code == 1 ? 0 : code == 0 ? 1 : 5;
}

}  // namespace quova
