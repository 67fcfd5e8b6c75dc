// The job runner's windows: a progress window per run and the password sheet, run through the
// prompter (so tests answer it from their script).
#pragma once

#include "core/backup/JobProgressWindow.h"

namespace quova {

class BackupWidgetWindows final : public BackupWindows {
 public:
  std::shared_ptr<JobProgressWindow> makeProgressWindow() override;
  std::optional<JobPasswordAnswer> askPassword() override;
};

}  // namespace quova
