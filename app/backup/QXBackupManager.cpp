// The job runner's stages, each on the main thread: the request (invalid job, password, the private
// work folder and the document), the zip run's end (savings line, putting the archive in place, the
// follow-up steps, the log's finish) and the close-out.
#include "backup/QXBackupManager.h"

#include <stdlib.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "backup/BackupJobLog.h"
#include "backup/BackupRunnerHost.h"
#include "backup/JobPasswordStore.h"
#include "backup/QXBackupOperation.h"
#include "backup/TreeCopy.h"
#include "documents/QXZipArchive.h"
#include "platform/Clock.h"
#include "platform/Prompter.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "shell/QXLogger.h"

namespace quova {
namespace {

// Takes a backup job from request to close-out: runBackup admits it, start prepares and queues the
// zip operation, finishZip puts the result in place, and closeOut and endRequest release what was
// held. Refused, cancelled and invalid jobs skip the middle and go from start to endRequest, the
// one place that lowers busy_ and emits runEnded. A key stays in waiting_ while a run of its job
// file is under way, and an empty list there means that nobody is queued behind it. runs_ keeps a
// queued Run alive, since the operation's completion block holds only a weak pointer to it.
constexpr const char* kNotAvailable = "not available in this build";

// Gives an empty array when the file cannot be opened or read. Two unreadable files therefore
// compare equal, so a caller must also test for an empty result.
QByteArray sha256(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&f)) return {};
  return hash.result();
}

// A private folder beside the archive for the run's new archive; empty when none could be made.
QString makeWorkFolder(const QString& zipPath) {
  const QFileInfo info(zipPath);
  // mkdtemp overwrites the six X characters in this buffer, so the folder's real name is read back
  // from it. Placing the folder in the archive's own directory is what lets finishZip move the
  // result by a plain rename.
  QByteArray templ = QFile::encodeName(info.absolutePath() + "/." + info.fileName() + ".qvjob.XXXXXX");
  if (::mkdtemp(templ.data()) == nullptr) return {};
  return QFile::decodeName(templ);
}

}  // namespace

// What one run carries between its stages. document is a QPointer because the host may delete the
// document before the run ends, so each later use checks it. placed becomes the success reported
// by runEnded, and trashed keeps closeOut from opening an archive that has gone.
struct QXBackupManager::Run {
  QString key;
  QString jobFile;
  bool showWindow = false;
  QString zipPath;     // where the archive belongs
  QString workFolder;  // the private folder beside it
  QString workPath;    // the archive the run writes
  QPointer<QXZipArchive> document;
  std::shared_ptr<QXBackupOperation> op;
  bool placed = false;
  bool trashed = false;
};

QXBackupManager::QXBackupManager(BackupRunnerHost* host, BackupWindows* windows, QObject* parent)
    : QObject(parent), host_(host), windows_(windows) {}

QXBackupManager::~QXBackupManager() = default;

// Both totals become signed before the subtraction, which would wrap around in unsigned arithmetic
// when c is larger. For example, 1000 and 250 give 75, and 100 and 130 give -30.
int QXBackupManager::savingsPercent(quint64 u, quint64 c) {
  if (u == 0 || c == 0) return 0;
  // A compressed total above the uncompressed one (small encrypted members) gives a negative figure.
  return static_cast<int>((static_cast<qint64>(u) - static_cast<qint64>(c)) * 100 / static_cast<qint64>(u));
}

// The zero case is a fixed text that shows both totals as 0, even if only one of them is.
QString QXBackupManager::savingsLine(quint64 u, quint64 c) {
  if (u == 0 || c == 0) return "Total bytes=0, Compressed=0 -> 0 percent savings.\n";
  return QString("Total bytes=%1, Compressed=%2 -> %3 percent savings.\n").arg(u).arg(c).arg(savingsPercent(u, c));
}

void QXBackupManager::alert(const QString& message, const QString& informative) {
  Prompter::shared().runAlert({message, informative, {}, AlertRequest::Style::Warning});
}

// The busy and document counts are tested when the check runs, not when it is scheduled. A request
// or document that arrives during the delay therefore keeps the instance open.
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
  // Counted before the queue test, so waiting requests keep the runner busy too: three requests
  // for one job file give a busy_ of 3, with one running and two in the list.
  ++busy_;
  const QString key = JobPasswordStore::keyForJobFile(jobFile);
  if (waiting_.contains(key)) {
    // A run of this job file is under way: this one starts at its close-out.
    waiting_[key].append({jobFile, showWindow, source});
    return;
  }
  // The key must be in the table before start, which can refuse the job and reach endRequest,
  // where the key is removed, within this same call.
  waiting_.insert(key, {});
  start(jobFile, showWindow, source);
}

void QXBackupManager::endRequest(const QString& key, const QString& jobFile, bool succeeded, bool showWindow,
                                 int quitDelayMs) {
  // Emitted before busy_ drops, so a directly connected slot still sees isBusy() as true.
  emit runEnded(jobFile, succeeded);
  --busy_;
  auto it = waiting_.find(key);
  if (it != waiting_.end() && !it->isEmpty()) {
    // Requests run in order of arrival. The entry is moved out of the list first, because start
    // may come back here and change waiting_. The key stays in place, so a new request for this
    // job file still queues, and the quit check is left to the last run of the chain.
    const Waiting next = it->takeFirst();
    start(next.jobFile, next.showWindow, next.source);
    return;
  }
  waiting_.remove(key);
  quitIfDone(showWindow, quitDelayMs);
}

void QXBackupManager::start(const QString& jobFile, bool showWindow, const QString& source) {
  const QString key = JobPasswordStore::keyForJobFile(jobFile);
  // Built without a document, just to read the settings; the operation that does the work is made
  // further down. job refers into this object and is valid only inside start.
  const QXBackupOperation parsed(nullptr, jobFile, false);
  if (parsed.isInvalid()) {
    if (host_) host_->removeRecentBackup(jobFile);
    QPointer<QXBackupManager> self(this);
    // The request stays counted and its key stays held until the alert has been answered. The
    // lambda copies its strings because start has returned by then.
    Clock::shared().performAfter(std::chrono::seconds(1), [self, key, jobFile, showWindow] {
      if (!self) return;
      self->alert("Quova", QString("'%1' does not appear to be a valid job specifications file.").arg(jobFile));
      self->endRequest(key, jobFile, false, showWindow);
    });
    return;
  }
  const BackupJobSettings& job = parsed.job();
  const QString zipPath = parsed.zipPath();
  // Captures by reference, so it may be called only while start is on the stack. It ends the
  // request itself, and the caller must return right after it.
  auto refuse = [&](const QString& message) {
    // A run that cannot start reports why (in its log when problems go there) and touches no archive.
    if (job.logOnly()) {
      BackupJobLog log;
      log.start(job, jobFile, zipPath);
      log.append(message + "\n");
      log.finish(job, jobFile, zipPath);
      // A QDir made from an empty path means the working directory, so the empty case must not
      // reach the recursive removal.
      if (!log.tmpPath().isEmpty()) QDir(QFileInfo(log.tmpPath()).absolutePath()).removeRecursively();
    } else {
      alert("Quova", message);
    }
    SystemLog::shared().write("Job " + jobFile + ": " + message);
    endRequest(key, jobFile, false, showWindow);
  };

  // An update or freshen job whose archive does not exist yet has nothing to start from and runs
  // as AddAndReplace. The operation is told through setForceNormal, since it reads the job file's
  // own type.
  const bool forceNormal = job.jobType != BackupJobSettings::AddAndReplace && !QFileInfo::exists(zipPath);
  const int jobType = forceNormal ? BackupJobSettings::AddAndReplace : job.jobType;
  std::optional<JobPasswordAnswer> password;
  if (job.encryptionMode == 2) {
    // Without a windows object, or with a cancelled sheet, the run ends as failed without a
    // message.
    password = windows_ ? windows_->askPassword() : std::nullopt;
    if (!password) {
      endRequest(key, jobFile, false, showWindow);
      return;
    }
  } else if (job.encryptionMode == 1 && job.backupPassword.isEmpty()) {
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
  if (jobType != BackupJobSettings::AddAndReplace) {
    QList<TreeCopyFailure> failed;
    // The false asks for a real copy of the bytes. A hard link would share its contents with the
    // old archive, and writing to the work file would then change that archive too.
    if (!TreeCopy::copy(zipPath, run->workPath, false, &failed)) {
      // The run is not in runs_ yet and closeOut will not see it, so each failing exit from here
      // on removes the work folder itself.
      QDir(run->workFolder).removeRecursively();
      refuse(couldNot + (failed.isEmpty() ? QString() : "\n" + failed.first().reason));
      return;
    }
  }
  QXZipArchive* document = host_ ? host_->newDocumentForJob(run->workPath, jobType, showWindow) : nullptr;
  if (document == nullptr) {
    QDir(run->workFolder).removeRecursively();
    refuse(couldNot);
    return;
  }
  run->document = document;
  run->op = std::make_shared<QXBackupOperation>(document, jobFile, false);
  QXBackupOperation& op = *run->op;
  op.setFolder(QString());
  op.setForceNormal(forceNormal);
  op.setSource(source);
  if (password) {
    op.setBackupPassword(password->password);
    op.setEncryptionMethod(password->method);
  }
  if (auto d = document->delegate()) op.setDelegate(d);
  BackupRunnerHost* host = host_;
  op.setCloudResolver([host](const CloudFileRecord& r) { return host ? host->cloudServiceFor(r) : nullptr; });
  if (op.job().showProgress && windows_) op.setProgressWindow(windows_->makeProgressWindow());
  QPointer<QXBackupManager> self(this);
  // The Run owns the operation and the operation owns this block, so a strong pointer here would
  // form a cycle and neither would be freed. The queued call makes finishZip run from the
  // manager's event loop, not inside the operation's completion.
  std::weak_ptr<Run> weak = run;
  op.setCustomCompletionBlock([self, weak] {
    QMetaObject::invokeMethod(
        self.data(), [self, weak] {
          if (auto r = weak.lock(); r && self) self->finishZip(r);
        },
        Qt::QueuedConnection);
  });
  // This reference must exist before the operation is queued; with only the weak pointer in the
  // block, the Run would be gone once start returns.
  runs_ << run;
  document->performOperation(run->op);
}

void QXBackupManager::finishZip(const std::shared_ptr<Run>& run) {
  QXBackupOperation& op = *run->op;
  const BackupJobSettings& job = op.job();
  QXZipArchive* document = run->document.data();
  if (job.needLogging) {
    const quint64 u = document ? document->uncompressedBytes() : 0;
    const quint64 c = document ? document->compressedBytes() : 0;
    op.log().append(savingsLine(u, c));
  }
  // The new archive takes the old one's place only after a run with files and no error.
  if (op.runSucceeded() && QFileInfo(run->workPath).isFile()) {
    // The rename replaces an old archive in one step, so a reader finds either the old file or the
    // new one. If it fails, the old archive stays and placed remains false.
    if (::rename(QFile::encodeName(run->workPath).constData(), QFile::encodeName(run->zipPath).constData()) == 0) {
      run->placed = true;
    } else {
      const QString message = QString("Quova could not create or open the archive '%1'.").arg(run->zipPath);
      if (job.logOnly()) op.log().append(message + "\n");
      else alert("Quova", message);
    }
  }
  QXLog_(QString("Job %1 %2: %3").arg(run->jobFile, run->placed ? "finished" : "failed", run->zipPath));

  // An older archive still lying at zipPath does not count: uploads and copies need one that this
  // run has put there.
  const bool haveArchive = run->placed && !op.noFilesFound();
  if (job.sendEmail) {
    if (job.logOnly()) op.log().append(QString("E-mail failed: %1\n").arg(kNotAvailable));
    else alert("Quova", QString("E-mailing the archive is %1.").arg(kNotAvailable));
  }
  auto uploadLines = [&](const QString& name, const QString& cloud, const QString& display) {
    op.log().append(QString("\nUploading %1 to [%2]%3\n").arg(name, cloud, display));
    op.log().append(QString("Upload failed: %1\n\n").arg(kNotAvailable));
    if (!job.logOnly()) alert("Quova", QString("Uploading to %1 is %2.").arg(cloud, kNotAvailable));
  };
  if (job.hasUploadTarget() && haveArchive)
    uploadLines(QFileInfo(run->zipPath).fileName(), job.saveZipCloudName, job.saveZipCloudDisplayPath);
  // Alone, a cloud copy is logged with the full zipPath; beside an upload target it is logged with
  // the file name only.
  if (job.hasCloudCopy() && haveArchive)
    uploadLines(job.hasUploadTarget() ? QFileInfo(run->zipPath).fileName() : run->zipPath, job.saveCopyTocloudName,
                job.saveCopyTocloudDisplayPath);
  if (job.hasICloudCopy() && haveArchive) copyToFolder(run);
  op.dismissProgress();
  // Finishing comes after the follow-up steps because they still append lines to the log.
  op.log().finish(job, run->jobFile, run->zipPath);
  closeOut(run);
}

// Treats saveCopyTocloudEntryId as the path of a local folder and returns quietly when it is empty
// or no folder. It must run before closeOut, which reads trashed.
void QXBackupManager::copyToFolder(const std::shared_ptr<Run>& run) {
  const BackupJobSettings& job = run->op->job();
  const QString folder = job.saveCopyTocloudEntryId;
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  const QString target = folder + "/" + QFileInfo(run->zipPath).fileName();
  // A failed copy (a file of that name is there, say) is ignored, and the archive then stays.
  QList<TreeCopyFailure> failed;
  if (QFileInfo::exists(target) || !TreeCopy::copy(run->zipPath, target, false, &failed)) return;
  // The archive goes to the trash only when its copy is whole.
  if (job.removeAfterUpload && sha256(target) == sha256(run->zipPath) && !sha256(target).isEmpty())
    run->trashed = Workspace::moveToTrash(run->zipPath);
}

void QXBackupManager::closeOut(const std::shared_ptr<Run>& run) {
  const bool email = run->op->job().sendEmail;
  // The document goes before the work folder is deleted, because the file it was opened on lies in
  // there.
  if (run->document && host_) host_->removeDocument(run->document.data());
  // The test is for a file at zipPath, not for placed, so after a failed update the untouched old
  // archive is opened.
  if (run->showWindow && host_ && !run->trashed && QFileInfo(run->zipPath).isFile())
    host_->openFinishedArchive(run->zipPath);
  QDir(run->workFolder).removeRecursively();
  const bool succeeded = run->placed;
  // Drops the list's reference while run is still used below, so the caller must pass a pointer of
  // its own and not an element of runs_.
  runs_.removeAll(run);
  // A windowless run that e-mailed its archive quits three seconds after its close-out.
  endRequest(run->key, run->jobFile, succeeded, run->showWindow, email ? 3000 : 0);
}

}  // namespace quova
