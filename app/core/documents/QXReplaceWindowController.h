// Replace an existing file or archive entry? Answers 0 Replace, 1 Don't Replace, 2 Stop. The user
// default "prefsReplaceItemsUnzipping" can answer without a window (1 always replace, 2 always keep);
// Stop also ticks apply-to-all, so the next question of the same run stops at once.
#pragma once

#include "core/documents/PromptWindowController.h"

namespace quova {

class QXReplaceWindowController : public PromptWindowController {
  Q_OBJECT
 public:
  QXReplaceWindowController();
  void setTitile(const QString& title) override;
  void setCaption(const QString& caption) override;
  void setDetail(const QString& detail) override;
  QPushButton* replaceButton() const { return firstButton_; }
  QPushButton* dontReplaceButton() const { return secondButton_; }
  int showModal() override;

 protected:
  int takeAnswer(int code) override;
};

}  // namespace quova
