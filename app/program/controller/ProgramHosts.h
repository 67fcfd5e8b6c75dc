// The program's hosts: the tools (the backup-job wizard and runner, the deletion schedule's store,
// run and windows, the duplicate finder, the secure-sharing wizard and the zip-and-e-mail panel), the
// menus' (the preferences window, the update check and the installation), the cloud archives' download
// progress window and the cloud picker.
#pragma once

#include <map>

#include "program/controller/MenuHost.h"
#include "program/controller/ToolHost.h"
#include "program/controller/cloud/CloudWindows.h"

#include <memory>

namespace quova {

class QXPickerWindowController;
class QXDownloadFromCloudProgressWindowController;
}

namespace quova {

class ProgramToolHost final : public ToolHost {
 public:
  void runBackup(const QString& jobPath, bool showWindow, const QString& source) override;
  bool openBackupWizard(const QString& jobPath, const QString& source, bool showIfValid) override;
  void doScheduleForDeletion(std::function<void(const QMap<QString, QString>&)> done) override;
  void removeScheduledItemsBeforeCurrentTime(const QMap<QString, QString>* keep) override;
  void addFailedInfo(const QMap<QString, QString>& failed) override;
  void showScheduleForDeletionWindow() override;
  void showScheduleForDeletionFailedDetailWindow() override;
  void showDuplicateFileFinderWindow() override;
  void runDuplicateFileFinder(const QString& taskPath, std::function<void(const QString& failure)> ended = {}) override;
  int duplicateGroupsOfTask(const QString& taskPath) override;
  void showDuplicateFileFinderResults(const QString& taskPath) override;
  void showVaultsendWizard(bool create, const QStringList& files) override;
  bool runZipAndEmailPanel(ZipAndEmailChoice* choice) override;
};

class QXPreferencesController;
class QXUpdateNotificationController;

// The menus' services: the preferences window, the update check and the installation.
class ProgramMenuHost final : public MenuHost {
 public:
  // The preferences window is made when first asked for.
  ProgramMenuHost(std::function<QXPreferencesController&()> preferences, QXUpdateNotificationController& updates)
      : preferences_(std::move(preferences)), updates_(updates) {}
  void showPreferences() override;
  void showWatermarkSetting() override;
  void showFilterSetting() override;
  void checkForUpdates() override;
  bool uninstallFromApplications() override;
  void uninstallFromDock() override;
  void uninstallContextMenu() override;
  void cleanupInstallation() override;

 private:
  std::function<QXPreferencesController&()> preferences_;
  QXUpdateNotificationController& updates_;
};

// The download progress window of cloud archives being opened, made when first shown; it is also the
// downloads' delegate (Retry and Stop only).
class ProgramProgressWindow final : public DownloadProgressWindow {
 public:
  void orderFront() override;
  void hide() override;
  std::shared_ptr<QXZipOperationDelegate> downloadDelegate() override;

 private:
  std::shared_ptr<QXDownloadFromCloudProgressWindowController> window();
  std::shared_ptr<QXDownloadFromCloudProgressWindowController> window_;
};

// The cloud picker in its open mode, one per cloud, kept for every showing.
class ProgramCloudPicker final : public CloudPicker {
 public:
  ProgramCloudPicker();
  ~ProgramCloudPicker() override;
  void show(const QString& cloudName, const QString& accountIdentifier,
            std::function<void(int result, QList<PickerItemRef> items)> done) override;
  QXPickerWindowController* pickerOf(const QString& cloudName) const;

 private:
  std::map<QString, std::unique_ptr<QXPickerWindowController>> pickers_;
};

}  // namespace quova
