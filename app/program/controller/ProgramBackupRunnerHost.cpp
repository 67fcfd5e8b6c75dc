// The controller's side of a job run. A document that is not an archive document of the program (a
// stand-in in tests) is no job archive: the run is told so and stops.
#include "program/controller/ProgramBackupRunnerHost.h"

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/documents/QXZipArchive.h"
#include "program/controller/QXDocumentController.h"
#include "stratoline/CloudServiceFactory.h"

namespace quova {

QXZipArchive* ProgramBackupRunnerHost::newDocumentForJob(const QString& archivePath, int jobType, bool showWindow) {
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

void ProgramBackupRunnerHost::removeDocument(QXZipArchive* document) {
  if (document == nullptr) return;
  if (document->windowForSheet() != nullptr) {
    document->close();
    return;
  }
  controller_->removeDocument(document);
  document->deleteLater();
}

void ProgramBackupRunnerHost::openFinishedArchive(const QString& path) {
  Document* d = controller_->openDocumentWithContentsOfURL(path, true, nullptr);
  if (d != nullptr) controller_->noteNewRecentDocument(d);
}

void ProgramBackupRunnerHost::removeRecentBackup(const QString& jobFile) { controller_->removeRecentBackup(jobFile); }

std::shared_ptr<Stratoline::CloudService> ProgramBackupRunnerHost::serviceForRecord(const CloudFileRecord& record) {
  if (record.cloud == "Linkora") return Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora);
  QXSingletonCloudServiceDictionary& registry = QXSingletonCloudServiceDictionary::getInstance();
  // The signed-in account whose e-mail address the display name's first component holds.
  const QString first = record.displayName.section('/', 0, 0);
  for (const QVariant& id : registry.getMutliCloudIdentifierDictionary().value(record.cloud).toList()) {
    const QString email = QXSingletonCloudServiceDictionary::getCloudAccountEmailWithAccountIdentifier(id.toString());
    if (!email.isEmpty() && first.contains(email)) {
      if (auto service = registry.getCloudServiceWithCloudName(record.cloud, id.toString())) return service;
      break;
    }
  }
  return registry.getCloudServiceWithCloudName(record.cloud, record.identifier);
}

int ProgramBackupRunnerHost::documentCount() const { return static_cast<int>(controller_->documents().size()); }

}  // namespace quova
