// What the job wizard needs of the application around it: the recent-job list, running a job, and
// the main window's full screen. The document controller implements it and hands it to the wizard, so
// the wizard never reaches up into the controller's library. Every call comes on the main thread.
#pragma once

#include <QString>

namespace quova {

class BackupWizardHost {
 public:
  virtual ~BackupWizardHost() = default;
  virtual void addRecentBackup(const QString& jobPath) = 0;
  virtual void runBackup(const QString& jobPath, bool showWindow, const QString& source) = 0;
  virtual bool mainWindowIsFullScreen() const { return false; }
  virtual void leaveFullScreen() {}
};

}  // namespace quova
