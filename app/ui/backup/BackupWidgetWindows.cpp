// The runner's windows over the widget classes.
#include "ui/backup/BackupWidgetWindows.h"

#include "platform/Prompter.h"
#include "ui/backup/QXBackupPasswordWindowController.h"
#include "ui/backup/QXJobProgressController.h"

namespace quova {

std::shared_ptr<JobProgressWindow> BackupWidgetWindows::makeProgressWindow() {
  return std::make_shared<JobProgressAdapter>();
}

std::optional<JobPasswordAnswer> BackupWidgetWindows::askPassword() {
  // The runner's sheet: no delegate, the answer is read from the sheet after its modal run.
  QXBackupPasswordWindowController sheet("Encrypt");
  if (Prompter::shared().runDialog(&sheet) != 1 || !sheet.passwordsMatch()) return std::nullopt;
  return JobPasswordAnswer{sheet.password(), sheet.selectMethod()};
}

}  // namespace quova
