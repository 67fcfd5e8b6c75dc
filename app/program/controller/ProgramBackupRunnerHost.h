// The document controller's side of a backup job run: it makes the job's archive document through
// newDocumentWithBackup, forgets it at the close-out, opens the finished archive in its window, and
// quits through the application delegate when asked.
#pragma once

#include <functional>

#include "core/backup/BackupRunnerHost.h"

namespace quova {

class QXDocumentController;

class ProgramBackupRunnerHost final : public BackupRunnerHost {
 public:
  explicit ProgramBackupRunnerHost(QXDocumentController* controller) : controller_(controller) {}
  // The delegate's quit, and whether the instance was started for work (set by the delegate).
  std::function<void()> quitApplication;
  std::function<bool()> launchedForWork;

  QXZipArchive* newDocumentForJob(const QString& archivePath, int jobType, bool showWindow) override;
  void removeDocument(QXZipArchive* document) override;
  void openFinishedArchive(const QString& path) override;
  void removeRecentBackup(const QString& jobFile) override;
  int documentCount() const override;
  bool startedForJobs() const override { return launchedForWork && launchedForWork(); }
  void quit() override {
    if (quitApplication) quitApplication();
  }
  std::shared_ptr<Stratoline::CloudService> cloudServiceFor(const CloudFileRecord& record) override { return serviceForRecord(record); }
  // The account of a stored cloud record (also the duplicate finder's).
  static std::shared_ptr<Stratoline::CloudService> serviceForRecord(const CloudFileRecord& record);

 private:
  QXDocumentController* controller_;
};

}  // namespace quova
