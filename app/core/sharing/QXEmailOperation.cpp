// The photo path works on the copy only: the second engine object loads, extracts and adds to it, so
// the document's queue and engine stay free. Delegate messages go to the main thread and wait there.
#include "core/sharing/QXEmailOperation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/analytics/QXTallyportHelper.h"
#include "base/shell/MailTail.h"
#include "base/shell/PathUtilities.h"
#include "base/shell/QXLogger.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/DocumentLog.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/EngineHost.h"
#include "core/documents/MainHop.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipFolder.h"
#include "core/sharing/CloudShareFolders.h"
#include "core/sharing/LinkShareUpload.h"
#include "core/sharing/PictureFiles.h"
#include "core/sharing/QXResizeOperation.h"
#include "core/sharing/ShareNames.h"
#include "core/sharing/SharedCloudFiles.h"
#include "platform/MailComposer.h"
#include "platform/OperationQueue.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "qvengine/QvArcOptions.h"
#include "qvengine/QvArcSupportInfo.h"

namespace quova {
namespace {

// Relays the resize's progress into the e-mail operation's stages.
class ResizeRelay final : public QXZipOperationDelegate {
 public:
  explicit ResizeRelay(QXEmailOperation* owner) : owner_(owner) {}
  void archivingOperationHasRemainingFileCount(QXZipOperation*, int64_t, int64_t progress) override {
    owner_->resizeProgress(progress);
  }

 private:
  // Not owned. The relay belongs to a resize that runs inside a call of the owner, so the owner
  // outlives its use.
  QXEmailOperation* const owner_;
};

// Leading slashes go so that the path can be joined below a folder and used as a member name:
// "/photos/a.jpg" gives "photos/a.jpg".
QString memberPath(const QXZipEntry& e) {
  QString p = e.path();
  while (p.startsWith('/')) p.remove(0, 1);
  return p;
}

// Walks the tree depth first and chooses files by their extension alone. Bundles are not entered,
// so pictures inside them are neither listed nor shrunk.
void collectImages(const QXZipFolder& folder, EntryList& out) {
  for (const EntryPtr& child : folder.children()) {
    if (child->isFolder()) {
      if (!child->isBundle()) collectImages(static_cast<const QXZipFolder&>(*child), out);
      continue;
    }
    if (pictures::imageFileTypeForExtension(QFileInfo(child->path()).suffix()) != ImageCodec::None) out << child;
  }
}

// Removes the folders the extraction made, now empty, below the work folder.
void removeEmptyFolders(const QString& folder) {
  // Hidden folders are asked for too; otherwise one whose name starts with a dot would stay behind
  // and keep its parent from being removed.
  for (const QString& name : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString sub = folder + "/" + name;
    removeEmptyFolders(sub);
    // The children go first, as rmdir removes just empty folders. A folder that still holds
    // something is left in place.
    QDir(folder).rmdir(name);
  }
}

}  // namespace

QXEmailOperation::QXEmailOperation(QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate,
                                   int resizeOption, const QString& unsavedArchiveTempPath)
    : QXZipOperation(archive), resizeOption_(resizeOption) {
  // An unsaved file takes precedence over the archive's own path. With neither a path nor an
  // archive the result is an empty string.
  archiveFile_ = !unsavedArchiveTempPath.isEmpty() ? unsavedArchiveTempPath : archive ? archive->filePath() : QString();
  setDelegate(std::move(delegate));
}

QXEmailOperation::~QXEmailOperation() {
  // The engine object was given this operation as a plain pointer in loadFiles; clearing it keeps
  // a later engine call from reaching a destroyed object.
  if (exchangeArchive_) exchangeArchive_->setDelegate(nullptr);
}

// One queue serves the whole process and is made on first use. The scheduled operations run here,
// while performEmailOperationWithArchive uses the archive's own queue.
OperationQueue& QXEmailOperation::emailQueue() {
  static OperationQueue queue(4);
  return queue;
}

std::shared_ptr<QXEmailOperation> QXEmailOperation::scheduledEmailOperationWithArchive(
    QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate, int resizeOption,
    const QString& shareSource, const QString& shareType) {
  auto op = std::make_shared<QXEmailOperation>(archive, std::move(delegate), resizeOption);
  // Set before the operation is queued, since it may start on another thread at once.
  op->setShareSource(shareSource, shareType);
  emailQueue().addOperation(op);
  return op;
}

std::shared_ptr<QXEmailOperation> QXEmailOperation::scheduledEmailOperationSendLinkWithArchive(
    QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate, int resizeOption, LinkShare link,
    const QString& unsavedArchiveFileTempPath, const QString& shareSource, const QString& shareType) {
  auto op = std::make_shared<QXEmailOperation>(archive, std::move(delegate), resizeOption, unsavedArchiveFileTempPath);
  op->setShareSource(shareSource, shareType);
  op->setLinkShare(std::move(link));
  emailQueue().addOperation(op);
  return op;
}

void QXEmailOperation::setLinkShare(LinkShare link) {
  {
    std::lock_guard lock(mutex_);
    link_ = std::move(link);
  }
  // Raised after the link is stored, so that a thread which sees the flag also finds the link.
  sendLink_.store(true);
}

std::shared_ptr<QXEmailOperation> QXEmailOperation::performEmailOperationWithArchive(
    QXZipArchive* archive, std::shared_ptr<QXZipOperationDelegate> delegate, int resizeOption) {
  auto op = std::make_shared<QXEmailOperation>(archive, std::move(delegate), resizeOption);
  archive->performOperation(op);
  return op;
}

QString QXEmailOperation::caption() const { return localizedString("Preparing image"); }

QString QXEmailOperation::archiveFile() const {
  std::lock_guard lock(mutex_);
  return archiveFile_;
}

QString QXEmailOperation::tempPath() const {
  std::lock_guard lock(mutex_);
  return tempPath_;
}

void QXEmailOperation::setShareSource(const QString& source, const QString& type) {
  std::lock_guard lock(mutex_);
  shareSource_ = source;
  shareType_ = type;
}

// Maps one stage's percentage onto a third of the whole bar. Stage 1 at 50 gives 16 + 33 = 49, and
// stage 2 at 100 gives 33 + 66 = 99. A stage outside 0 to 2 is moved to the nearest end, which
// keeps the table index in range.
int QXEmailOperation::operationPercentageForPartialPercentage(int stage, int percent) {
  static constexpr int kBase[] = {0, 33, 66};
  return percent / 3 + kBase[stage < 0 ? 0 : stage > 2 ? 2 : stage];
}

// Choices 0 and 1 prefer methods 5 and 3 and fall back to method 0; choice 2 takes method 0 alone.
// For instance, choice 1 on an archive that supports 0 but not 3 gives 0. The result is -1 when
// nothing fits, when the choice is unknown or when there is no support info, and addFiles then
// refuses to add encrypted members.
int QXEmailOperation::encryptionMethodForChoice(qint64 choice, const QvArcSupportInfo* info) {
  auto supports = [info](int method) { return info && info->supportsAddEncryptionMethodOption(method); };
  if (choice == 0 || choice == 1) {
    const int strong = choice == 0 ? 5 : 3;
    if (supports(strong)) return strong;
    return supports(0) ? 0 : -1;
  }
  if (choice == 2) return supports(0) ? 0 : -1;
  return -1;
}

QString QXEmailOperation::mailBody() {
  // The tail the link mails end with too, below room for the user's own words.
  const QString tail = MailTail::text();
  return tail.isEmpty() ? QString() : "\n\n" + tail + "\n";
}

void QXEmailOperation::main() {
  setLastMessage(QString());
  QXZipArchive* archive = zipArchive();
  if (archive && archive->alreadyExists() && !isCancelled()) operateOnArchive(archive);
  const QvErrorRef error = lastError();
  // Steps that have already shown their error are skipped here, so the user sees one alert and not
  // two.
  if (displayAlertOnError() && error && !errorWasDisplayed()) showError(error, archive);
}

// The start message is waited for, so the delegate has heard it before the work goes on. Any other
// selector is treated as the finish, which is posted without waiting.
void QXEmailOperation::tellDelegate(const char* selector) {
  if (QString(selector).startsWith("archivingOperation:startedArchivingFileCount:"))
    hopAndWait([this] { performDelegateSelectorWithArguments({"archivingOperation:startedArchivingFileCount:", 0}); });
  else
    hopLater([self = std::static_pointer_cast<QXZipOperation>(shared_from_this())] {
      self->performDelegateSelectorWithArguments({"archivingOperationFinished:"});
    });
}

void QXEmailOperation::reportProgress(int percent) {
  const int value = operationPercentageForPartialPercentage(stage_.load(), percent);
  hopAndWait([this, value] {
    performDelegateSelectorWithArguments({"archivingOperation:hasRemainingFileCount:progress:", 0, value});
  });
}

// The engine calls this while it works on the copy, because loadFiles makes this operation its
// delegate.
void QXEmailOperation::operationPercentComplete(QvArchive&, int64_t percent) { reportProgress(int(percent)); }

void QXEmailOperation::resizeProgress(int64_t percent) {
  // Already on the main thread: the resize reports there.
  const int value = operationPercentageForPartialPercentage(stage_.load(), int(percent));
  performDelegateSelectorWithArguments({"archivingOperation:hasRemainingFileCount:progress:", 0, value});
}

// With resizing on, the archive is copied, its pictures are extracted from the copy, shrunk and
// added back to it, and the copy then takes the place of the original for the mail. The steps use
// the stages 0, 1 and 2 for their progress. Each failure on the way cancels and returns before
// composeEmail, so a half-made copy is not mailed. Without resizing, or with no pictures found,
// the file is sent as it is.
void QXEmailOperation::operateOnArchive(QXZipArchive* archive) {
  if (resizeOption_ != 0) {
    tellDelegate("archivingOperation:startedArchivingFileCount:");
    EntryList images;
    // The entry tree is read on the main thread, and the wait makes it fine to fill the local list
    // by reference.
    hopAndWait([&] { images = listImagesFromZipFolder(archive); });
    if (!images.isEmpty()) {
      {
        std::lock_guard lock(mutex_);
        entries_ = images;
      }
      stage_.store(0);
      // The copy is protected like the original, so the password already known is tried before the
      // user is asked.
      setPassword(archive->password());
      QString folderError;
      const QString folder = sendLink_.load() ? ShareNames::makeShareFolder(&folderError)
                                              : TemporaryFolders::pathForTemporaryFolderWithTemplate("qvEO.XXXXXX");
      if (folder.isEmpty() && sendLink_.load()) {
        // The delegate, told of the start, hears the cancellation, so its progress ends.
        hopAndWait([&] {
          Prompter::shared().runAlert({localizedString("The folder for the link could not be made."), folderError, {},
                                       AlertRequest::Style::Warning});
        });
        cancel();
        return;
      }
      const QString source = archiveFile();
      const QString copy = folder.isEmpty() ? QString() : folder + "/" + QFileInfo(source).fileName();
      if (copy.isEmpty() || !QFile::copy(source, copy)) {
        QXLog_("The archive could not be copied for the e-mail: " + source);
        cancel();
        return;
      }
      {
        std::lock_guard lock(mutex_);
        // Set before the extraction and the resize, as both take their folder from tempPath().
        tempPath_ = folder;
      }
      exchangeArchive_ = EngineHost::archiveWithName(copy.toStdString(), std::nullopt);
      // The order matters: loadFiles also returns true after a load that failed, so loaded()
      // decides whether there is anything to extract.
      if (!exchangeArchive_ || !loadFiles() || !exchangeArchive_->loaded() || isCancelled() || !extractTempFiles()) {
        cancel();
        return;
      }
      QStringList files;
      // The extraction keeps the members' folders, so each picture lies at its member path below
      // the work folder. The list has the same order as the entries, and addFiles pairs the two by
      // index.
      for (const EntryPtr& e : images) files << folder + "/" + memberPath(*e);
      stage_.store(1);
      if (!resizeFiles(files) || isCancelled()) {
        cancel();
        return;
      }
      stage_.store(2);
      {
        std::lock_guard lock(mutex_);
        // From here on archiveFile() names the copy, which is what addFiles reads the extension
        // from and what composeEmail attaches.
        archiveFile_ = copy;
      }
      const QString failure = addFiles(files, folder);
      // The loose pictures and their folders go whether or not the adding worked. The copy of the
      // archive lies directly in the work folder and stays.
      for (const QString& f : files) QFile::remove(f);
      removeEmptyFolders(folder);
      exchangeArchive_->unload();
      if (!failure.isEmpty()) {
        // When the engine's error is recorded, main() shows it at the end; the text is shown here
        // just for a failure without one.
        if (!lastError()) showErrorMessage(failure, 30, std::nullopt, false);
        cancel();
        return;
      }
      // Reached with the prepared copy alone, so the flag is not set when the user's own archive
      // is attached.
      deleteFileWhenFinished_.store(true);
    }
    // Also sent when no picture was found, because the delegate has been told of a start and waits
    // for its end.
    tellDelegate("archivingOperationFinished:");
  }
  composeEmail();
}

EntryList QXEmailOperation::listImagesFromZipFolder(QXZipArchive* archive) {
  EntryList out;
  if (archive && archive->rootFolder()) collectImages(*archive->rootFolder(), out);
  return out;
}

bool QXEmailOperation::loadFiles() {
  exchangeArchive_->setDelegate(this);
  // Each round reads the password again, so one entered in the sheet is used by the next attempt.
  for (;;) {
    QvErrorRef error;
    const QString pw = password();
    const bool ok = exchangeArchive_->loadWithPassword(
        pw.isEmpty() ? std::nullopt : std::optional<std::string>(pw.toStdString()), &error);
    if (ok) break;
    // 38 stands in when the load fails without an error object, which leads to the log and not to
    // the password question.
    const int code = error ? int(error->code()) : 38;
    if (code == 5002 || code == 1001) {
      // An answer other than 1, or a cancelled operation, leaves the loop with the copy not
      // loaded; the caller sees that through loaded().
      if (askPasswordSheet() != 1 || isCancelled()) break;
      continue;
    }
    logAt(Q_FUNC_INFO, __LINE__, QString("Load failed with code: %1.").arg(code));
    if (displayAlertOnError() && error) showError(error, zipArchive());
    break;
  }
  // A load error has been dealt with in the loop; cleared, it is not shown a second time by
  // main().
  setLastError(nullptr);
  return true;
}

bool QXEmailOperation::extractTempFiles() {
  QvArcExtractOptions options;
  // The folders have to be kept: operateOnArchive looks for each picture at its member path, and
  // pictures of the same name in different folders would otherwise collide.
  options.setNoPath(false);
  const auto info = exchangeArchive_->supportInfo();
  options.setMatchEntireFilespec(info && info->supportsExtractMatchEntireFilespec());
  options.setExtractTo(tempPath().toStdString());
  const QString pw = password();
  if (!pw.isEmpty()) options.setEncryptionPassword(pw.toStdString());
  EntryList entries;
  {
    std::lock_guard lock(mutex_);
    entries = entries_;
  }
  for (const EntryPtr& e : entries) options.includeFile(memberPath(*e).toStdString(), 0);
  // Limits the extraction to the pictures included above.
  options.setProcessAllFiles(false);
  QvErrorRef error;
  return exchangeArchive_->extractFilesWithOptions(options, &error);
}

// The resize runs to its end on this thread, so it can be a local object. It works in place,
// because the paths in files must still name the pictures when addFiles reads them.
bool QXEmailOperation::resizeFiles(const QStringList& files) {
  QXResizeOperation resize(zipArchive(), files, resizeOption_);
  resize.setBasePath(tempPath());
  resize.setOverwriteFiles(true);
  // The resize shows its own failure, but only if this operation is allowed to show alerts.
  resize.setDisplayAlertOnError(displayAlertOnError());
  resize.setDelegate(std::make_shared<ResizeRelay>(this));
  return resize.runHere();
}

// Splits the pictures into a plain and an encrypted batch, since the encryption is set for a whole
// set of add options. Returns an empty text when both batches went in or were empty. The files and
// the entries must have the same order, as each file takes its encryption state from the entry at
// its index.
QString QXEmailOperation::addFiles(const QStringList& files, const QString& basePath) {
  EntryList entries;
  {
    std::lock_guard lock(mutex_);
    entries = entries_;
  }
  QvArcAddOptions plain, encrypted;
  bool anyPlain = false, anyEncrypted = false;
  QString firstEncrypted;
  for (int i = 0; i < files.size() && i < entries.size(); ++i) {
    const bool isEncrypted = entries.at(i)->isEncrypted();
    // The folder inside the archive: the parent's path below the base folder ("" at the root).
    const QString parent = QFileInfo(files.at(i)).path();
    // With the base "/t/w", "/t/w/photos/a.jpg" goes into "photos". A file directly in the base
    // has "/t/w" as its parent, which lacks the slash, so it gets the empty folder of the root.
    const QString folder = parent.startsWith(basePath + "/") ? parent.mid(basePath.size() + 1) : QString();
    (isEncrypted ? encrypted : plain).includeFile(files.at(i).toStdString(), folder.toStdString(), false);
    (isEncrypted ? anyEncrypted : anyPlain) = true;
    // Kept for the message below, which names one member as an example.
    if (isEncrypted && firstEncrypted.isEmpty()) firstEncrypted = memberPath(*entries.at(i));
  }
  const QString ext = PathUtilities::standardArchiveExtensionForFilePath(archiveFile());
  // Both batches get the same compression. For extensions other than these two the options keep
  // their defaults.
  for (QvArcAddOptions* o : {&plain, &encrypted}) {
    if (ext == "zip") {
      o->setCompressionMethod(4);
      o->setCompressionLevel(9);
    } else if (ext == "zipx") {
      o->setCompressionMethod(1);
      o->setCompressionLevel(9);
    }
  }
  if (anyEncrypted) {
    const QString pw = password();
    // The choice comes from the user's preference, but the copy's own format decides whether it
    // can be used.
    const int method = encryptionMethodForChoice(UserDefaults::standard().integerForKey("prefsEncryptionMethod"),
                                                 exchangeArchive_->supportInfo().get());
    // A member the user encrypted is never mailed in the clear.
    if (pw.isEmpty() || method < 0)
      return formatString(localizedString("The encrypted file \"%@\" cannot be encrypted again for the e-mail. Nothing was mailed."),
                          {firstEncrypted});
    encrypted.setEncryptionMethodOption(method);
    encrypted.setEncryptionPassword(pw.toStdString());
  }
  QvErrorRef error;
  // An empty batch is skipped. A failure of the plain batch returns before the encrypted one is
  // tried, and the caller then cancels the mail.
  if (anyPlain && !exchangeArchive_->addFiles(plain, &error)) {
    setLastError(error);
    return error ? QString::fromStdString(error->localizedDescription().value_or("")) : QString("add failed");
  }
  if (anyEncrypted && !exchangeArchive_->addFiles(encrypted, &error)) {
    setLastError(error);
    return error ? QString::fromStdString(error->localizedDescription().value_or("")) : QString("add failed");
  }
  return {};
}

// Has to be called before composeEmail runs, which takes its copy of the callback just before it
// opens the mail.
void QXEmailOperation::setComposeDone(MailComposer::Done done) {
  std::lock_guard lock(mutex_);
  composeDone_ = std::move(done);
}

void QXEmailOperation::composeEmail() {
  // A link share attaches nothing and takes its own path.
  if (sendLink_.load()) {
    composeLink(zipArchive());
    return;
  }
  MailMessage message;
  message.body = mailBody();
  message.attachments << archiveFile();
  QString source, type;
  MailComposer::Done done;
  {
    std::lock_guard lock(mutex_);
    source = shareSource_;
    type = shareType_;
    // Copied out under the lock and used after it, so the composer and its callback run without
    // the mutex held.
    done = composeDone_;
  }
  composed_.store(true);
  // Success means that the message was handed to the composer, not that the user has sent it.
  setSuccess(true);
  MailComposer::shared().compose(message, std::move(done));
  if (!source.isEmpty())
    QXTallyportHelper::sharedQXTallyportHelper().trackEvent("feature.share", {{"ShareSource", source}, {"ShareType", type}});
}

void QXEmailOperation::trackLinkShare() {
  QString source, type;
  bool s4del, vaultsend;
  {
    std::lock_guard lock(mutex_);
    source = shareSource_;
    type = shareType_;
    s4del = link_.s4del;
    vaultsend = link_.fromVaultsend;
  }
  // Without a share source there is nothing to attribute the share to, and no event is sent.
  if (source.isEmpty()) return;
  QVariantMap data{{"share.source", source}, {"provider", type}, {"s4del", s4del ? "yes" : "no"}};
  if (vaultsend) data.insert("product.app-name", "Vaultsend");
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent("feature.share-link", data);
}

// Gets a cloud file for the link in one of two ways: it reuses one that already holds the archive,
// or it uploads the file into the given cloud folder. Both ways end in the same mail callback,
// which receives the cloud file.
void QXEmailOperation::composeLink(QXZipArchive* archive) {
  LinkShare link;
  {
    std::lock_guard lock(mutex_);
    link = link_;
  }
  setSuccess(true);
  const auto folderService = link.cloudTempFolder ? link.cloudTempFolder->cloudService() : nullptr;
  // Held weakly, since the callback may run after the operation is gone. The link action is a copy
  // of its own and still runs then.
  std::weak_ptr<QXEmailOperation> weak = std::static_pointer_cast<QXEmailOperation>(shared_from_this());
  const auto mail = [weak, action = link.mailLink](const PickerItemRef& file) {
    if (auto self = weak.lock()) self->composed_.store(true);
    if (action) action(file);
  };
  std::optional<PickerItemRef> reuse;
  if (archive->isCloudFile.load()) {
    // An archive that is itself a cloud file can be linked directly when no upload folder is given
    // or when both belong to the same service. Otherwise it is uploaded into the folder.
    if (!link.cloudTempFolder || (link.relatedCloudFile && link.relatedCloudFile->cloudService() == folderService))
      reuse = link.relatedCloudFile;
  } else if (link.cloudTempFolder) {
    // The lookup of earlier uploads runs on the main thread, and the wait lets it write to the
    // local result.
    hopAndWait([&] { reuse = SharedCloudFiles::reusable(archive, folderService.get()); });
  }
  if (reuse) {
    // Posted to run later, with the file captured by value, as this method returns at once.
    hopLater([mail, file = *reuse] { mail(file); });
    return;
  }
  if (!link.cloudTempFolder) {
    QXLog_("No cloud folder to upload the archive into for its link: " + archiveFile());
    return;
  }
  LinkShareUpload::Request request;
  request.archive = archive;
  request.delegate = delegate();
  request.file = archiveFile();
  request.folder = *link.cloudTempFolder;
  // Taken from the open archive's own path, which differs from request.file when a resized copy is
  // uploaded.
  request.stamp = SharedCloudFiles::FileStamp::of(archive->filePath());
  request.deliver = mail;
  // The operation has ended by then; its event and completion are kept by value.
  auto self = std::static_pointer_cast<QXEmailOperation>(shared_from_this());
  // Holds the operation strongly, so its share source and link details are still there for the
  // event when the upload ends. The event is sent whether or not the file was found; then one of
  // the two callbacks follows, if it was set.
  request.ended = [self, completion = link.completion, notFound = link.notFound](bool found) {
    self->trackLinkShare();
    if (found && completion) completion();
    if (!found && notFound) notFound();
  };
  // Set before the start, so the flag is already up when the upload's callbacks run.
  uploaded_.store(true);
  LinkShareUpload::start(std::move(request));
}

}  // namespace quova
