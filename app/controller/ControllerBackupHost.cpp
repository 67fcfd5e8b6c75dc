// The controller's side of a job run. A document that is not an archive document of the program (a
// stand-in in tests) is no job archive: the run is told so and stops.
#include "controller/ControllerBackupHost.h"

#include "controller/QXDocumentController.h"
#include "documents/QXZipArchive.h"

namespace quova {

QXZipArchive* ControllerBackupHost::newDocumentForJob(const QString& archivePath, int jobType, bool showWindow) {
  BackupJob job;
  job.zipPath = archivePath;
  job.jobType = jobType;
  Document* d = controller_->newDocumentWithBackup(job, showWindow);
  auto* archive = qobject_cast<QXZipArchive*>(d);
  if (d != nullptr && archive == nullptr) {
    controller_->removeDocument(d);
    d->deleteLater();
  }
  return archive;
}

void ControllerBackupHost::removeDocument(QXZipArchive* document) {
  if (document == nullptr) return;
  if (document->windowForSheet() != nullptr) {
    document->close();
    return;
  }
  controller_->removeDocument(document);
  document->deleteLater();
}

void ControllerBackupHost::openFinishedArchive(const QString& path) {
  Document* d = controller_->openDocumentWithContentsOfURL(path, true, nullptr);
  if (d != nullptr) controller_->noteNewRecentDocument(d);
}

void ControllerBackupHost::removeRecentBackup(const QString& jobFile) { controller_->removeRecentBackup(jobFile); }

int ControllerBackupHost::documentCount() const { return static_cast<int>(controller_->documents().size()); }

}  // namespace quova
