// The job runner's host in place of the document controller: real archive documents it makes and
// removes, each call recorded as a line, and the cloud accounts by identifier.
#pragma once

#include <QMap>
#include <QStringList>
#include <memory>

#include "core/backup/BackupRunnerHost.h"
#include "core/documents/QXZipArchive.h"

namespace quova {

// Lets a job run work on real archive documents while the effects on the application around it are
// merely recorded. Documents it hands out are listed in `documents` and live until removeDocument
// deletes them. The public fields are set by a test beforehand and steer the answers.
class RecordingBackupRunnerHost : public BackupRunnerHost {
 public:
  QXZipArchive* newDocumentForJob(const QString& archivePath, int jobType, bool showWindow) override {
    calls << QString("newDocumentForJob %1 %2").arg(jobType).arg(showWindow ? "YES" : "NO");
    // The call is recorded before the refusal, so a refused request still shows in `calls`.
    if (refuseDocuments) return nullptr;
    auto* d = new QXZipArchive;
    // Type 0 starts a new zip; other types open the existing archive. A failed read deletes the
    // document and returns null, so `documents` holds no half-opened ones.
    if (jobType == 0) {
      d->createWithName(archivePath, "zip");
    } else if (!d->readFromFile(archivePath, "", nullptr)) {
      delete d;
      return nullptr;
    }
    documents << d;
    return d;
  }
  void removeDocument(QXZipArchive* document) override {
    calls << "removeDocument";
    documents.removeAll(document);
    // The caller's pointer is dead after this.
    delete document;
  }
  void openFinishedArchive(const QString& path) override { calls << "open " + path; }
  void removeRecentBackup(const QString& jobFile) override { calls << "removeRecentBackup " + jobFile; }
  // `otherDocuments` adds to the count without real documents: one made here plus 2 gives 3.
  int documentCount() const override { return static_cast<int>(documents.size()) + otherDocuments; }
  bool startedForJobs() const override { return startedForRun; }
  void quit() override { calls << "quit"; }
  std::shared_ptr<Stratoline::CloudService> cloudServiceFor(const CloudFileRecord& record) override {
    // An identifier with no account set gives a null pointer.
    return record.cloud == "Linkora" ? linkora : accounts.value(record.identifier);
  }

  QStringList calls;
  QList<QXZipArchive*> documents;
  int otherDocuments = 0;
  bool startedForRun = true;
  bool refuseDocuments = false;
  QMap<QString, std::shared_ptr<Stratoline::CloudService>> accounts;
  std::shared_ptr<Stratoline::CloudService> linkora;
};

}  // namespace quova
