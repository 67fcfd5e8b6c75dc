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
// Cloud uploads and copies and e-mail need services this build does not have: a job that asks for them
// is told so (in its log, or by an alert) and keeps its archive.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <memory>

#include "backup/JobProgressWindow.h"

namespace quova {

class BackupRunnerHost;
class QXBackupOperation;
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
  // A run has closed out (tests wait for it).
  void runEnded(const QString& jobFile, bool succeeded);

 private:
  struct Run;
  void start(const QString& jobFile, bool showWindow, const QString& source);
  void finishZip(const std::shared_ptr<Run>& run);
  void copyToFolder(const std::shared_ptr<Run>& run);
  void closeOut(const std::shared_ptr<Run>& run);
  void endRequest(const QString& key, const QString& jobFile, bool succeeded, bool showWindow, int quitDelayMs = 0);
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
