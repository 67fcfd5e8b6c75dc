// A split view of two stacked panes whose divider is never drawn: the pointer grabs it in the 14 points
// above where it lies (a vertical-split cursor there), and it stays at least 183 from the top and 110
// from the bottom, also when the view is resized.
#pragma once

#include <QWidget>

namespace quova {

class QXSplitView final : public QWidget {
  Q_OBJECT
 public:
  explicit QXSplitView(QWidget* parent = nullptr);
  void setPanes(QWidget* top, QWidget* bottom);
  QWidget* topPane() const { return top_; }
  QWidget* bottomPane() const { return bottom_; }
  // The divider's y (the top pane's height).
  qreal dividerPosition() const { return divider_; }
  void setDividerPosition(qreal y);
  QRectF dividerGrabRect() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place(const QRectF& top, const QRectF& bottom);
  QWidget* top_ = nullptr;
  QWidget* bottom_ = nullptr;
  QWidget* grip_;  // an invisible strip over the grab rect, above the panes
  qreal divider_ = 183;
  bool dragging_ = false;
};

}  // namespace quova
