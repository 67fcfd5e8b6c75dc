// Both go through the prompter, so that tests answer them.
#include "ui/deletion/DeletionPrompts.h"

#include <QCoreApplication>
#include <QTimer>

#include "core/deletion/DeletionExpiry.h"
#include "platform/Prompter.h"

namespace quova {

// Builds the schedule windows' alerts from the DeletionExpiry texts; a removal counts as confirmed
// only when the first button, the yes one, is the answer.
bool DeletionPrompts::confirmRemoval() {
  AlertRequest alert;
  alert.message = "Quova";
  alert.informativeText = DeletionExpiry::removeQuestionText();
  alert.buttons = {DeletionExpiry::removeYes(), DeletionExpiry::removeNo()};
  return Prompter::shared().runAlert(alert) == kAlertFirstButton;
}

void DeletionPrompts::postEmptyDaysAlert() {
  // The zero delay lets the calling click handler finish first; the alert then opens from the
  // event loop.
  QTimer::singleShot(0, QCoreApplication::instance(), [] {
    AlertRequest alert;
    alert.message = "Quova";
    alert.informativeText = DeletionExpiry::emptyDaysText();
    Prompter::shared().runAlert(alert);
  });
}

}  // namespace quova
