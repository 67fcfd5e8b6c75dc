// Each call is one line of the record; job runs go on to the controller's job runner.
#include "testsupport/doubles/RecordingToolHost.h"

namespace quova {

// The overrides append to calls without a lock, so use this object from one thread. Completions
// run before the method returns, which lets a test check results straight after the call. Only
// runBackup() can start real work, through runJob(); openBackupWizard() reads the job file merely
// to judge it.
std::optional<BackupJob> RecordingToolHost::readJob(const QString& path) { return ToolHost::readJob(path); }

void RecordingToolHost::runBackup(const QString& jobPath, bool showWindow, const QString& source) {
  calls << QString("runBackup %1 %2 %3").arg(jobPath, showWindow ? "YES" : "NO", source);
  if (runJobs) runJob(jobPath, showWindow, source);
}

bool RecordingToolHost::openBackupWizard(const QString& jobPath, const QString& source, bool showIfValid) {
  // An empty path stands for a new job: no file is read and the answer is true.
  if (jobPath.isEmpty()) {
    calls << "backupWizard init setSource " + source + " showModal";
    return true;
  }
  const bool valid = readJob(jobPath).has_value();
  // showIfValid changes the line but not the result: a valid job that is not shown leaves nothing
  // after the source and still answers true.
  calls << QString("backupWizard initwithBackupFile %1 setSource %2 %3")
               .arg(jobPath, source, valid ? (showIfValid ? "showModal" : "") : "isInvalid close");
  return valid;
}

void RecordingToolHost::doScheduleForDeletion(std::function<void(const QMap<QString, QString>&)> done) {
  calls << "doScheduleForDeletion";
  // done is called without a check, so the caller must pass a callable one.
  done(failedDeletions);
}

void RecordingToolHost::removeScheduledItemsBeforeCurrentTime(const QMap<QString, QString>* keep) {
  // A null map is recorded as "nil", and an empty one as "keeping" with no keys after it. QMap
  // gives the keys sorted, so the line is stable.
  calls << (keep == nullptr ? QString("removeScheduledItemsBeforeCurrentTime nil")
                            : "removeScheduledItemsBeforeCurrentTime keeping " + QStringList(keep->keys()).join(","));
}

void RecordingToolHost::addFailedInfo(const QMap<QString, QString>& failed) {
  calls << "addFailedInfo " + QStringList(failed.keys()).join(",");
}

void RecordingToolHost::runDuplicateFileFinder(const QString& taskPath, std::function<void(const QString&)> ended) {
  // One run leaves three lines, in this order, before ended is called.
  calls << "duplicateFinder initWithBgtFile " + taskPath << "runWithCompletionBlock" << "removeStartDate";
  if (ended) ended({});
}

int RecordingToolHost::duplicateGroupsOfTask(const QString& taskPath) {
  calls << "duplicateFinder initWithBgtFile " + taskPath;
  return duplicateGroups.value(taskPath, 0);
}

void RecordingToolHost::showDuplicateFileFinderResults(const QString& taskPath) {
  calls << "duplicateFinderResults initWithOperation " + taskPath + " beginModalSession";
}

void RecordingToolHost::showVaultsendWizard(bool create, const QStringList& files) {
  // With create false the files are ignored and only "vaultsend front" is recorded.
  if (create) calls << (files.isEmpty() ? QString("vaultsend init") : "vaultsend initWithFiles " + files.join(","));
  calls << "vaultsend front";
}

bool RecordingToolHost::runZipAndEmailPanel(ZipAndEmailChoice* choice) {
  calls << "zipAndEmailPanel runModal";
  // A cancelled panel leaves *choice untouched; it is written only when the answer is true.
  if (!zipAndEmailChoice) return false;
  *choice = *zipAndEmailChoice;
  return true;
}

}  // namespace quova
