// Every keystroke is checked by the whole-number rules; a refused one beeps (the beep can be
// swapped out by tests) and leaves the text as it was.
#include "ui/common/OnlyIntegerValueFormatter.h"

#include <QApplication>

#include "core/viewrules/IntegerOnlyInput.h"

namespace quova {

OnlyIntegerValueFormatter::OnlyIntegerValueFormatter(QObject* parent)
    : QValidator(parent), beep_([] { QApplication::beep(); }) {}

QValidator::State OnlyIntegerValueFormatter::validate(QString& input, int&) const {
  if (integerOnlyPartialStringIsValid(input, zeroValid_)) return Acceptable;
  if (beep_) beep_();
  return Invalid;
}

}  // namespace quova
