// The program's answers to start-up's installation questions, from the installation itself.
#pragma once

#include "core/install/QXAppSetup.h"
#include "program/controller/ShellHost.h"
#include "ui/install/QXFirstUseController.h"

namespace quova {

class ProgramShellHost : public ShellHost {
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
