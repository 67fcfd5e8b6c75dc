// An action failed: retry, skip or stop? Answers 0 Skip, 1 Retry, 2 Stop. The window is shown every
// time; apply-to-all is left to the caller, which reads the box.
#pragma once

#include "core/documents/PromptWindowController.h"

namespace quova {

class QXRetryWindowController : public PromptWindowController {
  Q_OBJECT
 public:
  QXRetryWindowController();
  QPushButton* skipButton() const { return firstButton_; }
  QPushButton* retryButton() const { return secondButton_; }
  int showModal() override;
};

}  // namespace quova
