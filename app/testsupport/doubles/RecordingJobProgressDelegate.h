// A job progress window's delegate that counts the Cancel clicks.
#pragma once

#include "core/backup/JobProgressWindow.h"

namespace quova {

class RecordingJobProgressDelegate : public JobProgressDelegate {
 public:
  void jobProgressControllerCancelClicked() override { ++cancelled; }
  int cancelled = 0;
};

}  // namespace quova
