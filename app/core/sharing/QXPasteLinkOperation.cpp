// The decision reads the shared-file record on the main thread (its one thread); the upload is queued
// behind this operation on the same queue.
#include "core/sharing/QXPasteLinkOperation.h"

#include "base/analytics/QXTallyportHelper.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXZipArchive.h"
#include "core/sharing/CloudShareFolders.h"
#include "core/sharing/LinkShareUpload.h"
#include "core/sharing/ShareNames.h"
#include "core/sharing/SharedCloudFiles.h"
#include "core/transfers/QXUploadToCloudOperation.h"

namespace quova {

// Gets a cloud link for the document and passes the file to the copyLink action. operateOnArchive
// first looks for a file already in the cloud, the archive's own or one shared earlier, and queues
// an upload only when neither serves. The provider and related file should be set before the run,
// which reads them once at its start.
QXPasteLinkOperation::QXPasteLinkOperation(QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate,
                                           std::optional<PickerItemRef> cloudTempFolder,
                                           const QString& unsavedArchiveFileTempPath, LinkAction copyLink)
    : QXZipOperation(archive),
      cloudTempFolder_(std::move(cloudTempFolder)),
      unsavedCopy_(!unsavedArchiveFileTempPath.isEmpty()),
      copyLink_(std::move(copyLink)) {
  // A given unsaved copy wins over the document's own path; without either the path is empty.
  archiveFile_ = unsavedCopy_ ? unsavedArchiveFileTempPath : archive ? archive->filePath() : QString();
  setDelegate(std::move(delegate));
}

void QXPasteLinkOperation::setProvider(const QString& provider) {
  std::lock_guard lock(mutex_);
  provider_ = provider;
}

void QXPasteLinkOperation::setRelatedCloudFile(std::optional<PickerItemRef> file) {
  std::lock_guard lock(mutex_);
  relatedCloudFile_ = std::move(file);
}

QString QXPasteLinkOperation::archiveFile() const {
  std::lock_guard lock(mutex_);
  return archiveFile_;
}

void QXPasteLinkOperation::trackFeatureShare(const QString& provider) {
  if (provider.isEmpty()) return;
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent(
      "feature.share-link", {{"share.source", "clipboard"}, {"provider", provider}, {"s4del", "no"}});
}

void QXPasteLinkOperation::copyOnMainThread(const PickerItemRef& file) {
  // The lambda holds its own copies of the action and the file, so it does not need this operation
  // to be alive when it runs.
  hopLater([copy = copyLink_, file] {
    if (copy) copy(file);
  });
}

void QXPasteLinkOperation::operateOnArchive(QXZipArchive* archive) {
  setSuccess(true);
  std::optional<PickerItemRef> related;
  QString provider;
  {
    // The values are copied and the lock released before the waits on the main thread below;
    // holding it there could deadlock with a setter called on that thread.
    std::lock_guard lock(mutex_);
    related = relatedCloudFile_;
    provider = provider_;
  }
  const auto folderService = cloudTempFolder_ ? cloudTempFolder_->cloudService() : nullptr;
  if (archive->isCloudFile.load()) {
    // A cloud archive's own file serves when no folder is given or when both share a service. With
    // a folder of another service the archive goes on to the upload.
    if (!cloudTempFolder_ || (related && related->cloudService() == folderService)) {
      if (related) copyOnMainThread(*related);
      return;
    }
  } else if (cloudTempFolder_) {
    std::optional<PickerItemRef> earlier;
    // The wait is what makes it valid to capture the local result by reference.
    hopAndWait([&] { earlier = SharedCloudFiles::reusable(archive, folderService.get()); });
    if (earlier) {
      copyOnMainThread(*earlier);
      return;
    }
  }
  // Reached without a folder only by an archive that is not a cloud file: there is nowhere to
  // upload to.
  if (!cloudTempFolder_) return;

  // The stamp of the document's file as it goes up.
  const SharedCloudFiles::FileStamp stamp = SharedCloudFiles::FileStamp::of(archive->filePath());
  QString file = archiveFile();
  // An unsaved copy goes up under the path it came with; only the document's own file gets a
  // uniquely named copy here.
  if (!unsavedCopy_ && CloudShareFolders::isLinkora(folderService.get())) {
    QString copy;
    hopAndWait([&] { copy = ShareNames::makeUniqueFileNameForUploadToLinkoraWithOriginalPath(file); });
    if (copy.isEmpty()) return;
    file = copy;
    // From here archiveFile() gives the copy's path, the same file the request carries.
    std::lock_guard lock(mutex_);
    archiveFile_ = copy;
  }
  LinkShareUpload::Request request;
  request.archive = archive;
  request.delegate = delegate();
  request.file = file;
  request.folder = *cloudTempFolder_;
  request.stamp = stamp;
  request.deliver = copyLink_;
  // The provider is captured by value and the tracker is static, so this callback does not depend
  // on the operation's lifetime.
  request.ended = [provider](bool) { trackFeatureShare(provider); };
  // Set before the start, so the flag is already up when the upload begins.
  uploaded_.store(true);
  LinkShareUpload::start(std::move(request));
}

}  // namespace quova
