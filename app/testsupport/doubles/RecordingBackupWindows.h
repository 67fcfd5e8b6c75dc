// The job's windows: the progress window a test hands in (none: the run shows none) and a password
// sheet answered from a field, counting how often it was asked.
#pragma once

#include <memory>
#include <optional>

#include "core/backup/JobProgressWindow.h"
#include "testsupport/doubles/RecordingJobProgressWindow.h"

namespace quova {

class RecordingBackupWindows : public BackupWindows {
 public:
  std::shared_ptr<JobProgressWindow> makeProgressWindow() override { return progress; }
  std::shared_ptr<RecordingJobProgressWindow> progress;  // none: the run shows no window
  std::optional<JobPasswordAnswer> askPassword() override {
    ++asked;
    return answer;
  }
  std::optional<JobPasswordAnswer> answer;
  int asked = 0;
};

}  // namespace quova
