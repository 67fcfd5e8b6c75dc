// The panes are children laid out by hand: a resize first shares the change between them in proportion
// (as panes adjust themselves), then the split-view rules hold the two minimums.
#include "ui/window/QXSplitView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include "core/window/SplitViewRules.h"

namespace quova {

using namespace splitview;

QXSplitView::QXSplitView(QWidget* parent) : QWidget(parent) {
  setObjectName("splitView");
  // The strip is a widget of its own so that it can carry the cursor and take the mouse above the
  // panes; its events come to eventFilter().
  grip_ = new QWidget(this);
  grip_->setObjectName("splitViewDivider");
  grip_->setCursor(Qt::SplitVCursor);
  grip_->installEventFilter(this);
}

void QXSplitView::setPanes(QWidget* top, QWidget* bottom) {
  top_ = top;
  bottom_ = bottom;
  // The view becomes the parent and owner of the panes. setParent() hides a widget, so a pane
  // given while the view is already showing stays out of sight until it is shown.
  for (QWidget* w : {top, bottom})
    if (w) w->setParent(this);
  setDividerPosition(divider_);
}

QRectF QXSplitView::dividerGrabRect() const {
  return effectiveDividerRect(QRectF(0, divider_, width(), kDividerThickness), isHidden());
}

void QXSplitView::setDividerPosition(qreal y) {
  divider_ = constrainDivider(y, height());
  place(QRectF(0, 0, width(), divider_),
        QRectF(0, divider_ + kDividerThickness, width(), height() - divider_ - kDividerThickness));
}

void QXSplitView::place(const QRectF& top, const QRectF& bottom) {
  // Set before the strip is placed, since dividerGrabRect() reads it. It keeps the fraction that
  // toRect() rounds away in the panes.
  divider_ = top.height();
  if (top_) top_->setGeometry(top.toRect());
  if (bottom_) bottom_->setGeometry(bottom.toRect());
  grip_->setGeometry(dividerGrabRect().toRect());
  // A pane parented after the strip would otherwise lie above it and take its mouse events.
  grip_->raise();
}

void QXSplitView::resizeEvent(QResizeEvent* event) {
  // The first resize has no old height (-1), so the current one stands in and the sharing leaves
  // the divider where it was.
  const qreal oldHeight = event->oldSize().height() > 0 ? event->oldSize().height() : height();
  const qreal avail = height() - kDividerThickness;
  const qreal oldAvail = std::max<qreal>(1, oldHeight - kDividerThickness);
  // With the divider at 200, panes that shared 400 and now share 600 put it at 300.
  const qreal top = divider_ * avail / oldAvail;
  Frames adjusted{QRectF(0, 0, width(), top), QRectF(0, top + kDividerThickness, width(), avail - top)};
  const Frames f = resizeSubviews(adjusted, QRectF(0, 0, width(), height()), oldHeight);
  place(f.top, f.bottom);
}

void QXSplitView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  setDividerPosition(divider_);  // the grab strip had no rect while the view was hidden
}

bool QXSplitView::eventFilter(QObject* watched, QEvent* event) {
  if (watched != grip_) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      dragging_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
      return true;
    case QEvent::MouseMove:
      // The strip moves along with the divider, so the pointer's y is taken in the view's
      // coordinates, not the strip's.
      if (dragging_) setDividerPosition(grip_->mapToParent(static_cast<QMouseEvent*>(event)->position()).y());
      return true;
    case QEvent::MouseButtonRelease:
      dragging_ = false;
      return true;
    default: return false;
  }
}

}  // namespace quova
