// The tests' stand-in of the tools the document controller starts: every call is recorded in order,
// answers are settable, and a job run goes on to the controller's job runner unless runJobs is off. The
// wizard's stand-in takes a JSON file with "zipPath" and "jobType" (0 to 2) as a valid job.
#pragma once

#include <QMap>
#include <QStringList>
#include <optional>

#include "program/controller/ToolHost.h"

namespace quova {

class RecordingToolHost : public ToolHost {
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
  void runDuplicateFileFinder(const QString& taskPath, std::function<void(const QString& failure)> ended = {}) override;
  int duplicateGroupsOfTask(const QString& taskPath) override;
  void showDuplicateFileFinderResults(const QString& taskPath) override;
  void showVaultsendWizard(bool create, const QStringList& files) override;
  bool runZipAndEmailPanel(ZipAndEmailChoice* choice) override;

  QStringList calls;
  // Answers.
  bool runJobs = true;                    // job runs go on to the controller's job runner
  QMap<QString, QString> failedDeletions;  // what the schedule reports as failed
  std::optional<ZipAndEmailChoice> zipAndEmailChoice;  // unset: the panel is cancelled
  // Duplicate groups by task file (a task not listed loads with none).
  QMap<QString, int> duplicateGroups;
};

}  // namespace quova
