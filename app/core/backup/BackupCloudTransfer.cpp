// The folder lookup goes through the one cloud item lookup; the upload is a cloud upload operation whose
// prompts go to the document's delegate and whose percentage goes to the job's progress window.
#include "core/backup/BackupCloudTransfer.h"


#include "core/backup/JobProgressWindow.h"
#include "core/cloud/CloudItemLookup.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperationDelegate.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "platform/MainThread.h"

namespace quova {
namespace {

// The document's delegate for the prompts, the progress window for the percentage.
class UploadDelegate : public QXZipOperationDelegate {
 public:
  // Either part may be null: every override tests its own target first, so an upload runs without
  // prompts, without a progress window, or without both. Shared pointers keep the two alive as
  // long as the operation holds this delegate.
  UploadDelegate(std::shared_ptr<QXZipOperationDelegate> inner, std::shared_ptr<JobProgressWindow> progress)
      : inner_(std::move(inner)), progress_(std::move(progress)) {}
  void archivingOperationHasCompletedCount(QXZipOperation* op, int64_t done, int64_t total, int64_t percent) override {
    if (progress_) progress_->setCurrentPercent(percent);
    if (inner_) inner_->archivingOperationHasCompletedCount(op, done, total, percent);
  }
  void archivingOperationCancelled(QXZipOperation* op) override {
    if (inner_) inner_->archivingOperationCancelled(op);
  }
  std::optional<int> replacePromptForOperation(QXZipOperation* op, const QString& caption, const QString& message,
                                               const QString& title, bool multiple) override {
    // With no inner delegate there is nobody to ask, and the empty optional says so; it is not one
    // of the prompt's answers.
    return inner_ ? inner_->replacePromptForOperation(op, caption, message, title, multiple) : std::nullopt;
  }
  std::optional<int> overwritePromptForOperation(QXZipOperation* op, const QString& caption, const QString& message,
                                                 const QString& title) override {
    return inner_ ? inner_->overwritePromptForOperation(op, caption, message, title) : std::nullopt;
  }
  std::optional<int> retryPromptForOperation(QXZipOperation* op, const QString& caption, const QString& message,
                                             const QString& title) override {
    return inner_ ? inner_->retryPromptForOperation(op, caption, message, title) : std::nullopt;
  }

 private:
  std::shared_ptr<QXZipOperationDelegate> inner_;
  std::shared_ptr<JobProgressWindow> progress_;
};

}  // namespace

// Empty parts are skipped, so a trailing slash does no harm: "/A/B/" gives "B". A path of nothing
// but slashes has no parts and comes back as it was.
QString BackupCloudTransfer::lastComponent(const QString& displayPath) {
  const QStringList parts = displayPath.split('/', Qt::SkipEmptyParts);
  return parts.isEmpty() ? displayPath : parts.last();
}

void BackupCloudTransfer::findFolder(const std::shared_ptr<Stratoline::CloudService>& service, const Folder& folder,
                                     FolderAnswer answer) {
  // Every way out of the lookup goes through this one function, so refusals and found folders
  // alike are handed to the main thread, whichever thread the lookup replies on.
  auto give = [answer = std::move(answer)](std::optional<PickerItemRef> item, QString error) {
    MainThread::post([answer, item = std::move(item), error] { answer(item, error); });
  };
  // A null service is answered like one that is logged out, so callers may pass on whatever they
  // found for the account.
  if (!service || !service->isLogin()) return give(std::nullopt, "Cloud is not logged in");
  // A Linkora folder is the account's top folder.
  if (folder.cloudName == "Linkora") return give(PickerItemRef::initWithCloudService(service), {});
  // The lookup takes a display name whose first component is the account's.
  CloudFileRecord record{folder.entryId, folder.parentId, folder.cloudName, {}, folder.cloudName + folder.displayPath};
  // A display path of "/A/B" simply follows the account's name, as in "Cloud/A/B". The top
  // folder's "\" is no path the lookup could walk, so the name becomes "Cloud/" instead.
  if (folder.displayPath.startsWith('\\')) record.displayName = folder.cloudName + "/";
  CloudItemLookup::find(service, record, [give, service](CloudLookupAnswer a) {
    // The stored ids may lead to a file, which cannot take an upload; that gets its own text,
    // while a missing entry passes on the lookup's error.
    if (!a.entry || a.entry->isFile()) return give(std::nullopt, a.entry ? QString("It is no folder.") : a.error);
    give(PickerItemRef(a.entry, service), {});
  });
}

void BackupCloudTransfer::childFolderOrSelf(const PickerItemRef& folder, const QString& name,
                                            std::function<void(PickerItemRef, bool)> answer) {
  folder.reloadChildren([folder, name, answer](QList<PickerItemRef> children, QString) {
    // Files of the same name are passed over, the comparison is case-sensitive, and the first
    // matching folder wins.
    for (const PickerItemRef& c : children)
      if (!c.isLeaf() && c.entry() && QString::fromStdString(c.entry()->name()) == name) return answer(c, true);
    // An empty listing also ends here: the flag is what tells the caller that it got the parent
    // and not the child.
    answer(folder, false);
  });
}

std::shared_ptr<QXUploadToCloudOperation> BackupCloudTransfer::upload(QXZipArchive* document, const PickerItemRef& item, const PickerItemRef& folder,
                                 const Upload& options, std::function<void(const QXUploadToCloudOperation&)> done) {
  auto op = std::make_shared<QXUploadToCloudOperation>(document, QList<PickerItemRef>{item}, folder);
  op->setReplaceIfExist(options.replaceIfExist);
  op->setCancelDirectlyForJob(options.cancelWhenExists);
  op->setUploadZipForJob(options.zipForJob);
  op->setDisplayAlertOnError(options.alertOnError);
  op->setDelegate(std::make_shared<UploadDelegate>(options.delegate, options.progress));
  // The operation owns its completion block, so a shared pointer captured there would keep the
  // operation alive through itself.
  std::weak_ptr<QXUploadToCloudOperation> weak = op;
  // The completion block runs also for an upload cancelled before it started.
  op->setCompletionBlock([weak, done] {
    // The locked pointer moves into the posted call, so the operation still exists when `done`
    // reads its result on the main thread.
    auto finished = weak.lock();
    if (!finished) return;
    MainThread::post([finished, done] { done(*finished); });
  });
  // Queue only now, with options, delegate and completion block all set: the operation may start,
  // and even finish, at once.
  if (document) {
    document->performOperation(op);
    return op;
  }
  // No document: nothing can carry the upload.
  op->setSuccess(false);
  // When the operation carries no error of its own, resultLine falls back to this message, so the
  // log names the reason.
  op->setLastMessage("There is no archive document for the upload.");
  // An operation that was never queued does not run its completion block, so `done` is posted
  // directly.
  MainThread::post([op, done] { done(*op); });
  return op;
}

// The order decides the text: a cancelled operation is not a success even with its success flag
// set, then an error goes before the last message. An error with code 5 and no description reads
// "Upload failed: error 5".
QString BackupCloudTransfer::resultLine(const QXUploadToCloudOperation& op) {
  if (op.success() && !op.isCancelled()) return "Upload Successful\n\n";
  if (const QvErrorRef error = op.lastError()) {
    const QString text = QString::fromStdString(error->localizedDescription().value_or(std::string()));
    return QString("Upload failed: %1\n\n").arg(text.isEmpty() ? QString("error %1").arg(error->code()) : text);
  }
  if (!op.lastMessage().isEmpty()) return QString("Upload failed: %1\n\n").arg(op.lastMessage());
  return "Upload failed: Unknown error\n";
}

}  // namespace quova
