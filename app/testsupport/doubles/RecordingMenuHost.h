// The tests' stand-in of the menu commands' services: it records each call and answers the removal
// from the installed location as told.
#pragma once

#include <QStringList>

#include "program/controller/MenuHost.h"

namespace quova {

class RecordingMenuHost final : public MenuHost {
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
