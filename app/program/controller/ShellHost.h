// What start-up and quit ask of the installation around the application: whether this copy is installed
// and another instance runs, first use, the backup menu and the cloud registry's sign-in. The default
// answers are those of an installed copy with nothing to do (the duplicate finder's running list is
// emptied); the program's are ProgramShellHost's.
#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/dff/QXDFFHelper.h"

namespace quova {

class ShellHost {
 public:
  virtual ~ShellHost() = default;

  // Start-up steps of the launch, as they happen (for the record of tests).
  virtual void launchStep(int step, const QString& name) { (void)step, (void)name; }

  virtual void uninstallOldVersion() {}
  virtual bool isAppDuplicateInstalled() { return false; }
  // 0 nothing recorded, 1 same version, 2 this copy is newer, 3 older.
  virtual int appInstallPattern() { return 1; }
  virtual bool isAppRunningTwice() { return false; }
  virtual bool firstUseAskMeNextTime() { return false; }
  virtual void presentFirstUse() {}
  virtual void setInstallInfo() {}
  virtual void updateRecentBackup() {}
  virtual void clearDuplicateFinderRunningList() { QXDFFHelper::clearRunningList(); }
  // The OAuth redirect for the sign-in under way: it goes to the service whose sign-in started last.
  virtual void handleOpenURL(const QString& url) {
    if (auto service = QXSingletonCloudServiceDictionary::getInstance().lastLoginCloudService())
      service->handleOpenURL(url.toStdString());
  }
};

}  // namespace quova
