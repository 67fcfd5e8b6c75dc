// The retry window: Skip on the left, Retry beside Stop.
#include "documents/QXRetryWindowController.h"

#include <QPushButton>

namespace quova {

QXRetryWindowController::QXRetryWindowController() : QXPromptWindowController("RetryWindow", "Skip", 0, "Retry", 1) {
  skipButton()->setObjectName("skipButton");
  retryButton()->setObjectName("retryButton");
}

int QXRetryWindowController::showModal() { return runModalOnMainThread(); }

}  // namespace quova
