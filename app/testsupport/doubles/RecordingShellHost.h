// The start-up and quit hooks of the tests: every call is kept in order, with settable answers, and the
// launch's steps with the calls made during each.
#pragma once

#include <QStringList>
#include <mutex>

#include "program/controller/ShellHost.h"

namespace quova {

// A hook's call goes through note() into both lists, while launchStep() writes to steps_ only.
// steps_ therefore reads as an outline, with each step followed by its indented calls. The mutex
// guards the two lists but not the answer fields, so set those before the launch begins.
class RecordingShellHost : public ShellHost {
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
    // Step 3 named "x" gives "3 x"; an uninstallOldVersion() after it adds that name below,
    // indented by two spaces.
    steps_ << QString::number(step) + " " + name;
  }
  void uninstallOldVersion() override { note("uninstallOldVersion"); }
  // The comma operator records the call first and then yields the field as the answer.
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
    // Both appends share one lock, so the calls have the same order in both lists.
    std::lock_guard lock(mutex_);
    calls_ << call;
    steps_ << "  " + call;
  }
  mutable std::mutex mutex_;
  QStringList calls_;
  QStringList steps_;
};

}  // namespace quova
