// What start-up and quit ask of the application's other parts that are not built yet (installation,
// first use, the backup menu, the cloud registry's sign-in). The default answers are those of an
// installed copy with nothing to do (the duplicate finder's running list is emptied); the
// recording form keeps every call in order with settable answers, for tests.
#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

#include "cloud/QXSingletonCloudServiceDictionary.h"
#include "dff/QXDFFHelper.h"

namespace quova {

class ShellHooks {
 public:
  virtual ~ShellHooks() = default;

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

class RecordingShellHooks : public ShellHooks {
 public:
  QStringList calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  QStringList steps() const {
    std::lock_guard lock(mutex_);
    return steps_;
  }

  bool duplicateInstalled = false;
  int installPattern = 1;
  bool runningTwice = false;
  bool askFirstUse = false;

  void launchStep(int step, const QString& name) override {
    std::lock_guard lock(mutex_);
    steps_ << QString::number(step) + " " + name;
  }
  void uninstallOldVersion() override { note("uninstallOldVersion"); }
  bool isAppDuplicateInstalled() override { return note("isAppDuplicateInstalled"), duplicateInstalled; }
  int appInstallPattern() override { return note("appInstallPattern"), installPattern; }
  bool isAppRunningTwice() override { return note("isAppRunningTwice"), runningTwice; }
  bool firstUseAskMeNextTime() override { return note("firstUseAskMeNextTime"), askFirstUse; }
  void presentFirstUse() override { note("presentFirstUse"); }
  void setInstallInfo() override { note("setInstallInfo"); }
  void updateRecentBackup() override { note("updateRecentBackup"); }
  void clearDuplicateFinderRunningList() override { note("clearDuplicateFinderRunningList"); }
  void handleOpenURL(const QString& url) override { note("handleOpenURL " + url); }

 private:
  void note(const QString& call) {
    std::lock_guard lock(mutex_);
    calls_ << call;
    steps_ << "  " + call;
  }
  mutable std::mutex mutex_;
  QStringList calls_;
  QStringList steps_;
};

}  // namespace quova
