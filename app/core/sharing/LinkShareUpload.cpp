// The upload's completion runs on its thread and hands the lookups to the main thread; their retries
// are the shared clock's delayed performs, so tests step through them.
#include "core/sharing/LinkShareUpload.h"

#include <QFileInfo>
#include <QPointer>

#include "core/documents/QXZipArchive.h"
#include "core/sharing/CloudShareFolders.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"

namespace quova::LinkShareUpload {

std::shared_ptr<QXUploadToCloudOperation> start(Request request) {
  // Read before `request` is moved into the completion block, since the archive is needed after
  // that to queue the upload.
  QXZipArchive* archive = request.archive;
  auto upload = std::make_shared<QXUploadToCloudOperation>(
      archive, QList<PickerItemRef>{PickerItemRef::initWithLocalPath(request.file, false)}, request.folder);
  upload->setFromShareToClipBoard(true);
  upload->setDelegate(request.delegate);
  upload->setUsingCloudService(request.folder.cloudService());
  // The upload holds its completion block, so a strong pointer in there would keep the upload
  // alive through itself.
  std::weak_ptr<QXUploadToCloudOperation> weak = upload;
  upload->setCompletionBlock([weak, request = std::move(request)]() mutable {
    auto op = weak.lock();
    if (!op) return;
    // Comes before the check of the outcome, so failed and cancelled uploads are reported too.
    if (request.uploadEnded)
      MainThread::post([ended = request.uploadEnded, name = op->usedCloudServiceName()] { ended(name); });
    if (!op->success() || op->stoped()) {
      if (op->isCancelledByUser() && request.cancelledByUser) MainThread::post(request.cancelledByUser);
      return;
    }
    // The lookups go to the folder the operation ended with, which replaces the one asked for.
    request.folder = op->target();
    MainThread::post([request = std::move(request)]() mutable { findUploaded(std::move(request)); });
  });
  archive->performOperation(upload);
  return upload;
}

void findUploaded(Request request, int lookupsDone) {
  const QString name = QFileInfo(request.file).fileName();
  QPointer<QXZipArchive> archive(request.archive);
  const PickerItemRef folder = request.folder;
  CloudShareFolders::findFile(folder, name, [archive, lookupsDone, request = std::move(request)](
                                                 std::optional<PickerItemRef> found, QString) mutable {
    if (found) {
      // The file is remembered before it is delivered, and `ended` comes last.
      if (archive) SharedCloudFiles::remember(archive.data(), *found, request.stamp);
      if (request.deliver) request.deliver(*found);
      if (request.ended) request.ended(true);
      return;
    }
    // `lookupsDone` runs from 0 to 5: one lookup at once and up to five more, each a second after
    // the last answer, six in all. A lookup that failed with an error is repeated just like one
    // that found nothing.
    if (lookupsDone < kMoreLookups) {
      Clock::shared().performAfter(std::chrono::seconds(1), [request = std::move(request), lookupsDone]() mutable {
        findUploaded(std::move(request), lookupsDone + 1);
      });
      return;
    }
    Prompter::shared().runAlert({QString(), QObject::tr("Upload file failed, please try again."), {}, AlertRequest::Style::Warning});
    if (request.ended) request.ended(false);
  });
}

}  // namespace quova::LinkShareUpload
