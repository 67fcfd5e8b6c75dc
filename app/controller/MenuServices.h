// What the application's menu commands ask of parts built elsewhere: the preferences window, the update
// check and the installation. Until those parts exist, RecordingMenuServices stands in: it records each
// call and answers the removal from the installed location as told.
#pragma once

#include <QStringList>

namespace quova {

class MenuServices {
 public:
  virtual ~MenuServices() = default;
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

class RecordingMenuServices final : public MenuServices {
 public:
  void showPreferences() override { calls << "prefsController showWindow"; }
  void showWatermarkSetting() override { calls << "prefsController showWatermarkSetting"; }
  void showFilterSetting() override { calls << "prefsController showFilterSetting"; }
  void checkForUpdates() override { calls << "updateController checkForUpdates"; }
  bool uninstallFromApplications() override { return calls << "uninstallFromApplications", removes; }
  void uninstallFromDock() override { calls << "uninstallFromDock"; }
  void uninstallContextMenu() override { calls << "uninstallContextMenu"; }
  void cleanupInstallation() override { calls << "appSetup cleanup"; }

  QStringList calls;
  bool removes = true;
};

}  // namespace quova
