// Column positions are read from the viewport's direct children, the columns QColumnView lays out.
#include "platform/ColumnSettle.h"

#include <QColumnView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace quova {

ColumnSettle::ColumnSettle(QColumnView* view) : QObject(view), view_(view) {
  auto* noPreview = new QWidget;
  view->setPreviewWidget(noPreview);
  if (QWidget* column = noPreview->parentWidget() ? noPreview->parentWidget()->parentWidget() : nullptr) {
    column->setMinimumWidth(0);
    column->setMaximumWidth(0);
  }
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(150);
  connect(timer_, &QTimer::timeout, this, &ColumnSettle::settle);
  connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, timer_, qOverload<>(&QTimer::start));
  connect(view->horizontalScrollBar(), &QScrollBar::sliderReleased, timer_, qOverload<>(&QTimer::start));
}

void ColumnSettle::scrolledTo(QAbstractItemView* column) {
  if (column) scrolledTo_ = column;
  timer_->start();
}

void ColumnSettle::settle() {
  QScrollBar* bar = view_->horizontalScrollBar();
  if (bar->isSliderDown() || view_->isRightToLeft()) return;
  const int value = bar->value();
  // The left edges of the columns shown, in content coordinates (a column's x is its edge less the
  // scroll value).
  QList<int> edges;
  for (QAbstractItemView* column : view_->viewport()->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
    if (!column->isHidden() && column->width() > 0) edges << column->x() + value;
  std::sort(edges.begin(), edges.end());
  int target = value;
  if (!edges.isEmpty() && !edges.contains(value)) {
    // Moving right: the next edge, which shows the columns on the right whole; moving left, or with
    // no edge to the right, the edge before.
    const auto above = std::upper_bound(edges.begin(), edges.end(), value);
    if (value > settled_ && above != edges.end())
      target = *above;
    else
      target = above == edges.begin() ? 0 : *(above - 1);
  }
  if (scrolledTo_ && !scrolledTo_->isHidden()) target = std::min(target, scrolledTo_->x() + value);
  scrolledTo_.clear();
  settled_ = target;
  if (target == value) return;
  // Past the last column's edge the columns end inside the viewport; the range grows to reach it.
  if (target > bar->maximum()) bar->setMaximum(target);
  bar->setValue(target);
}

}  // namespace quova
