// The shared tools (the program's answers unless a test sets its own); job runs go to the document
// controller's job runner.
#include "program/controller/ToolHost.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/shell/QXLogger.h"
#include "core/backup/QXBackupManager.h"
#include "program/controller/ProgramHosts.h"
#include "program/controller/QXDocumentController.h"

namespace quova {
namespace {

// Answers which tool host is in use, turns a JSON job file into a BackupJob, and passes job runs
// on to the document controller, doing nothing when there is none.
ToolHost* g_tools = nullptr;

}  // namespace

ToolHost& ToolHost::shared() {
  static ProgramToolHost program;
  return g_tools != nullptr ? *g_tools : program;
}

// Only the pointer is kept: the caller owns the host and resets this before destroying it.
void ToolHost::setShared(ToolHost* tools) { g_tools = tools; }

std::optional<BackupJob> ToolHost::readJob(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // At most 1 << 20 bytes (1,048,576) are read; a job cut off there no longer parses as an object
  // and gives nothing.
  const QJsonDocument doc = QJsonDocument::fromJson(f.read(1 << 20));
  if (!doc.isObject()) return std::nullopt;
  const QJsonObject o = doc.object();
  BackupJob job;
  job.zipPath = o.value("zipPath").toString();
  // A missing or non-integer type becomes -1, which the range test below refuses, instead of
  // passing as 0, a new archive.
  job.jobType = o.value("jobType").toInt(-1);
  job.basePath = o.value("basePath").toString();
  for (const QJsonValue& v : o.value("files").toArray()) job.files << v.toString();
  if (job.zipPath.isEmpty() || job.jobType < 0 || job.jobType > 2) return std::nullopt;
  return job;
}

void ToolHost::runJob(const QString& jobPath, bool showWindow, const QString& source) {
  if (QXDocumentController* controller = QXDocumentController::shared())
    controller->backupManager().runBackup(jobPath, showWindow, source);
}

}  // namespace quova
