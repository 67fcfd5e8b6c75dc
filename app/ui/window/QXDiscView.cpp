/*
 * Paints a fixed 44 by 44 disc picture with a translucent ring over it. The two size setters store
 * their value and pass a new percentage to setPercentage(), which schedules the repaint.
 * paintEvent() then takes the shape from ringPath() and the colour from fillColor(). The stored
 * percentage is not clamped: the colour needs values above 100, while the angle stops at a full
 * turn.
 */
#include "ui/window/QXDiscView.h"

#include <QPainter>

#include "ui/window/WindowImages.h"

namespace quova {

QXDiscView::QXDiscView(QWidget* parent) : QWidget(parent) {
  setObjectName("discView");
  disc_ = windowImage("empty-disc", QSize(44, 44), devicePixelRatioF());
  setFixedSize(44, 44);
}

void QXDiscView::setPercentage(qint64 percentage) {
  percentage_ = percentage;
  update();
}

void QXDiscView::setDiscSize(qint64 bytes) {
  discSize_ = bytes;
  setPercentage(percentageFor(usedDiscSize_, discSize_));
}

void QXDiscView::setUsedDiscSize(qint64 bytes) {
  usedDiscSize_ = bytes;
  setPercentage(percentageFor(usedDiscSize_, discSize_));
}

qint64 QXDiscView::percentageFor(qint64 used, qint64 size) { return size > 0 ? used * 100 / size : 0; }

int QXDiscView::endAngle(qint64 percentage) {
  const qint64 p = std::clamp<qint64>(percentage, 0, 100);
  // Each percent is 3.6 degrees clockwise: 0 gives 90, 25 gives 0, 50 gives -90 and 100 gives
  // -270. The cast drops fractions, so 1 gives 86.
  return int(float(p) * -3.6f + 90.0f);
}

QColor QXDiscView::fillColor(qint64 percentage) {
  return percentage > 100 ? QColor(200, 10, 1, 128) : QColor(1, 123, 200, 128);
}

QPainterPath QXDiscView::ringPath(const QSizeF& view, qreal imageHeight, qint64 percentage) {
  QPainterPath path;
  const int end = endAngle(percentage);
  if (end == 90) return path;
  const QPointF c(view.width() / 2, view.height() / 2);
  const qreal outer = imageHeight / 2 - 1, inner = imageHeight / 8 + 3;
  const QRectF o(c.x() - outer, c.y() - outer, 2 * outer, 2 * outer), i(c.x() - inner, c.y() - inner, 2 * inner, 2 * inner);
  // Out along the outer arc clockwise (Qt counts a negative sweep that way), then back along the
  // inner one; arcTo() adds the joining line. A height of 44 gives radii of 21 and 8.5.
  path.arcMoveTo(o, 90);
  path.arcTo(o, 90, end - 90);
  path.arcTo(i, end, 90 - end);
  path.closeSubpath();
  return path;
}

void QXDiscView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.drawPixmap(rect(), disc_);
  p.fillPath(ringPath(size(), height(), percentage_), fillColor(percentage_));
}

}  // namespace quova
