// The formatter is made anew whenever the flag or the beep changes, so the field never keeps one
// made with an old flag.
#include "ui/common/QXIntOnlyTextField.h"

#include "platform/Beep.h"
#include "ui/common/OnlyIntegerValueFormatter.h"

namespace quova {

QXIntOnlyTextField::QXIntOnlyTextField(QWidget* parent) : QLineEdit(parent), beep_([] { Beep::beep(); }) {
  installFormatter();
}

void QXIntOnlyTextField::setZeroValid(bool valid) {
  zeroValid_ = valid;
  installFormatter();
}

void QXIntOnlyTextField::setBeep(std::function<void()> beep) {
  beep_ = std::move(beep);
  installFormatter();
}

void QXIntOnlyTextField::installFormatter() {
  auto* fresh = new OnlyIntegerValueFormatter(this);
  fresh->setZeroValid(zeroValid_);
  fresh->setBeep(beep_);
  setValidator(fresh);
  delete formatter_;
  formatter_ = fresh;
}

}  // namespace quova
