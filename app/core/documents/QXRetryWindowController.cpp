// The retry window: Skip on the left, Retry beside Stop.
#include "core/documents/QXRetryWindowController.h"

#include <QPushButton>

namespace quova {

QXRetryWindowController::QXRetryWindowController() : PromptWindowController("RetryWindow", "Skip", 0, "Retry", 1) {
  skipButton()->setObjectName("skipButton");
  retryButton()->setObjectName("retryButton");
}

int QXRetryWindowController::showModal() { return runModalOnMainThread(); }

}  // namespace quova
