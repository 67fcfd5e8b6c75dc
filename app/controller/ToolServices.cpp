// The shared tools: the program's answers by default, the recording stand-in in tests. The simple job
// runner works through the document controller and its archive seam, so what it does to an archive is
// what a real run would ask for.
#include "controller/ToolServices.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include "controller/QXDocumentController.h"
#include "shell/QXLogger.h"
#include "controller/ProgramServices.h"
#include "controller/RecordingToolServices.h"

namespace quova {
namespace {

ToolServices* g_tools = nullptr;

}  // namespace

ToolServices& ToolServices::shared() {
  static ProgramToolServices program;
  return g_tools != nullptr ? *g_tools : program;
}

void ToolServices::setShared(ToolServices* tools) { g_tools = tools; }

std::optional<BackupJob> ToolServices::readJob(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QJsonDocument doc = QJsonDocument::fromJson(f.read(1 << 20));
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  BackupJob job;
  job.zipPath = o.value("zipPath").toString();
  job.jobType = o.value("jobType").toInt(-1);
  job.basePath = o.value("basePath").toString();
  for (const QJsonValue& v : o.value("files").toArray()) job.files << v.toString();
  if (job.zipPath.isEmpty() || job.jobType < 0 || job.jobType > 2) return std::nullopt;
  return job;
}

void ToolServices::runSimpleJob(const QString& jobPath, bool showWindow, std::function<void(const QString&)> note) {
  QXDocumentController* controller = QXDocumentController::shared();
  if (controller == nullptr) return;
  const std::optional<BackupJob> job = readJob(jobPath);
  if (!job) {
    note("invalid job " + jobPath);
    controller->removeRecentBackup(jobPath);
    return;
  }
  Document* d = controller->newDocumentWithBackup(*job, showWindow);
  if (d == nullptr) {
    note("no archive for " + job->zipPath);
    return;
  }
  note("job archive " + d->filePath());
  QPointer<QXDocumentController> self(controller);
  const Document* raw = d;
  controller->seam().addFiles(d, job->files, job->basePath, [note, self, raw](bool ok) {
    note(QString("job ended %1").arg(ok ? "ok" : "failed"));
    if (self) self->backupOperationEnded(const_cast<Document*>(raw), ok);
  });
}

std::optional<BackupJob> RecordingToolServices::readJob(const QString& path) { return ToolServices::readJob(path); }

void RecordingToolServices::runBackup(const QString& jobPath, bool showWindow, const QString& source) {
  calls << QString("runBackup %1 %2 %3").arg(jobPath, showWindow ? "YES" : "NO", source);
  if (!runJobs) return;
  runSimpleJob(jobPath, showWindow, [this](const QString& line) { calls << line; });
}

bool RecordingToolServices::openBackupWizard(const QString& jobPath, const QString& source, bool showIfValid) {
  if (jobPath.isEmpty()) {
    calls << "backupWizard init setSource " + source + " showModal";
    return true;
  }
  const bool valid = readJob(jobPath).has_value();
  calls << QString("backupWizard initwithBackupFile %1 setSource %2 %3")
               .arg(jobPath, source, valid ? (showIfValid ? "showModal" : "") : "isInvalid close");
  return valid;
}

void RecordingToolServices::doScheduleForDeletion(std::function<void(const QMap<QString, QString>&)> done) {
  calls << "doScheduleForDeletion";
  done(failedDeletions);
}

void RecordingToolServices::removeScheduledItemsBeforeCurrentTime(const QMap<QString, QString>* keep) {
  calls << (keep == nullptr ? QString("removeScheduledItemsBeforeCurrentTime nil")
                            : "removeScheduledItemsBeforeCurrentTime keeping " + QStringList(keep->keys()).join(","));
}

void RecordingToolServices::addFailedInfo(const QMap<QString, QString>& failed) {
  calls << "addFailedInfo " + QStringList(failed.keys()).join(",");
}

void RecordingToolServices::runDuplicateFileFinder(const QString& taskPath) {
  calls << "duplicateFinder initWithBgtFile " + taskPath << "runWithCompletionBlock" << "removeStartDate";
}

int RecordingToolServices::duplicateGroupsOfTask(const QString& taskPath) {
  calls << "duplicateFinder initWithBgtFile " + taskPath;
  return duplicateGroups.value(taskPath, 0);
}

void RecordingToolServices::showDuplicateFileFinderResults(const QString& taskPath) {
  calls << "duplicateFinderResults initWithOperation " + taskPath + " beginModalSession";
}

void RecordingToolServices::showVaultsendWizard(bool create, const QStringList& files) {
  if (create) calls << (files.isEmpty() ? QString("vaultsend init") : "vaultsend initWithFiles " + files.join(","));
  calls << "vaultsend front";
}

bool RecordingToolServices::runZipAndEmailPanel(ZipAndEmailChoice* choice) {
  calls << "zipAndEmailPanel runModal";
  if (!zipAndEmailChoice) return false;
  *choice = *zipAndEmailChoice;
  return true;
}

}  // namespace quova
