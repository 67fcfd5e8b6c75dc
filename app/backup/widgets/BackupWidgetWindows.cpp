// The runner's windows over the widget classes.
#include "backup/widgets/BackupWidgetWindows.h"

#include "backup/widgets/QXBackupPasswordWindowController.h"
#include "backup/widgets/QXJobProgressController.h"
#include "platform/Prompter.h"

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
