// The tests' stand-in of the tools the document controller starts: every call is recorded in order,
// answers are settable, and its job runner is the simple one (ToolServices::runSimpleJob): a job file
// that does not parse is invalid (removed from the recent list and reported); the runner asks the
// controller for the job's archive and uses only that answer (no archive, no run), then adds the files
// as the archive's first operation and reports its end to the controller.
#pragma once

#include <QMap>
#include <QStringList>
#include <optional>

#include "controller/ToolServices.h"

namespace quova {

class RecordingToolServices : public ToolServices {
 public:
  // Reads a job file; nothing when it does not parse.
  static std::optional<BackupJob> readJob(const QString& path);

  void runBackup(const QString& jobPath, bool showWindow, const QString& source) override;
  bool openBackupWizard(const QString& jobPath, const QString& source, bool showIfValid) override;
  void doScheduleForDeletion(std::function<void(const QMap<QString, QString>&)> done) override;
  void removeScheduledItemsBeforeCurrentTime(const QMap<QString, QString>* keep) override;
  void addFailedInfo(const QMap<QString, QString>& failed) override;
  void showScheduleForDeletionWindow() override { calls << "scheduleForDeletionWindow showModal"; }
  void showScheduleForDeletionFailedDetailWindow() override { calls << "failedDetailWindow showModal"; }
  void showDuplicateFileFinderWindow() override { calls << "duplicateFileFinderWindow beginModalSession"; }
  void runDuplicateFileFinder(const QString& taskPath) override;
  int duplicateGroupsOfTask(const QString& taskPath) override;
  void showDuplicateFileFinderResults(const QString& taskPath) override;
  void showVaultsendWizard(bool create, const QStringList& files) override;
  bool runZipAndEmailPanel(ZipAndEmailChoice* choice) override;

  QStringList calls;
  // Answers.
  bool runJobs = true;                    // the runner runs a valid job itself
  QMap<QString, QString> failedDeletions;  // what the schedule reports as failed
  std::optional<ZipAndEmailChoice> zipAndEmailChoice;  // unset: the panel is cancelled
  // Duplicate groups by task file (a task not listed loads with none).
  QMap<QString, int> duplicateGroups;
};

}  // namespace quova
