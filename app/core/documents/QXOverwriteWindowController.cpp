// The overwrite window consults no user default.
#include "core/documents/QXOverwriteWindowController.h"

#include <QPushButton>

namespace quova {

// Sets up the overwrite prompt on PromptWindowController, giving its buttons the codes 0 and 1,
// and skips the window while a ticked apply-to-all lets the last answer stand.
QXOverwriteWindowController::QXOverwriteWindowController()
    : PromptWindowController("OverwriteFileWindow", "Overwrite", 0, "Don't Overwrite", 1) {
  overwriteButton()->setObjectName("overwriteButton");
  dontOverwriteButton()->setObjectName("dontOverwriteButton");
}

int QXOverwriteWindowController::showModal() {
  if (applyAllTicked()) return lastButtonPressed();
  return runModalOnMainThread();
}

}  // namespace quova
