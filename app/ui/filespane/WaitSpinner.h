// The files pane's wait indicator: a spinning arc drawn over the views while it is shown.
#pragma once

#include <QWidget>

class QTimer;

namespace quova {

class WaitSpinner : public QWidget {
  Q_OBJECT
 public:
  explicit WaitSpinner(QWidget* parent = nullptr);
  void setSpinning(bool spinning);
  bool isSpinning() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QTimer* timer_;
  int angle_ = 0;
};

}  // namespace quova
