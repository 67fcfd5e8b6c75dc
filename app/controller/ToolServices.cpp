// The shared tools (the program's answers unless a test sets its own) and the simple job runner, which
// works through the document controller and its archive seam, so what it does to an archive is what a
// real run would ask for.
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

}  // namespace quova
