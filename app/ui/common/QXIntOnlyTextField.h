// A text field for whole numbers: it keeps the whole-number rule (empty, or one whole number and
// nothing after it; 0 only when zero is valid), and every refused keystroke beeps.
#pragma once

#include <QLineEdit>
#include <functional>

namespace quova {

class OnlyIntegerValueFormatter;

class QXIntOnlyTextField final : public QLineEdit {
  Q_OBJECT
 public:
  explicit QXIntOnlyTextField(QWidget* parent = nullptr);
  bool zeroValid() const { return zeroValid_; }
  // Installs a new formatter with the flag.
  void setZeroValid(bool valid);
  // The beep of a refused keystroke (the desktop's by default).
  void setBeep(std::function<void()> beep);
  const OnlyIntegerValueFormatter* formatter() const { return formatter_; }

 private:
  void installFormatter();
  bool zeroValid_ = false;
  std::function<void()> beep_;
  OnlyIntegerValueFormatter* formatter_ = nullptr;
};

}  // namespace quova
