// The tools the document controller starts but does not own: the backup-job runner and its wizard, the
// deletion schedule and its windows, the duplicate finder, the secure-sharing wizard and the
// zip-and-e-mail panel. The controller reaches them only through this interface: the program's are
// ProgramToolHost's (job runs go to the document controller's job runner), and tests put
// RecordingToolHost in their place (each call recorded, answers settable).
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace quova {

// A job's archive and kind, as the runner hands it to newDocumentWithBackup.
struct BackupJob {
  enum Type { AddAndReplace = 0, Update = 1, Freshen = 2 };
  QString zipPath;
  int jobType = AddAndReplace;
  QStringList files;  // what the job puts into its archive
  QString basePath;   // the files' common folder
};

// What the zip-and-e-mail panel answers when confirmed.
struct ZipAndEmailChoice {
  QString archiveType;       // a document type name
  QString archiveExtension;  // "zip", "zipx" or "lha"
  QStringList fileURLs;
  QString baseURL;
  QString password;  // empty: none
  int resizeOption = 0;
  qint64 filterIndex = -1;  // the chosen filter of the user default "Filter"; -1 for none
};

class ToolHost {
 public:
  virtual ~ToolHost() = default;

  // The backup-job runner: parses the job, gets its archive from the controller and runs it.
  virtual void runBackup(const QString& jobPath, bool showWindow, const QString& source) = 0;
  // The job wizard: a new job (jobPath empty) or one to edit; false when the job file did not parse
  // (the wizard is then closed without being shown).
  virtual bool openBackupWizard(const QString& jobPath, const QString& source, bool showIfValid) = 0;

  // The deletion schedule: deletes what is due and answers the failed items (full path -> reason).
  virtual void doScheduleForDeletion(std::function<void(const QMap<QString, QString>& failed)> done) = 0;
  // Removes the due entries except the keys of `keep` (null: none kept).
  virtual void removeScheduledItemsBeforeCurrentTime(const QMap<QString, QString>* keep) = 0;
  virtual void addFailedInfo(const QMap<QString, QString>& failed) = 0;
  virtual void showScheduleForDeletionWindow() = 0;
  virtual void showScheduleForDeletionFailedDetailWindow() = 0;

  // The duplicate finder.
  virtual void showDuplicateFileFinderWindow() = 0;
  // Loads the task file, runs it and drops the start date of its schedule. `ended` (when given) gets the
  // run's failure once it has ended: its notice, or why the task could not run; empty after a success.
  virtual void runDuplicateFileFinder(const QString& taskPath, std::function<void(const QString& failure)> ended = {}) = 0;
  // The number of duplicate groups the task file's stored results hold (-1: the task did not load).
  virtual int duplicateGroupsOfTask(const QString& taskPath) = 0;
  virtual void showDuplicateFileFinderResults(const QString& taskPath) = 0;

  // The secure-sharing wizard (one at a time; the controller keeps whether one is open): made, with the
  // files or empty, when `create`; then brought to the front.
  virtual void showVaultsendWizard(bool create, const QStringList& files) = 0;

  // The zip-and-e-mail panel; false when cancelled.
  virtual bool runZipAndEmailPanel(ZipAndEmailChoice* choice) = 0;

  static ToolHost& shared();
  static void setShared(ToolHost* tools);  // nullptr restores the program's own

  // The wizard stand-in's job file: JSON with "zipPath", "jobType" (0 new archive, 1 update, 2
  // freshen), "files" and "basePath"; nothing when it does not parse.
  static std::optional<BackupJob> readJob(const QString& path);
  // Hands a job file to the document controller's job runner.
  static void runJob(const QString& jobPath, bool showWindow, const QString& source);
};

}  // namespace quova
