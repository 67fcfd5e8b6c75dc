// The steps share one state through the run's queue; each answer comes back to the main thread only
// while the run is alive. The archive document outlives a run that ends while its message is still
// being composed: the e-mail operation's completion deletes it then.
#include "core/vaultsend/VaultsendRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "base/analytics/QXTallyportHelper.h"
#include "base/shell/PathUtilities.h"
#include "base/shell/QXLogger.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/PickerItemLinkActions.h"
#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipOperationDelegate.h"
#include "core/documents/WatermarkComposer.h"
#include "core/sharing/CloudShareFolders.h"
#include "core/sharing/PictureFiles.h"
#include "core/sharing/QXAddWatermarkOperation.h"
#include "core/sharing/QXCombineToPdfOperation.h"
#include "core/sharing/QXEmailOperation.h"
#include "core/sharing/QXImageConvertOperation.h"
#include "core/sharing/QXResizeOperation.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "core/vaultsend/MainThreadOwned.h"
#include "core/vaultsend/VaultsendText.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"
#include "stratoline/CloudEntry.h"
#include "stratoline/CloudService.h"
#include "stratoline/CloudServiceFactory.h"

namespace quova {

// Carries one share from the chosen files to a delivered archive, hopping between the serial
// queue, where files are copied and converted, and the main thread, where the run's members are
// changed. The path goes from start through zip and saveCopyThenDeliver to deliver, which either
// uploads for a link or attaches the archive to a message; a single unencrypted archive skips the
// zip. Queue blocks work on values captured beforehand and post their results back. Those posts
// test the shared alive flag before touching the run, and each ending goes through finish, which
// reports at most once.
OperationQueue& VaultsendRun::wizardQueue() {
  static OperationQueue queue;
  return queue;
}

namespace {

// Bytes held by one entry: a file's size, the sum of the files below a folder, or 0 for a missing
// path. A linked folder is not walked, neither as the entry itself nor below it, since the
// iterator is not told to follow links.
qint64 treeSize(const QString& path) {
  const QFileInfo info(path);
  if (!info.isDir() || info.isSymLink()) return info.exists() ? info.size() : 0;
  qint64 total = 0;
  QDirIterator it(path, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) total += QFileInfo(it.next()).size();
  return total;
}

// Finds a name not yet taken in the folder by numbering from 2 before the last extension: with
// "x.jpg" and "x 2.jpg" present the result is "x 3.jpg". It looks at the disk, so each copy must
// exist before the next name is asked for; copyEntries works in that order.
QString freeName(const QString& folder, const QString& name) {
  if (!QFileInfo::exists(folder + "/" + name)) return name;
  const QString stem = VaultsendText::stem(name);
  const QString ext = name.mid(stem.size());
  for (int n = 2;; ++n) {
    const QString candidate = QString("%1 %2%3").arg(stem).arg(n).arg(ext);
    if (!QFileInfo::exists(folder + "/" + candidate)) return candidate;
  }
}

}  // namespace

// The operations' delegate: progress and ends, relayed while the run lives.
class VaultsendRun::Delegate final : public QXZipOperationDelegate {
 public:
  // The same delegate is handed to the zip, the upload and the e-mail operation, so each callback
  // first works out which operation is speaking. It is held by shared pointer and may outlive the
  // run, hence the test of run_ in each callback.
  explicit Delegate(VaultsendRun* run) : run_(run) {}
  void archivingOperationHasRemainingFileCount(QXZipOperation* op, int64_t, int64_t progress) override {
    if (run_ && op == run_->add_.get()) emit run_->progressChanged(int(progress));
  }
  void archivingOperationFinished(QXZipOperation* op) override {
    // Only the zip operation stored in add_ moves the run on to delivery; the end of another
    // operation falls through to the upload check below.
    if (run_ && op == run_->add_.get()) return run_->zipFinished(op);
    // The link's upload: a failed or cancelled one ends the share.
    if (run_ && dynamic_cast<QXUploadToCloudOperation*>(op) && (op->lastError() || op->isCancelled() || !op->success()))
      run_->finish(false, "The upload failed.");
  }
  void archivingOperationHasCompletedCount(QXZipOperation* op, int64_t, int64_t, int64_t progress) override {
    if (run_ && dynamic_cast<QXUploadToCloudOperation*>(op)) emit run_->progressChanged(int(progress));
  }
  QPointer<VaultsendRun> run_;
};

VaultsendRun::VaultsendRun(VaultsendChoices choices, NewDocument newDocument, QObject* parent)
    : QObject(parent), choices_(std::move(choices)), newDocument_(std::move(newDocument)) {
  delegate_ = std::make_shared<Delegate>(this);
}

VaultsendRun::~VaultsendRun() {
  *alive_ = false;
  // Cleared by hand because a QPointer empties itself only in the QObject destructor, and by then
  // the run's own members, such as add_, are already destroyed.
  delegate_->run_ = nullptr;
}

// Keeps two references: archive_ for use on the main thread, and ownArchive_, which blocks copy to
// hold the document while they work. A null archive leaves archive_ null, which start turns into a
// failure.
void VaultsendRun::own(QXZipArchive* archive) {
  archive_ = archive;
  ownArchive_ = ownedOnMainThread(archive);
}

void VaultsendRun::cancel() {
  *alive_ = false;
  // Cleared before the zip is cancelled, so that if the operation reports its end during the
  // cancel call, the finish that follows returns without emitting anything.
  running_ = false;
  if (add_) add_->cancel();
}

// All or nothing: the first entry that cannot be read or copied ends the loop with an empty list,
// though earlier copies stay in the folder. On success there is one copy per entry in the same
// order, and originalsOf relies on that match by index.
QStringList VaultsendRun::copyEntries(const QStringList& entries, const QString& folder, QString* failed) {
  QStringList copies;
  for (const QString& entry : entries) {
    const QString target = folder + "/" + freeName(folder, QFileInfo(entry).fileName());
    // A listed link to a file, and a link to a picture or a PDF file inside a listed folder, go as the
    // files they lead to: the steps work on that copy, and the recipient gets the file, not a link
    // into the sender's disk.
    auto follow = [&entry](const QString& link) { return link == entry || pictures::isPictureOrPdfPath(link); };
    if (!QFileInfo(entry).isReadable() || !PathUtilities::copyItem(entry, target, follow)) {
      if (failed) *failed = entry;
      return {};
    }
    copies << target;
  }
  return copies;
}

// Maps work paths back to the user's paths by swapping the entry's prefix. With entry "/w/Trip"
// and origin "/data/Trip", the used copy "/w/Trip/a.jpg" becomes "/data/Trip/a.jpg". workEntries
// must be the list as first copied, index for index with origins.
QStringList VaultsendRun::originalsOf(const QStringList& used, const QStringList& workEntries, const QStringList& origins) {
  QStringList out;
  for (const QString& copy : used) {
    for (int i = 0; i < workEntries.size() && i < origins.size(); ++i) {
      const QString& entry = workEntries[i];
      // The whole path or the path plus a slash has to match; a bare prefix test would also take
      // "/w/Trip 2/a.jpg" for a file of "/w/Trip".
      if (copy == entry) {
        out << origins[i];
      } else if (copy.startsWith(entry + "/")) {
        out << origins[i] + copy.mid(entry.size());
      }
    }
  }
  return out;
}

void VaultsendRun::start() {
  // Set before anything can fail, because finish ignores calls while the run is not running and
  // the failure would go unreported.
  running_ = true;
  // Only links through this service get the date and time in the name; attachments and the other
  // clouds use the typed name.
  const bool timeStamped = choices_.link && choices_.cloudName == "Linkora";
  shareName_ = VaultsendText::shareName(VaultsendText::typedFileName(choices_.nameField), timeStamped,
                                        QDateTime::currentDateTime());
  const QStringList& files = choices_.files;
  // True for exactly one zip or zipx file without encryption. The isFile test keeps out a folder
  // that merely has such a name, and asking for encryption forces a new archive.
  unchanged_ = files.size() == 1 && !choices_.encrypt &&
               QStringList{"zip", "zipx"}.contains(QFileInfo(files[0]).suffix().toLower()) && QFileInfo(files[0]).isFile();
  if (!unchanged_) {
    own(newDocument_ ? newDocument_(shareName_) : nullptr);
    if (!archive_) return finish(false, "The new archive could not be made.");
  }
  emit statusChanged("Zipping and Sharing file...");
  // The flag is shared, not copied, so a block already queued sees a later cancel or destruction.
  // The guarded pointer beside it is followed only in code posted to the main thread.
  auto alive = alive_;
  QPointer<VaultsendRun> self(this);
  const VaultsendChoices choices = choices_;
  QXZipArchive* archive = archive_;
  // Keeps the new document alive until the queue block is gone, even if the run is deleted
  // meanwhile. A default capture takes only variables the block names, which is why the block
  // mentions holder without using it.
  const std::shared_ptr<QXZipArchive> holder = ownArchive_;
  const bool unchanged = unchanged_;
  wizardQueue().addBlock([=] {
    (void)holder;
    // The queue is shared and serial, so the run may have been cancelled while this block waited;
    // then not even a work folder is made.
    if (!*alive) return;
    // The copy step: nothing later may run on the user's own entries.
    const QString folder = TemporaryFolders::pathForTemporaryFolderWithTemplate("qvVS.XXXXXX");
    QString failed;
    QStringList entries = folder.isEmpty() ? QStringList() : copyEntries(choices.files, folder, &failed);
    if (entries.isEmpty()) {
      const QString why = folder.isEmpty() ? QString("The work folder could not be made.")
                                           : QString("\u201C%1\u201D could not be copied.").arg(QFileInfo(failed).fileName());
      MainThread::post([self, alive, why] {
        if (*alive && self) self->finish(false, why);
      });
      return;
    }
    // Kept apart because entries is read again after the conversions, while the way back to the
    // originals needs the list that matches choices.files by index.
    const QStringList copies = entries;
    QStringList combined;
    // A step that fails lets the run go on; the end names it and the files it left as they were.
    QStringList stepFailures;
    // Runs one step and returns whether it succeeded. A failure adds a line for the outcome, a
    // cancelled step adds none, and neither stops the steps that follow.
    auto ran = [&](PictureOperation& op, const QString& step) {
      if (op.runHere()) return true;
      if (!op.isCancelled()) stepFailures << VaultsendText::stepFailure(step, op.failureText(), op.untouched(), folder);
      return false;
    };
    if (!unchanged) {
      if (choices.reducePhoto) {
        auto op = std::make_shared<QXResizeOperation>(archive, QXResizeOperation::imageFilesInFiles(entries), choices.resizeOption);
        op->setBasePath(folder);
        op->setOverwriteFiles(true);
        op->setDisplayAlertOnError(false);
        ran(*op, "Make photos smaller");
      }
      // Comes after the resizing, so the mark is put on the already reduced pictures. The alive
      // flag is asked again before this step and the next, so a cancel takes effect between steps.
      if (choices.addWatermark && *alive) {
        WatermarkSettings settings;
        settings.watermarkString = choices.watermarkText;
        settings.useDateStamp = choices.dateStamp;
        settings.useTimeStamp = choices.timeStamp;
        settings.transparency = choices.transparency;
        const ComposedWatermark mark = WatermarkComposer::compose(settings, QDateTime::currentDateTime());
        auto op = std::make_shared<QXAddWatermarkOperation>(archive, QXAddWatermarkOperation::imageAndPdfFilesInFiles(entries),
                                                            choices.placement, choices.direction, mark.text, mark.color, mark.font);
        op->setBasePath(folder);
        op->setOverwriteFiles(true);
        op->setDisplayAlertOnError(false);
        ran(*op, "Add a watermark");
      }
      // Combining wins over converting: with both chosen only this branch runs, and the pictures
      // go into the one PDF instead of a PDF each.
      if (choices.combinePdf && *alive) {
        const QStringList sources = QXAddWatermarkOperation::imageAndPdfFilesInFiles(entries);
        auto op = std::make_shared<QXCombineToPdfOperation>(archive, sources, folder,
                                                            VaultsendText::typedFileName(choices.combineName));
        op->setRemoveOriginFiles(true);
        op->setDisplayAlertOnError(false);
        // The sources count as combined only when the step succeeded and a PDF was written. The
        // deletion of originals rests on this list, so a failed combine leaves it empty and no
        // original is removed.
        if (!sources.isEmpty() && ran(*op, "Combine into one PDF") && !op->writtenPdf().isEmpty()) combined = sources;
      } else if (choices.convertPdf && *alive) {
        auto op = std::make_shared<QXImageConvertOperation>(archive, QXImageConvertOperation::imageFilesInFiles(entries));
        op->setBasePath(folder);
        op->setConvertOption(5);
        op->setRemoveOriginFiles(true);
        op->setDisplayAlertOnError(false);
        ran(*op, "Convert images to PDF");
      }
      // The steps may have removed pictures and added PDFs, so what goes into the archive is read
      // from the folder again rather than taken from the old list.
      entries = PathUtilities::pathsFromFolder(folder);
    }
    MainThread::post([self, alive, folder, entries, copies, combined, stepFailures] {
      if (!*alive || !self) return;
      self->stepFailures_ = stepFailures;
      self->workFolder_ = folder;
      self->workEntries_ = entries;
      self->combinedSources_ = combined;
      // Filled only when the deletion was asked; otherwise the list stays empty and finish has
      // nothing to remove.
      if (self->choices_.deleteCombinedOriginals) self->combinedOriginals_ = originalsOf(combined, copies, self->choices_.files);
      if (self->unchanged_) {
        // Shared as it is, under the share name.
        self->writeLastCloud();
        const QString copy = copies.value(0);
        // The copy is renamed inside the work folder, so the user's own archive keeps its name. A
        // listed "a.zipx" shared as "b.zip" goes out as "b.zipx".
        const QString target =
            QFileInfo(copy).absolutePath() + "/" + VaultsendText::unchangedArchiveName(self->shareName_, self->choices_.files[0]);
        // Equal names skip the rename, since QFile::rename refuses a target that exists and would
        // fail on the file itself.
        if (target != copy && !QFile::rename(copy, target)) return self->finish(false, "The archive could not be renamed.");
        self->own(new QXZipArchive);
        self->archive_->initWithPath(target);
        self->archive_->setFilePath(target);
        self->workEntries_ = {target};
        return self->saveCopyThenDeliver();
      }
      self->zip();
    });
  });
}

void VaultsendRun::zip() {
  emit statusChanged("Zipping files...");
  auto op = std::make_shared<QXAddFilesOperation>(archive_, workEntries_);
  op->setBasePath(workFolder_);
  op->setDelegate(delegate_);
  if (choices_.encrypt) op->setPassword(choices_.password);
  // Stored before the operation is started: the delegate compares callbacks with add_, and an end
  // arriving earlier would be dropped, leaving the run without a finish.
  add_ = op;
  writeLastCloud();
  archive_->performOperation(op);
}

void VaultsendRun::zipFinished(QXZipOperation* op) {
  // A zip that failed or was cancelled ends the run without a failure text; nothing is saved or
  // delivered.
  if (op->lastError() || op->isCancelled() || !op->success()) return finish(false);
  saveCopyThenDeliver();
}

// Remembers the cloud of a link share and does nothing for attachments. Without an account the
// stored identifier is removed, so one from an earlier share does not remain beside the new cloud
// name.
void VaultsendRun::writeLastCloud() {
  if (!choices_.link) return;
  UserDefaults& d = UserDefaults::standard();
  d.setObject("VaultsendUseCloudName", choices_.cloudName);
  if (choices_.accountIdentifier.isEmpty())
    d.removeObject("VaultsendLastUseCloudIdentifier");
  else
    d.setObject("VaultsendLastUseCloudIdentifier", choices_.accountIdentifier);
}

// A copy that cannot be saved does not stop the share: the folder is noted for the outcome and
// delivery goes on. Delivery waits for the copy either way, and the folder is remembered as the
// last one used only after a success.
void VaultsendRun::saveCopyThenDeliver() {
  if (!choices_.saveCopy) return deliver();
  const QString file = archive_->filePath();
  const QString folder = choices_.saveCopyPath;
  auto alive = alive_;
  QPointer<VaultsendRun> self(this);
  wizardQueue().addBlock([=] {
    // A file already there is kept.
    const bool ok = !folder.isEmpty() && PathUtilities::copyItem(file, folder + "/" + QFileInfo(file).fileName());
    MainThread::post([=] {
      if (!*alive || !self) return;
      if (ok)
        UserDefaults::standard().setObject("VaultsendLastSaveLocalPath", folder);
      else
        self->copyNotSavedIn_ = folder;
      self->deliver();
    });
  });
}

void VaultsendRun::deliver() {
  // Returns before the event below is sent; deliverAttached sends its own, so a share is counted
  // once on either path.
  if (!choices_.link) return deliverAttached();
  trackShareType();
  emit statusChanged("Uploading and sharing file...");
  const bool linkora = choices_.cloudName == "Linkora";
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  CloudServicePtr service = linkora ? registry.cloudService("Linkora") : registry.getCloudServiceWithCloudName(choices_.cloudName, choices_.accountIdentifier);
  if (!service && linkora) service = Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora);
  if (!service) return finish(false, QString("Sign in to %1 first.").arg(choices_.cloudName));
  auto alive = alive_;
  QPointer<VaultsendRun> self(this);
  // Used in two places, directly when the service is signed in and as the completion of a sign-in.
  // It checks the run again because a sign-in can end after the wizard was closed.
  auto upload = [self, alive, service] {
    if (!*alive || !self) return;
    CloudShareFolders::shareFolder(service, [self, alive](std::optional<PickerItemRef> folder, QString error) {
      if (!*alive || !self) return;
      if (!folder) return self->finish(false, error);
      self->uploadForLink(*folder);
    });
  };
  if (service->isLogin()) return upload();
  // Signed in first; a cancelled or failed sign-in ends the share.
  auto account = QXCloudServiceAccount::create(QXSingletonCloudServiceDictionary::getCloudServiceName(service), service);
  account->loginWithComplementedHandler(upload, [self, alive, name = choices_.cloudName] {
    if (*alive && self) self->finish(false, QString("The sign-in to %1 did not complete.").arg(name));
  });
}

void VaultsendRun::uploadForLink(const PickerItemRef& folder) {
  auto alive = alive_;
  QPointer<VaultsendRun> self(this);
  QXEmailOperation::LinkShare link;
  link.cloudTempFolder = folder;
  link.s4del = choices_.scheduleDeletion;
  link.fromVaultsend = true;
  // Called with the uploaded file. From here the share ends through the link: no usable address or
  // a message not handed over fails it, and otherwise the composed callback decides.
  link.mailLink = [self, alive, folder](const PickerItemRef& file) {
    if (!*alive || !self) return;
    self->uploaded_ = file;
    // Scheduled before the link is requested, so the uploaded file is still due for deletion if
    // the link or the message fails afterwards.
    if (self->choices_.scheduleDeletion) self->scheduleDeletion(file, folder);
    file.getLink([self, alive](QString address) {
      if (!*alive || !self) return;
      if (address.isEmpty() || address.startsWith("kCopyLinkToPasteboard")) return self->finish(false, "The file has no link to share.");
      const bool handed = PickerItemLinkActions::mailSelfAsLink(address, [self, alive](bool composed) {
        if (*alive && self) self->finish(composed, composed ? QString() : QString("The message could not be composed."));
      });
      if (!handed) self->finish(false, "The message could not be composed.");
    });
  };
  link.notFound = [self, alive] {
    if (*alive && self) self->finish(false, "Upload file failed, please try again.");
  };
  const QString type = choices_.cloudName;
  email_ = QXEmailOperation::scheduledEmailOperationSendLinkWithArchive(archive_, delegate_, 0, link, {}, "mail", type);
}

void VaultsendRun::scheduleDeletion(const PickerItemRef& file, const PickerItemRef& folder) {
  const QString email = choices_.accountIdentifier.isEmpty()
                            ? QString()
                            : QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(choices_.accountIdentifier);
  // The schedule goes by the names from the account's top, as the picker shows the file. Services whose
  // identifiers are paths give the share folder's own; others (their own identifiers) the share rule's.
  QString folderPath;
  if (!folder.isRoot()) {
    const QString id = folder.entryId();
    // With a folder named "Share", the identifier "/Docs/Share" is kept and leads to
    // "Docs/Share/report.zip", while an identifier such as "id7" gives "Linkora/Share/report.zip".
    // In the root folder the path is just the file name.
    folderPath = id.endsWith("/" + folder.name()) ? id : "Linkora/" + folder.name();
  }
  if (folderPath.startsWith('/')) folderPath.remove(0, 1);
  const QString cloudPath = folderPath.isEmpty() ? file.name() : folderPath + "/" + file.name();
  QXScheduleForDeletionHelper::addDeletionScheduledForNode(
      DeletionNode::cloud(choices_.cloudName, choices_.accountIdentifier, email, cloudPath, file.entryId(), file.parentId()),
      choices_.expireDate);
}

void VaultsendRun::trackShareType() {
  QXTallyportHelper::sharedQXTallyportHelper().trackEvent(
      "feature.share-type", {{"encryption", choices_.encrypt ? "yes" : "no"},
                             {"name-changed", choices_.nameChanged ? "yes" : "no"},
                             {"std-password", choices_.encrypt && choices_.suggestedPassword ? "yes" : "no"},
                             {"type", choices_.link ? "link" : "attachment"},
                             {"product.app-name", "Vaultsend"}});
}

void VaultsendRun::deliverAttached() {
  trackShareType();
  auto op = std::make_shared<QXEmailOperation>(archive_, delegate_, 0);
  auto alive = alive_;
  QPointer<VaultsendRun> self(this);
  // Each outcome except Failed counts as a successful share.
  op->setComposeDone([self, alive](MailOutcome outcome) {
    if (!*alive || !self) return;
    self->finish(outcome != MailOutcome::Failed, outcome == MailOutcome::Failed ? "The message could not be composed." : QString());
  });
  // Ends without a message (the archive could not be read, or the run was cancelled): a failure.
  std::weak_ptr<QXEmailOperation> weak = op;
  const std::shared_ptr<QXZipArchive> holder = ownArchive_;
  // Catches operations that end without a composed message, for which no other end may come. If
  // the run has already finished, the extra finish does nothing. The holder travels on into the
  // posted block, so the archive document lasts until that block has run.
  op->setCompletionBlock([self, alive, weak, holder] {
    const auto o = weak.lock();
    const bool composed = o && o->composed();
    MainThread::post([self, alive, composed, holder] {
      if (!composed && *alive && self) self->finish(false);
    });
  });
  email_ = op;
  QXEmailOperation::emailQueue().addOperation(op);
}

void VaultsendRun::finish(bool ok, const QString& failure) {
  // Several callbacks can report the end of one share; the first wins, and later ones, or those
  // after a cancel, stop here.
  if (!running_) return;
  running_ = false;
  if (ok) {
    // The message is handed over: now the combined sources may go.
    for (const QString& original : combinedOriginals_)
      if (QFileInfo(original).isFile() && !QFile::remove(original)) QXLog_(QString("Could not delete %1").arg(original));
  }
  VaultsendOutcome out;
  out.succeeded = ok;
  out.failure = failure;
  out.copyNotSavedIn = copyNotSavedIn_;
  out.stepFailures = stepFailures_;
  if (archive_) {
    out.archivePath = archive_->filePath();
    out.compressed = QFileInfo(out.archivePath).size();
    // An archive shared as it is reports equal sizes, which makes the reduction 0. Otherwise the
    // total is taken over the work entries, so it measures the converted copies and not the user's
    // originals.
    if (unchanged_) {
      out.uncompressed = out.compressed;
    } else {
      qint64 total = 0;
      for (const QString& e : workEntries_) total += treeSize(e);
      out.uncompressed = total;
    }
  }
  emit finished(out);
}

}  // namespace quova
