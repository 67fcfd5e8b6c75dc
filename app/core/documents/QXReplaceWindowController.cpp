// The replace window: its texts apply at once on the main thread, and later from other threads.
#include "core/documents/QXReplaceWindowController.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "platform/UserDefaults.h"

namespace quova {

QXReplaceWindowController::QXReplaceWindowController()
    : PromptWindowController("ReplaceFileWindow", "Replace", 0, "Don't Replace", 1) {
  replaceButton()->setObjectName("replaceButton");
  dontReplaceButton()->setObjectName("dontReplaceButton");
}

void QXReplaceWindowController::setTitile(const QString& title) {
  applyNowOrLater([this, title] { setWindowTitle(title); });
}
void QXReplaceWindowController::setCaption(const QString& caption) {
  applyNowOrLater([this, caption] { captionText()->setText(caption); });
}
void QXReplaceWindowController::setDetail(const QString& detail) {
  applyNowOrLater([this, detail] { detailText()->setText(detail); });
}

int QXReplaceWindowController::takeAnswer(int code) {
  const int answer = PromptWindowController::takeAnswer(code);
  if (answer == 2) applyAllButton()->setChecked(true);
  return answer;
}

int QXReplaceWindowController::showModal() {
  const qint64 choice = UserDefaults::standard().integerForKey("prefsReplaceItemsUnzipping");
  if (choice == 2) return 1;
  if (choice != 0) return 0;
  if (applyAllTicked()) return lastButtonPressed();
  return runModalOnMainThread();
}

}  // namespace quova
