// Overwrite an existing file or cloud item? Answers 0 Overwrite, 1 Don't Overwrite, 2 Stop; with
// apply-to-all ticked the last answer comes back without a window. Return stops.
#pragma once

#include "core/documents/PromptWindowController.h"

namespace quova {

class QXOverwriteWindowController : public PromptWindowController {
  Q_OBJECT
 public:
  QXOverwriteWindowController();
  QPushButton* overwriteButton() const { return firstButton_; }
  QPushButton* dontOverwriteButton() const { return secondButton_; }
  int showModal() override;
};

}  // namespace quova
