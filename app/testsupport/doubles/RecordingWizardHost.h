// The job wizard's host: the recent backups it adds, the runs it starts and leaving full screen, as
// lines; whether the main window is full screen is a field.
#pragma once

#include <QStringList>

#include "core/backup/BackupWizardHost.h"

namespace quova {

class RecordingWizardHost final : public BackupWizardHost {
 public:
  void addRecentBackup(const QString& path) override { calls << "recent " + path; }
  void runBackup(const QString& path, bool showWindow, const QString& source) override {
    calls << QString("run %1 %2 %3").arg(path).arg(showWindow).arg(source);
  }
  bool mainWindowIsFullScreen() const override { return fullScreen; }
  void leaveFullScreen() override {
    calls << "leave full screen";
    fullScreen = false;
  }
  QStringList calls;
  bool fullScreen = false;
};

}  // namespace quova
