// A validator that keeps a field to whole numbers: each partial string the user types stands when it is
// empty or one whole number (not 0 unless zero is valid); anything else is refused with a beep and
// nothing is proposed in its place.
#pragma once

#include <QValidator>
#include <functional>

namespace quova {

class OnlyIntegerValueFormatter final : public QValidator {
  Q_OBJECT
 public:
  explicit OnlyIntegerValueFormatter(QObject* parent = nullptr);
  void setZeroValid(bool valid) { zeroValid_ = valid; }
  bool zeroValid() const { return zeroValid_; }
  void setBeep(std::function<void()> beep) { beep_ = std::move(beep); }
  State validate(QString& input, int& pos) const override;

 private:
  bool zeroValid_ = false;
  std::function<void()> beep_;
};

}  // namespace quova
