// The divider between the files pane and the archive pane: a thin handle with the split cursor that
// takes the reference position when pressed and passes each drag's x (in window coordinates) on.
#pragma once

#include <QWidget>
#include <functional>

namespace quova {

class DividerView final : public QWidget {
  Q_OBJECT
 public:
  explicit DividerView(QWidget* parent = nullptr);
  std::function<void()> pressed;
  std::function<void(double x)> dragged;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent*) override;
};

}  // namespace quova
