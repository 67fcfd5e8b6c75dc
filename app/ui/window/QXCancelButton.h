// The zip bar's cancel button, drawn by the application: a round grey button with a white cross that
// darkens while pressed and fades when disabled; its accessible name stays "Cancel".
#pragma once

#include <QPushButton>

namespace quova {

class QXCancelButton final : public QPushButton {
  Q_OBJECT
 public:
  explicit QXCancelButton(QWidget* parent = nullptr);
  QSize sizeHint() const override { return QSize(18, 18); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quova
