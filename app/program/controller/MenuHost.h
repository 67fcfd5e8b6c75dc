// What the application's menu commands ask of parts built elsewhere: the preferences window, the update
// check and the installation. The program's are ProgramMenuHost; tests use RecordingMenuHost
// (testsupport/doubles).
#pragma once

namespace quova {

class MenuHost {
 public:
  virtual ~MenuHost() = default;
  virtual void showPreferences() = 0;
  virtual void showWatermarkSetting() = 0;
  virtual void showFilterSetting() = 0;
  virtual void checkForUpdates() = 0;
  // Removes the running copy from the installed location (may ask for administrator rights); false
  // leaves it installed and running.
  virtual bool uninstallFromApplications() = 0;
  virtual void uninstallFromDock() = 0;
  virtual void uninstallContextMenu() = 0;
  virtual void cleanupInstallation() = 0;
};

}  // namespace quova
