// The zip bar's Burn button: its picture, whole, with the title in white over it (the pressed picture
// and the alternate title while it is on); no bezel. It is as high as its picture.
#pragma once

#include <QPushButton>

namespace quova {

class QXBurnButton : public QPushButton {
  Q_OBJECT
 public:
  explicit QXBurnButton(const QString& title, QWidget* parent = nullptr);
  QString alternateTitle;
  QString imageName() const { return isChecked() ? QStringLiteral("burn-button-on") : QStringLiteral("burn-button"); }
  QString shownTitle() const { return isChecked() && !alternateTitle.isEmpty() ? alternateTitle : text(); }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quova
