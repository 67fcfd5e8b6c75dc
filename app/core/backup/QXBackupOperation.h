// One backup job: its settings read from the job file, and the zip run that turns the job's local
// sources into members of the job's archive document. The run works on copies only: the sources are
// copied into a "qvAO.XXXXXX" folder (keeping the layout below their common folder), filtered in a
// "qvFO.XXXXXX" folder (hard links into the first copy), put through the photo steps, then added,
// updated or freshened into the archive. Every item that could not be copied is listed and makes the
// run fail. The log text grows along the way (BackupJobLog). The run's temporary folders are removed
// when the operation goes.
//
// A job's cloud items are found again (CloudItemLookup) in the account the resolver gives and
// downloaded into a "qvAO.XXXXXX" folder, one after another with a second's pause after each lookup;
// the download folder's top-level items then join the local sources. An item that is signed out, not
// found or not downloaded is logged (or alerted) and makes the run fail.
#pragma once

#include <QHash>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include "core/backup/BackupJobLog.h"
#include "core/backup/BackupJobSettings.h"
#include "core/backup/JobProgressWindow.h"
#include "core/backup/TreeCopy.h"
#include "core/documents/QXZipOperation.h"
#include "stratoline/CloudEntry.h"
#include "stratoline/CloudService.h"

namespace quova {

class QXBackupOperation : public QXZipOperation, public JobProgressDelegate {
 public:
  // Reads the job file (a null archive only reads the job) and composes the archive path.
  QXBackupOperation(QXZipArchive* archive, const QString& jobFile, bool editMode);
  ~QXBackupOperation() override;

  bool isInvalid() const { return invalid_; }
  // Why an invalid job cannot run, when there is more to say than that it is no job file.
  const QString& invalidReason() const { return invalidReason_; }
  const QString& backupFile() const { return jobFile_; }
  const BackupJobSettings& job() const { return job_; }
  // The composed archive path (where the archive ends up).
  QString zipPath() const { return zipPath_; }
  QStringList files() const;
  QString basePath() const;
  int fileCount() const { return static_cast<int>(files().size()); }

  // Set by the runner before the run is queued.
  void setFolder(const QString& entryPath) { folder_ = entryPath; }
  void setForceNormal(bool on) { forceNormal_ = on; }
  bool forceNormal() const { return forceNormal_; }
  void setSource(const QString& source) { source_ = source; }
  void setBackupPassword(const QString& password) { job_.backupPassword = password; }
  void setEncryptionMethod(int method) { job_.encryptionMethod = method; }
  void setJobType(int type) { job_.jobType = type; }
  void setProgressWindow(std::shared_ptr<JobProgressWindow> window);
  // The service of a stored cloud item's account (null: none, or not available).
  using CloudResolver = std::function<std::shared_ptr<Stratoline::CloudService>(const CloudFileRecord&)>;
  void setCloudResolver(CloudResolver resolver) { resolver_ = std::move(resolver); }
  // The pause after each cloud lookup (tests shorten it).
  void setCloudPause(std::chrono::milliseconds pause) { cloudPause_ = pause; }
  std::shared_ptr<JobProgressWindow> progressWindow() const;
  // Runs once when the zip run has ended (on the operation's thread, or on the main thread after the
  // no-files note), also when the run was cancelled before it started.
  void setCustomCompletionBlock(std::function<void()> block);

  // Results.
  BackupJobLog& log() { return log_; }
  bool noFilesFound() const { return noFilesFound_.load(); }
  bool needShowAlert() const { return needShowAlert_.load(); }
  QList<TreeCopyFailure> failures() const;
  // The archive holds this run's files and nothing went wrong: the new archive may replace the old one.
  bool runSucceeded() const;
  bool userCancelled() const { return userCancelled_.load(); }

  void dismissProgress();
  // Runs on the main thread after the progress window's Cancel (the runner stops its uploads with it).
  void setCancelClickedBlock(std::function<void()> block) { cancelClicked_ = std::move(block); }
  QString caption() const override;
  void jobProgressControllerCancelClicked() override;

  // Engine callbacks.
  void operationStarted(QvArchive& archive) override;
  void operationPercentComplete(QvArchive& archive, int64_t percent) override;
  void statusText(QvArchive& archive, const std::string& text, int option) override;
  void loadingFinished(QvArchive& archive) override;
  // An engine message of a log-only job goes into the log instead of an alert; an error fails the run.
  std::optional<bool> responseForMessage(QvArchive& archive, const std::string& text, int64_t level,
                                         int64_t messageId) override;

  // The photo conversion's target extension for an option (0 bmp ... 5 pdf).
  static QString convertTargetExtension(int option);

 protected:
  void main() override;
  void operateOnArchive(QXZipArchive* archive) override;
  void afterOperateOnArchive(QXZipArchive* archive) override;
  AlertRequest createErrorAlertWithError(const QvErrorDescription& error) override;

 private:
  QString makeFolder(const QString& templ);
  void dealWithCloudFiles();
  bool downloadEntry(const std::shared_ptr<Stratoline::CloudEntry>& entry, const QString& localPath);
  void startLog();
  // Removes the zip step's copies and downloads on this thread, once the add is done (the log's
  // folder stays for its close-out).
  void removeCopies();
  bool convertFilePath();
  // The user's path of an item below a step's folder (its top-level item's source, then the rest).
  QString originOf(const QString& folder, const QString& copy) const;
  // Names in the log every item the run left out, and why.
  void logSkipped();
  bool filterFiles();
  // Copies each current item into a new temporary folder under its name; the folder (empty: none made).
  QString copyIntoNewFolder(const QString& templ, bool linkFiles, QStringList* copies, QList<TreeCopyFailure>* failed);
  void logConversion();
  bool copyStep(const std::function<void(const QString& folder, const QStringList& copies)>& work);
  bool resizePhotos();
  bool addWatermark();
  bool convertPhotos();
  // The usage event of a run with a source tag.
  void trackFeatureBackup() const;
  void noFiles();
  void reportFailures();
  void setFiles(const QStringList& files, const QString& basePath);
  void refreshTree(QXZipArchive* archive);
  // A job's update: replaces the members whose copies are newer and adds the copies it does not hold.
  QvErrorRef updateAndAddNew(QXZipArchive* archive, const QStringList& items, const QString& base);
  QString actionLine() const;

  QString jobFile_;
  bool editMode_ = false;
  bool invalid_ = false;
  QString invalidReason_;
  BackupJobSettings job_;
  QString zipPath_;
  QString folder_;
  bool forceNormal_ = false;
  QString source_;
  CloudResolver resolver_;
  std::chrono::milliseconds cloudPause_{1000};

  mutable std::mutex mutex_;  // guards the fields below
  QStringList files_;
  QString basePath_;
  QList<TreeCopyFailure> failures_;
  QList<TreeCopyFailure> skipped_;   // left out on purpose: the job's own files, what the filter took out
  QHash<QString, QString> origins_;  // top-level name in the copies -> the source it came from
  QStringList tempFolders_;
  std::shared_ptr<JobProgressWindow> progress_;
  std::function<void()> completion_;

  BackupJobLog log_;
  std::atomic<bool> noFilesFound_{false};
  std::atomic<bool> needShowAlert_{false};
  std::atomic<bool> addFilesFinished_{false};
  std::atomic<bool> backUpFinished_{false};
  std::atomic<bool> userCancelled_{false};
  std::function<void()> cancelClicked_;
  std::atomic<bool> ranZipStep_{false};
  std::atomic<bool> existedBefore_{false};  // the archive's file was there when the zip step began
  std::atomic<bool> addFailed_{false};
  std::atomic<bool> holdNothingNewer_{false};  // the update's "nothing to do" is held back
  std::atomic<bool> startedLogged_{false};
};

}  // namespace quova
