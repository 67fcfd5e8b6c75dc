// The job runner: reads a job file, asks for its password when the job wants one at run time, makes
// the job's archive document, queues the zip run on it and, when the run has ended, writes the log's
// savings line, puts the finished archive in place, makes the job's copies and closes out (the
// archive window stays, or a windowless run's document goes and an instance started for the run quits).
//
// The new archive is built in a private folder beside the job's archive (".NAME.qvjob.XXXXXX", an
// update or freshen starting from a copy of the old archive) and renamed over the archive only after a
// run that had files and met no error; otherwise the folder goes and the old archive stays untouched.
// Two runs of one job file never overlap: the second waits for the first's close-out. The runner is
// busy from a request until its close-out, so a headless instance stays for the whole run.
//
// After the archive is in place the run e-mails it, uploads it into its cloud folder, saves its copy
// (a cloud folder, or a plain folder for iCloud Drive), finishes its log and uploads that. An upload
// that does not reach the cloud (signed out, folder gone, a failed or refused transfer) is logged or
// alerted and fails the run; the local archive then stays, and it goes to the trash only after a copy
// that arrived whole.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/backup/BackupCloudTransfer.h"
#include "core/backup/JobProgressWindow.h"

namespace quova {

class BackupRunnerHost;
class QXBackupOperation;
class QXUploadToCloudOperation;
class QXZipArchive;

class QXBackupManager : public QObject {
  Q_OBJECT

 public:
  QXBackupManager(BackupRunnerHost* host, BackupWindows* windows, QObject* parent = nullptr);
  ~QXBackupManager() override;

  void runBackup(const QString& jobFile, bool showWindow, const QString& source);
  // From a request until its close-out (also while a run waits for another of its job file).
  bool isBusy() const { return busy_ > 0; }
  // The savings figure of the log: (u - c) * 100 / u with the fraction dropped; 0 when either is 0.
  static int savingsPercent(quint64 uncompressed, quint64 compressed);
  static QString savingsLine(quint64 uncompressed, quint64 compressed);

 signals:
  // A run has closed out (tests and a waiting script wait for it); a failed one says why.
  void runEnded(const QString& jobFile, bool succeeded, const QString& why);

 private:
  struct Run;
  void start(const QString& jobFile, bool showWindow, const QString& source);
  // Where one upload goes and how.
  struct CloudTarget {
    BackupCloudTransfer::Folder folder;
    QString identifier;
    QString localPath;      // the file uploaded
    QString name;           // the log's name for it
    QString signedOutName;  // the same when its cloud is signed out
    QString subFolder;      // the child folder it goes into, when the cloud folder has it
    bool folderWhenMissing = false;  // without that child, the file's whole folder goes up
    bool replace = false;
    bool cancelWhenExists = false;
    bool zipForJob = false;
    bool logLines = true;  // the attempt goes into the log
  };
  void finishZip(const std::shared_ptr<Run>& run);
  void sendEmail(const std::shared_ptr<Run>& run, std::function<void()> next);
  void uploadArchive(const std::shared_ptr<Run>& run, std::function<void()> next);
  void copyArchive(const std::shared_ptr<Run>& run, std::function<void()> next);
  void uploadLog(const std::shared_ptr<Run>& run, std::function<void()> next);
  // Finds the target's folder and uploads into it; `done` gets the finished upload (null when none ran).
  void uploadInto(const std::shared_ptr<Run>& run, const CloudTarget& target,
                  std::function<void(const QXUploadToCloudOperation*)> done);
  void signInFirst(const std::shared_ptr<Run>& run, const QString& cloud);
  void cloudFailed(const std::shared_ptr<Run>& run, const QString& what);
  QString subFolderOf(const std::shared_ptr<Run>& run) const;
  void copyToFolder(const std::shared_ptr<Run>& run);
  void closeOut(const std::shared_ptr<Run>& run);
  void endRequest(const QString& key, const QString& jobFile, const QString& failure, bool showWindow, int quitDelayMs = 0);
  // Why a run that closed out failed (empty: it succeeded).
  static QString failureOf(const Run& run);
  void alert(const QString& message, const QString& informative);
  void quitIfDone(bool showWindow, int delayMs);

  BackupRunnerHost* host_;
  BackupWindows* windows_;
  int busy_ = 0;
  struct Waiting {
    QString jobFile;
    bool showWindow;
    QString source;
  };
  QHash<QString, QList<Waiting>> waiting_;  // by job file key: the runs waiting for the one under way
  QList<std::shared_ptr<Run>> runs_;
};

}  // namespace quova
