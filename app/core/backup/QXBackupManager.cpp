// The job runner's stages, each on the main thread: the request (invalid job, password, the private
// work folder and the document), the zip run's end (savings line, putting the archive in place, the
// follow-up steps, the log's finish) and the close-out.
#include "core/backup/QXBackupManager.h"

#include <stdlib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/shell/QXLogger.h"
#include "core/backup/BackupCloudTransfer.h"
#include "core/backup/BackupJobLog.h"
#include "core/backup/BackupRunnerHost.h"
#include "core/backup/JobPasswordStore.h"
#include "core/backup/QXBackupOperation.h"
#include "core/backup/TreeCopy.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/TreeRemoval.h"
#include "core/sharing/QXEmailOperation.h"
#include "core/transfers/QXUploadToCloudOperation.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Prompter.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"

namespace quova {
namespace {

// Runs backup jobs from request to close-out and keeps a second request for the same job file
// waiting until the first has ended. runBackup() counts the request, start() checks it and sets
// the zip operation going, finishZip() puts the new archive in place and chains mail, upload, copy
// and log, and closeOut() cleans up and calls endRequest(), which starts the next waiting request.
// A shared Run carries the state between these steps, and each follow-up step passes control on
// through its `next` function.
QByteArray sha256(const QString& path) {
  QFile f(path);
  // An unreadable file gives an empty result. Callers must test for that, since two failed hashes
  // are equal.
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&f)) return {};
  return hash.result();
}

// A private folder beside the archive for the run's new archive; empty when none could be made.
QString makeWorkFolder(const QString& zipPath) {
  const QFileInfo info(zipPath);
  // mkdtemp replaces the six X in this buffer. Beside the archive, the folder is on the same file
  // system, which the final rename needs.
  QByteArray templ = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".qvjob.XXXXXX");
  if (::mkdtemp(templ.data()) == nullptr) return {};
  return QFile::decodeName(templ);
}

}  // namespace

// One run's state, made in start() and held by `runs_` until closeOut(). The operation's callbacks
// hold it weakly, because the run owns the operation and a strong pointer would keep both alive
// for ever.
struct QXBackupManager::Run {
  QString key;
  QString jobFile;
  bool showWindow = false;
  QString zipPath;     // where the archive belongs
  QString workFolder;  // the private folder beside it
  QString workPath;    // the archive the run writes
  // Becomes null when the document is deleted, which the steps after the zip run must expect.
  QPointer<QXZipArchive> document;
  std::shared_ptr<QXBackupOperation> op;
  bool placed = false;
  bool haveArchive = false;  // placed, with files
  bool trashed = false;
  bool emailed = false;
  bool logUploaded = false;
  bool cloudFailed = false;  // an upload, a copy or the log's upload did not reach the cloud
  QString cloudFailure;      // the first of them
  std::weak_ptr<QXUploadToCloudOperation> upload;  // the one under way
};

QXBackupManager::QXBackupManager(BackupRunnerHost* host, BackupWindows* windows, QObject* parent)
    : QObject(parent), host_(host), windows_(windows) {}

QXBackupManager::~QXBackupManager() = default;

// Example: 1000 bytes packed into 250 give 75; 100 into 130 give -30. The signed types matter:
// unsigned, 100 - 130 would wrap round to a huge number.
int QXBackupManager::savingsPercent(quint64 u, quint64 c) {
  if (u == 0 || c == 0) return 0;
  // A compressed total above the uncompressed one (small encrypted members) gives a negative figure.
  return static_cast<int>((static_cast<qint64>(u) - static_cast<qint64>(c)) * 100 / static_cast<qint64>(u));
}

// One zero total is enough for the line of zeros, whatever the other one is.
QString QXBackupManager::savingsLine(quint64 u, quint64 c) {
  if (u == 0 || c == 0) return "Total bytes=0, Compressed=0 -> 0 percent savings.\n";
  return QString("Total bytes=%1, Compressed=%2 -> %3 percent savings.\n").arg(u).arg(c).arg(savingsPercent(u, c));
}

void QXBackupManager::alert(const QString& message, const QString& informative) {
  Prompter::shared().runAlert({message, informative, {}, AlertRequest::Style::Warning});
}

// Quits an application that was started for jobs. The counts are read when the delay is over, so a
// run or a document that came meanwhile keeps the application up.
void QXBackupManager::quitIfDone(bool showWindow, int delayMs) {
  if (showWindow || host_ == nullptr || !host_->startedForJobs()) return;
  QPointer<QXBackupManager> self(this);
  auto check = [self] {
    if (self && self->busy_ == 0 && self->host_->documentCount() == 0) self->host_->quit();
  };
  if (delayMs <= 0) check();
  else Clock::shared().performAfter(std::chrono::milliseconds(delayMs), check);
}

void QXBackupManager::runBackup(const QString& jobFile, bool showWindow, const QString& source) {
  // Waiting requests count too, so the application does not quit between two runs of a job.
  ++busy_;
  const QString key = JobPasswordStore::keyForJobFile(jobFile);
  // The key decides, not the path as given, so two paths to one job file do not run at the same
  // time.
  if (waiting_.contains(key)) {
    // A run of this job file is under way: this one starts at its close-out.
    waiting_[key].append({jobFile, showWindow, source});
    return;
  }
  // The empty list marks the key as running. It stays until endRequest() finds nobody waiting.
  waiting_.insert(key, {});
  start(jobFile, showWindow, source);
}

void QXBackupManager::endRequest(const QString& key, const QString& jobFile, const QString& failure, bool showWindow,
                                 int quitDelayMs) {
  emit runEnded(jobFile, failure.isEmpty(), failure);
  --busy_;
  // Looked up after the signal, as a listener may have queued another run meanwhile.
  auto it = waiting_.find(key);
  if (it != waiting_.end() && !it->isEmpty()) {
    // Taken out first, because start() can end at once and change the map. It is called directly,
    // not through runBackup(), which would count the request again and find the key taken.
    const Waiting next = it->takeFirst();
    start(next.jobFile, next.showWindow, next.source);
    return;
  }
  waiting_.remove(key);
  quitIfDone(showWindow, quitDelayMs);
}

void QXBackupManager::start(const QString& jobFile, bool showWindow, const QString& source) {
  const QString key = JobPasswordStore::keyForJobFile(jobFile);
  // This first reading has no document and serves to check the job; the operation that does the
  // work is made separately further down.
  const QXBackupOperation parsed(nullptr, jobFile, false);
  if (parsed.isInvalid()) {
    if (host_) host_->removeRecentBackup(jobFile);
    QPointer<QXBackupManager> self(this);
    // Copied for the timer's function, which runs after `parsed` is gone.
    const QString reason = parsed.invalidReason();
    SystemLog::shared().write("Job " + jobFile + " is not valid. " + reason);
    // The key and the count stay taken during this second, so a repeated request for the same file
    // waits.
    Clock::shared().performAfter(std::chrono::seconds(1), [self, key, jobFile, showWindow, reason] {
      if (!self) return;
      const QString text = QString("'%1' does not appear to be a valid job specifications file.").arg(jobFile);
      self->alert("Quova", reason.isEmpty() ? text : text + "\n\n" + reason);
      self->endRequest(key, jobFile, reason.isEmpty() ? text : text + " " + reason, showWindow);
    });
    return;
  }
  const BackupJobSettings& job = parsed.job();
  const QString zipPath = parsed.zipPath();
  // A run that cannot start says why in its log (every run writes its log), alerts unless problems go
  // into the log only, and touches no archive.
  auto refuse = [&](const QString& message, bool alertToo = true) {
    // The log goes through the same start and finish as in a full run. Its temporary folder is
    // removed here, since a refused run never reaches closeOut().
    if (job.needLogging) {
      BackupJobLog log;
      log.start(job, jobFile, zipPath);
      log.append(message + "\n");
      log.finish(job, jobFile, zipPath);
      if (!log.tmpPath().isEmpty()) TreeRemoval::remove({QFileInfo(log.tmpPath()).absolutePath()});
    }
    if (alertToo && !job.logOnly()) alert("Quova", message);
    SystemLog::shared().write("Job " + jobFile + ": " + message);
    // Must be the last act, as it may start the next waiting run. Every caller returns right after
    // refuse().
    endRequest(key, jobFile, message, showWindow);
  };

  // Update and freshen need an archive to work on. With none there, the run becomes a plain add,
  // and the operation is told so below.
  const bool forceNormal = job.jobType != BackupJobSettings::AddAndReplace && !QFileInfo::exists(zipPath);
  const int jobType = forceNormal ? BackupJobSettings::AddAndReplace : job.jobType;
  std::optional<JobPasswordAnswer> password;
  if (job.encryptionMode == 2) {
    // Without a window maker nobody can be asked, which counts as cancelled.
    password = windows_ ? windows_->askPassword() : std::nullopt;
    if (!password) {
      // The user who cancelled the sheet knows; the log still tells of the run.
      refuse("The job's password was not given: nothing was written.", false);
      return;
    }
  } else if (job.encryptionMode == 1 && job.backupPassword.isEmpty()) {
    // An empty password ends the run instead of going on without the one the job calls for.
    refuse("The password saved with this job could not be found.");
    return;
  }

  auto run = std::make_shared<Run>();
  run->key = key;
  run->jobFile = jobFile;
  run->showWindow = showWindow;
  run->zipPath = zipPath;
  run->workFolder = makeWorkFolder(zipPath);
  const QString couldNot = QString("Quova could not create or open the archive '%1'.").arg(zipPath);
  if (run->workFolder.isEmpty()) {
    refuse(couldNot);
    return;
  }
  run->workPath = run->workFolder + "/" + QFileInfo(zipPath).fileName();
  // Update and freshen work on a copy, so the archive at its place stays as it was until the
  // rename in finishZip().
  if (jobType != BackupJobSettings::AddAndReplace) {
    QList<TreeCopyFailure> failed;
    if (!TreeCopy::copy(zipPath, run->workPath, false, &failed)) {
      // Removed here and in the next failure, since closeOut() does not see a run that never
      // started.
      TreeRemoval::remove({run->workFolder});
      refuse(couldNot + (failed.isEmpty() ? QString() : "\n" + failed.first().reason));
      return;
    }
  }
  QXZipArchive* document = host_ ? host_->newDocumentForJob(run->workPath, jobType, showWindow) : nullptr;
  if (document == nullptr) {
    TreeRemoval::remove({run->workFolder});
    refuse(couldNot);
    return;
  }
  run->document = document;
  run->op = std::make_shared<QXBackupOperation>(document, jobFile, false);
  QXBackupOperation& op = *run->op;
  op.setFolder(QString());
  op.setForceNormal(forceNormal);
  op.setSource(source);
  // The sheet's answer sets both password and method for this run, in place of the job's own.
  if (password) {
    op.setBackupPassword(password->password);
    op.setEncryptionMethod(password->method);
  }
  if (auto d = document->delegate()) op.setDelegate(d);
  BackupRunnerHost* host = host_;
  // Holds the bare host pointer, so the host must outlive the operation.
  op.setCloudResolver([host](const CloudFileRecord& r) { return host ? host->cloudServiceFor(r) : nullptr; });
  if (op.job().showProgress && windows_) op.setProgressWindow(windows_->makeProgressWindow());
  // Cancel reaches the upload under way, if there is one; the weak pointers make it do nothing
  // once the run or the upload is gone.
  std::weak_ptr<Run> cancelled = run;
  op.setCancelClickedBlock([cancelled] {
    if (auto r = cancelled.lock())
      if (auto upload = r->upload.lock()) upload->cancel();
  });
  QPointer<QXBackupManager> self(this);
  std::weak_ptr<Run> weak = run;
  op.setCustomCompletionBlock([self, weak] {
    // Queued, so finishZip() runs from the event loop of the manager's thread, whichever thread
    // the operation ended on.
    QMetaObject::invokeMethod(
        self.data(), [self, weak] {
          if (auto r = weak.lock(); r && self) self->finishZip(r);
        },
        Qt::QueuedConnection);
  });
  // Must come before the operation starts: its callbacks hold the run weakly, and without this
  // owner finishZip() would not be reached.
  runs_ << run;
  document->performOperation(run->op);
}

void QXBackupManager::finishZip(const std::shared_ptr<Run>& run) {
  QXBackupOperation& op = *run->op;
  const BackupJobSettings& job = op.job();
  QXZipArchive* document = run->document.data();
  if (job.needLogging) {
    // A document already gone gives zeros, which savingsLine() turns into its line of zeros.
    const quint64 u = document ? document->uncompressedBytes() : 0;
    const quint64 c = document ? document->compressedBytes() : 0;
    op.log().append(savingsLine(u, c));
  }
  // The new archive takes the old one's place only after a run with files and no error.
  if (op.runSucceeded() && QFileInfo(run->workPath).isFile()) {
    // A rename within one file system swaps the archive in one step: a reader sees the old file or
    // the new one.
    if (::rename(QFile::encodeName(run->workPath).constData(), QFile::encodeName(run->zipPath).constData()) == 0) {
      run->placed = true;
      // The document follows its archive; the emptied private folder goes now, so that an upload of the
      // archive's folder does not carry it.
      if (document) document->setArchiveName(run->zipPath);
      // rmdir removes nothing but an empty folder; if something is left inside, closeOut() deals
      // with it.
      QDir().rmdir(run->workFolder);
    } else {
      const QString message = QString("Quova could not create or open the archive '%1'.").arg(run->zipPath);
      if (job.logOnly()) op.log().append(message + "\n");
      else alert("Quova", message);
    }
  }
  QXLog_(QString("Job %1 %2: %3").arg(run->jobFile, run->placed ? "finished" : "failed", run->zipPath));

  // Mail, upload and copy test this, so a run that found no files sends nothing.
  run->haveArchive = run->placed && !op.noFilesFound();
  QPointer<QXBackupManager> self(this);
  // Joins a step and what follows it into one callable. The chain breaks off if the manager is
  // gone.
  auto then = [self, run](void (QXBackupManager::*step)(const std::shared_ptr<Run>&, std::function<void()>),
                          std::function<void()> next) {
    return [self, run, step, next] {
      if (self) (self.data()->*step)(run, next);
    };
  };
  auto close = [self, run] {
    if (!self) return;
    run->op->dismissProgress();
    self->closeOut(run);
  };
  // The log has to be finished before uploadLog() sends its file, and after the upload and the
  // copy, which may still add lines.
  auto finishLog = [self, run, then, close] {
    if (!self) return;
    run->op->log().finish(run->op->job(), run->jobFile, run->zipPath);
    then(&QXBackupManager::uploadLog, close)();
  };
  // Read from the outside in: mail, upload, copy, finish the log, upload the log, close. A step
  // must call its `next` once on every way out; otherwise the run never reaches closeOut() and
  // later requests for its job file keep waiting.
  then(&QXBackupManager::sendEmail, then(&QXBackupManager::uploadArchive, then(&QXBackupManager::copyArchive, finishLog)))();
}

void QXBackupManager::sendEmail(const std::shared_ptr<Run>& run, std::function<void()> next) {
  QXZipArchive* document = run->document.data();
  if (!run->op->job().sendEmail || !run->haveArchive || document == nullptr) return next();
  // The mail is composed before any upload starts, and the document stays until it has been.
  auto mail = std::make_shared<QXEmailOperation>(document, nullptr, 0, run->zipPath);
  // The next step belongs on the main thread, wherever the mail operation completes.
  mail->setCompletionBlock([next] { MainThread::post(next); });
  // Read at the close-out, where it delays quitting.
  run->emailed = true;
  document->performOperation(mail);
}

void QXBackupManager::cloudFailed(const std::shared_ptr<Run>& run, const QString& what) {
  // The first failure is the one reported at the end; later ones reach the system log.
  if (!run->cloudFailed) run->cloudFailure = what;
  run->cloudFailed = true;
  SystemLog::shared().write(QString("Job %1: %2").arg(run->jobFile, what));
}

void QXBackupManager::signInFirst(const std::shared_ptr<Run>& run, const QString& cloud) {
  if (!run->op->job().logOnly()) {
    Prompter::shared().runAlert({QString("Please sign in %1 first").arg(cloud), {}, {"OK"}, AlertRequest::Style::Warning});
  }
}

// `done` gets the finished upload, or nullptr when nothing was sent, and the run goes on either
// way. A failure is recorded in the run through cloudFailed(), not returned.
void QXBackupManager::uploadInto(const std::shared_ptr<Run>& run, const CloudTarget& target,
                                 std::function<void(const QXUploadToCloudOperation*)> done) {
  // After the progress window's Cancel nothing more goes up.
  if (run->op->userCancelled()) {
    cloudFailed(run, "an upload was cancelled.");
    return done(nullptr);
  }
  auto service = host_ ? host_->cloudServiceFor({{}, {}, target.folder.cloudName, target.identifier, {}}) : nullptr;
  if (!service || !service->isLogin()) {
    signInFirst(run, target.folder.cloudName);
    run->op->log().append(QString("\nUploading %1 to [%2]%3\n").arg(target.signedOutName, target.folder.cloudName,
                                                                    target.folder.displayPath));
    run->op->log().append("Upload failed : Cloud is not logged in\n\n");
    cloudFailed(run, QString("%1 is not signed in.").arg(target.folder.cloudName));
    return done(nullptr);
  }
  QPointer<QXBackupManager> self(this);
  // The answer comes through a callback, so the run and the target are captured by value.
  BackupCloudTransfer::findFolder(service, target.folder, [self, run, target, done](std::optional<PickerItemRef> folder,
                                                                                    QString error) {
    if (!self) return;
    BackupJobLog& log = run->op->log();
    const BackupJobSettings& job = run->op->job();
    // The log's own upload writes no lines: the log is finished by then.
    const QString lines = !target.logLines ? QString()
        : QString("\nUploading %1 to [%2]%3\n").arg(target.name, target.folder.cloudName, target.folder.displayPath);
    if (!folder) {
      const QString last = BackupCloudTransfer::lastComponent(target.folder.displayPath);
      if (!job.logOnly())
        Prompter::shared().runAlert({QString("Upload failed - Can not find %1").arg(last), {}, {"OK"}, AlertRequest::Style::Warning});
      if (!lines.isEmpty()) log.append(lines + QString("Upload failed : Can not find %1\n\n").arg(last));
      self->cloudFailed(run, QString("the folder %1 was not found: %2").arg(target.folder.displayPath, error));
      return done(nullptr);
    }
    // `item` may be the file or its whole local folder; `lines` names the target in both cases.
    auto send = [self, run, target, done, lines](const PickerItemRef& item, const PickerItemRef& into) {
      if (!self) return;
      BackupCloudTransfer::Upload options;
      options.replaceIfExist = target.replace;
      options.cancelWhenExists = target.cancelWhenExists;
      options.zipForJob = target.zipForJob;
      options.alertOnError = !run->op->job().logOnly();
      options.delegate = run->document ? run->document->delegate() : nullptr;
      options.progress = run->op->progressWindow();
      if (options.progress) options.progress->setCurrentState(QString("Uploading %1").arg(item.name()));
      // Kept in the run so that the Cancel callback can stop this upload.
      run->upload = BackupCloudTransfer::upload(run->document.data(), item, into, options,
                                  [self, run, lines, done](const QXUploadToCloudOperation& op) {
                                    if (!self) return;
                                    if (!lines.isEmpty()) run->op->log().append(lines + BackupCloudTransfer::resultLine(op));
                                    if (!op.success() || op.isCancelled())
                                      self->cloudFailed(run, "an upload failed: " + BackupCloudTransfer::resultLine(op).trimmed());
                                    // Called after a failed upload too, so that the later steps,
                                    // the log among them, still run.
                                    done(&op);
                                  });
    };
    const PickerItemRef file = PickerItemRef::initWithLocalPath(target.localPath, false);
    // For Linkora no sub-folder is looked up: the file goes into the folder found.
    if (target.subFolder.isEmpty() || target.folder.cloudName == "Linkora") return send(file, *folder);
    // Example: a sub-folder "Monday" found in the cloud takes the file. Without it, and with
    // `folderWhenMissing` set, the local folder "Monday" is sent into the parent folder.
    BackupCloudTransfer::childFolderOrSelf(*folder, target.subFolder, [send, file, target](PickerItemRef into, bool child) {
      // Without the sub-folder in the cloud, the whole local sub-folder goes up and makes it.
      if (child || !target.folderWhenMissing) return send(file, into);
      send(PickerItemRef::initWithLocalPath(QFileInfo(target.localPath).absolutePath(), true), into);
    });
  });
}

// Example: the job path "/b" with the archive "/b/Monday/Docs.zip" gives "Monday"; an archive
// directly in "/b" gives "". Both paths are cleaned, so a trailing slash makes no difference.
QString QXBackupManager::subFolderOf(const std::shared_ptr<Run>& run) const {
  const BackupJobSettings& job = run->op->job();
  const QString folder = QFileInfo(run->zipPath).absolutePath();
  if (!job.needSubfolder || QDir::cleanPath(folder) == QDir::cleanPath(job.zipPath)) return {};
  return QFileInfo(folder).fileName();
}

void QXBackupManager::uploadArchive(const std::shared_ptr<Run>& run, std::function<void()> next) {
  const BackupJobSettings& job = run->op->job();
  if (!job.hasUploadTarget() || !run->haveArchive) return next();
  CloudTarget t;
  t.folder = {job.saveZipCloudName, job.saveZipCloudEntryId, job.saveZipCloudParentId, job.saveZipCloudDisplayPath};
  t.identifier = job.saveZipCloudIdentifier;
  t.localPath = run->zipPath;
  t.name = t.signedOutName = QFileInfo(run->zipPath).fileName();
  t.subFolder = subFolderOf(run);
  t.folderWhenMissing = true;
  t.cancelWhenExists = job.logOnly();
  t.zipForJob = true;
  uploadInto(run, t, [next](const QXUploadToCloudOperation*) { next(); });
}

void QXBackupManager::copyArchive(const std::shared_ptr<Run>& run, std::function<void()> next) {
  const BackupJobSettings& job = run->op->job();
  // The iCloud copy is a plain file copy, done before this line ends; the cloud copy below has its
  // own test.
  if (job.hasICloudCopy() && run->haveArchive) copyToFolder(run);
  if (!job.hasCloudCopy() || !run->haveArchive) return next();
  CloudTarget t;
  t.folder = {job.saveCopyToCloudName, job.saveCopyToCloudEntryId, job.saveCopyToCloudParentId,
              job.saveCopyToCloudDisplayPath};
  t.identifier = job.saveCopyToCloudIdentifier;
  t.localPath = run->zipPath;
  t.signedOutName = run->zipPath;
  // The log names the archive by its full path, or by its file name when the job has an upload
  // target too.
  t.name = job.hasUploadTarget() ? QFileInfo(run->zipPath).fileName() : run->zipPath;
  t.replace = job.overwrite;
  // With overwrite set, an existing file is to be replaced, so it is no reason to cancel.
  t.cancelWhenExists = job.logOnly() && !job.overwrite;
  t.zipForJob = true;
  QPointer<QXBackupManager> self(this);
  uploadInto(run, t, [self, run, next](const QXUploadToCloudOperation* op) {
    // The archive goes to the trash only once its copy is in the cloud (not when a replace was refused).
    if (self && op && op->success() && !op->isCancelled() && !op->replaceCancelledByUser() &&
        run->op->job().removeAfterUpload)
      run->trashed = Workspace::moveToTrash(run->zipPath);
    next();
  });
}

void QXBackupManager::uploadLog(const std::shared_ptr<Run>& run, std::function<void()> next) {
  const BackupJobSettings& job = run->op->job();
  const QString logFile = run->op->log().tmpPath();
  // The temporary path can be empty or its file missing, and then there is nothing to send.
  if (!job.logUploadDue() || logFile.isEmpty() || !QFileInfo(logFile).isFile()) return next();
  CloudTarget t;
  // Type 2 has a cloud folder of its own; another type follows the archive into its cloud folder
  // and sub-folder.
  if (job.logType == 2) {
    t.folder = {job.logCloudName, job.logCloudEntryId, job.logCloudParentId, job.logPath};
    t.identifier = job.logCloudIdentifier;
  } else {
    t.folder = {job.saveZipCloudName, job.saveZipCloudEntryId, job.saveZipCloudParentId, job.saveZipCloudDisplayPath};
    t.identifier = job.saveZipCloudIdentifier;
    t.subFolder = subFolderOf(run);
  }
  // A Linkora folder takes no log.
  if (t.folder.cloudName == "Linkora") return next();
  t.localPath = logFile;
  t.replace = true;
  t.logLines = false;
  // Checked here before uploadInto() is reached, which would append its signed-out lines to a log
  // that is already finished.
  auto service = host_ ? host_->cloudServiceFor({{}, {}, t.folder.cloudName, t.identifier, {}}) : nullptr;
  if (!service || !service->isLogin()) {
    signInFirst(run, t.folder.cloudName);
    cloudFailed(run, QString("the log was not uploaded: %1 is not signed in.").arg(t.folder.cloudName));
    return next();
  }
  // Set when the upload is arranged, not when it succeeds; closeOut() then leaves out the mail's
  // delay.
  run->logUploaded = true;
  QPointer<QXBackupManager> self(this);
  Clock::shared().performAfter(std::chrono::seconds(1), [self, run, t, next] {
    if (!self) return;
    self->uploadInto(run, t, [next](const QXUploadToCloudOperation*) { next(); });
  });
}

void QXBackupManager::copyToFolder(const std::shared_ptr<Run>& run) {
  const BackupJobSettings& job = run->op->job();
  // For the iCloud copy the entry id is used as the path of a local folder.
  const QString folder = job.saveCopyToCloudEntryId;
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  const QString target = folder + "/" + QFileInfo(run->zipPath).fileName();
  // A failed copy (a file of that name is there, say) is ignored, and the archive then stays.
  QList<TreeCopyFailure> failed;
  if (QFileInfo::exists(target) || !TreeCopy::copy(run->zipPath, target, false, &failed)) return;
  // The archive goes to the trash only when its copy is whole.
  if (job.removeAfterUpload && sha256(target) == sha256(run->zipPath) && !sha256(target).isEmpty())
    run->trashed = Workspace::moveToTrash(run->zipPath);
}

// An empty result means success. A cloud failure comes first, so a run that placed its archive but
// lost an upload still counts as failed.
QString QXBackupManager::failureOf(const Run& run) {
  if (run.cloudFailed) return "The job's archive did not reach the cloud: " + run.cloudFailure;
  if (run.placed) return {};
  const QXBackupOperation& op = *run.op;
  // Tested before the errors, since a cancelled run may leave errors behind as well.
  if (op.userCancelled() || op.isCancelled()) return "The job was cancelled.";
  if (const QList<TreeCopyFailure> failed = op.failures(); !failed.isEmpty())
    return QString("Could not copy %1: %2").arg(failed.first().path, failed.first().reason);
  if (op.noFilesFound()) return "No files were found for this operation - Nothing to do.";
  if (const QvErrorRef e = op.lastError())
    return QString::fromStdString(e->localizedDescription().value_or("error " + std::to_string(e->code())));
  if (!op.lastMessage().isEmpty()) return op.lastMessage().trimmed();
  // The last resort, so that a run without a placed archive still gives a reason.
  return QString("The job's archive '%1' was not written.").arg(run.zipPath);
}

void QXBackupManager::closeOut(const std::shared_ptr<Run>& run) {
  // Goes before endRequest(), because quitIfDone() quits at a document count of 0.
  if (run->document && host_) host_->removeDocument(run->document.data());
  if (run->showWindow && host_ && !run->trashed && QFileInfo(run->zipPath).isFile())
    host_->openFinishedArchive(run->zipPath);
  // The private folder (already gone after a run that placed its archive) and the log's temporary
  // folder go with the run.
  QStringList folders{run->workFolder};
  // A run without a log has no temporary path and adds no folder.
  if (const QString tmp = run->op->log().tmpPath(); !tmp.isEmpty()) folders << QFileInfo(tmp).absolutePath();
  TreeRemoval::remove(folders);
  const QString failure = failureOf(*run);
  // `run` can still be used below, since the function that called closeOut() holds it too.
  runs_.removeAll(run);
  // A windowless run that e-mailed its archive quits three seconds after its close-out (at once after a
  // log upload).
  endRequest(run->key, run->jobFile, failure, run->showWindow, run->emailed && !run->logUploaded ? 3000 : 0);
}

}  // namespace quova
