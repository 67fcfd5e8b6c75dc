// The upload's alert rules (after the shared table), its task kinds and the recent-list refresh.
#include "core/transfers/QXUploadToCloudOperation.h"

#include <QUrl>
#include <chrono>
#include <condition_variable>

#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipFolder.h"
#include "core/documents/QXZipRootFolder.h"
#include "treeloom/FileUploadToCloudTask.h"
#include "treeloom/NCloudFolder.h"
#include "treeloom/NLocalFile.h"
#include "treeloom/NLocalFolder.h"
#include "treeloom/Notifications.h"

namespace quova {

using namespace Treeloom;

// Supplies the upload's side of the transfer run: checkTarget makes sure the cloud folder has its
// entry, makeTask turns a local node into an upload task, answerAlert settles what happens on a
// problem, and taskCompleted repairs the recent-files record. The service is taken from the
// target, not from the sources as in a download. The flags that answerAlert sets are atomics,
// which the public getters read without a lock.
QXUploadToCloudOperation::QXUploadToCloudOperation(QXZipArchive* archive, QList<PickerItemRef> sourceItems,
                                                   PickerItemRef targetFolder)
    : QXCloudServiceOperation(archive, TransferDirection::Upload, std::move(sourceItems), targetFolder) {
  setUsingCloudService(targetFolder.cloudService());
}

bool QXUploadToCloudOperation::checkTarget(QString* reason) {
  // A local or leaf target becomes null before targetNode() is called, so it gets the same message
  // as a node that is no cloud folder.
  auto folder = std::dynamic_pointer_cast<NCloudFolder>(target().isLocal() || target().isLeaf() ? nullptr : targetNode());
  if (!folder) {
    *reason = QString("\"%1\" is not a cloud folder.").arg(target().name());
    return false;
  }
  if (folder->Entry()) return true;
  // An account's top folder finds its entry with its first listing.
  struct Wait {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
  };
  // Shared with the callback by value: a listing that ends after the wait was given up still finds
  // its mutex and flag alive.
  auto wait = std::make_shared<Wait>();
  folder->LoadContent(
      [wait] {
        std::lock_guard lock(wait->m);
        // Set under the mutex, so the waiting thread cannot miss it between testing the predicate
        // and going to sleep.
        wait->done = true;
        wait->cv.notify_all();
      },
      true);
  std::unique_lock lock(wait->m);
  wait->cv.wait_for(lock, std::chrono::seconds(60), [&] { return wait->done || isCancelled(); });
  // The entry decides, not the result of the wait: a timeout, a cancel and a listing that brought
  // no entry all end in the same reason.
  if (folder->Entry()) return true;
  *reason = QString("The folder of %1 could not be read.").arg(usingCloudServiceName());
  return false;
}

Task* QXUploadToCloudOperation::makeTask(const std::shared_ptr<NItem>& node, const std::shared_ptr<NItem>& targetNode,
                                         TaskProgressCallback progress, TaskCompletionCallback completion,
                                         TaskCompletionCallback itemCompletion, TaskAlertCallback alert) {
  auto target = std::dynamic_pointer_cast<NCloudFolder>(targetNode);
  if (!target) return nullptr;
  if (auto file = std::dynamic_pointer_cast<NLocalFile>(node)) return file->UploadTo(target, progress, completion, alert);
  if (auto folder = std::dynamic_pointer_cast<NLocalFolder>(node))
    return folder->UploadTo(target, progress, completion, itemCompletion, alert);
  return nullptr;
}

// Runs with alertLock_ held, as the unlock and relock around cancel() show. Order matters: an
// earlier stop wins, then the job's cancel, then replacing unasked, and only then the base's
// answer, which may prompt.
TaskAlertResponse QXUploadToCloudOperation::answerAlert(Task* task, TaskErrorCode code, const QString& detail) {
  if (stoped_.load()) return kTaskAlertStop;
  if (code == kTaskErrorFileExists) {
    if (cancelDirectlyForJob()) {
      setLastMessage(kJobFileExistsMessage);
      replaceCancelled_.store(true);
      // The lock is released before the cancel reaches the delegate; later alerts answer stop.
      alertLock_.unlock();
      cancel();
      alertLock_.lock();
      return kTaskAlertStop;
    }
    if (replaceIfExist()) return kTaskAlertReplace;
  }
  TaskAlertResponse answer = QXCloudServiceOperation::answerAlert(task, code, detail);
  // Only the prompt kind is needed here, so the texts are filled with empty strings.
  const bool prompted = transferAlertText(TransferDirection::Upload, code, {}, {}, {}).prompt != TransferAlertText::Prompt::None;
  if (code == kTaskErrorFileExists && (answer == kTaskAlertSkip || answer == kTaskAlertStop)) replaceCancelled_.store(true);
  if ((code == kTaskErrorNotEnoughSpace || code == kTaskErrorFileTooLarge) &&
      (answer == kTaskAlertSkip || answer == kTaskAlertStop))
    cancelledByUser_.store(true);
  // A code without a prompt becomes a skip whatever the base answered. When the run has a single
  // source item, a skip leaves nothing to do and so counts as a stop as well.
  if (answer == kTaskAlertSkip || !prompted) {
    answer = kTaskAlertSkip;
    if (source().size() == 1) stoped_.store(true);
  }
  if (answer == kTaskAlertStop) stoped_.store(true);  // the base cancels the run
  return answer;
}

void QXUploadToCloudOperation::taskCompleted(Task* task) {
  // Only the top task of a run with one file, outside a job's archive upload, may touch the recent
  // list.
  if (source().size() != 1 || !source().first().isLeaf() || uploadZipForJob() || task != topTask()) return;
  auto* upload = dynamic_cast<FileUploadToCloudTask*>(task);
  if (!upload) return;
  QXZipArchive* archive = zipArchive();
  // An archive counts as flat when it is absent, has no root folder, or has no folders directly
  // under its root.
  const bool flat = !archive || !archive->rootFolder() || archive->rootFolder()->folderChildren().empty();
  if (!flat) return;
  auto file = upload->getUploadedFile();
  if (!file) return;
  auto parent = file->parent();
  const std::string parentId = parent ? parent->entryId() : std::string();
  const std::string name = file->name();
  const std::string newId = file->entryId();
  auto store = GetRecentCloudFilesStore();
  if (!store) return;
  store->Update([&](std::vector<RecentCloudFile>& list) {
    for (auto& record : list) {
      // Indexes 1 and 4 are read below, so shorter records are passed over.
      if (record.values.size() < 5) continue;
      if (LastComponentOfURL(record.values[1]) == name && record.values[4] == parentId) {
        // The result tells Update whether the list changed: false when the id is already current,
        // true after a new id is put in. The search ends at the first record whose name and parent
        // match.
        if (record.entryId == newId) return false;
        record.entryId = newId;
        return true;
      }
    }
    return false;
  });
}

}  // namespace quova
