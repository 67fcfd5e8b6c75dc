// The cancel button is drawn by hand: a grey disc (darker while pressed, faint when disabled) with a
// white cross and a ring in the highlight colour while it has the focus.
#include "ui/window/QXCancelButton.h"

#include <QPainter>

namespace quova {

QXCancelButton::QXCancelButton(QWidget* parent) : QPushButton(parent) {
  setAccessibleName(tr("Cancel"));
  setToolTip(tr("Cancel"));
  setFlat(true);
  setFixedSize(sizeHint());
  setFocusPolicy(Qt::StrongFocus);
}

void QXCancelButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor disc = isDown() ? QColor(90, 90, 90) : QColor(140, 140, 140);
  if (!isEnabled()) disc.setAlpha(90);
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(Qt::NoPen);
  p.setBrush(disc);
  p.drawEllipse(r);
  if (hasFocus()) {
    p.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
  }
  const qreal k = r.width() * 0.3;
  p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = r.center();
  p.drawLine(c + QPointF(-k, -k), c + QPointF(k, k));
  p.drawLine(c + QPointF(-k, k), c + QPointF(k, -k));
}

}  // namespace quova
