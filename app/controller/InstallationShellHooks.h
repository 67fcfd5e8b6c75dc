// The program's answers to start-up's installation questions, from the installation itself.
#pragma once

#include "controller/ShellHooks.h"
#include "install/QXAppSetup.h"
#include "install/widgets/QXFirstUseController.h"

namespace quova {

class InstallationShellHooks : public ShellHooks {
 public:
  void uninstallOldVersion() override { QXAppSetup::appSetup().uninstallQuovaV2(); }
  bool isAppDuplicateInstalled() override { return QXAppSetup::appSetup().isAppDuplicateInstalledInApplications(); }
  int appInstallPattern() override { return QXAppSetup::appSetup().appInstallPattern(); }
  void setInstallInfo() override { QXAppSetup::appSetup().setInstallInfo(); }
  // Another live process holds the instance lock (this one runs beside it for an update).
  bool isAppRunningTwice() override { return otherInstanceRuns; }
  bool firstUseAskMeNextTime() override { return QXFirstUseController::askMeNextTime(); }
  void presentFirstUse() override { QXFirstUseController().present(); }

  bool otherInstanceRuns = false;
};

}  // namespace quova
