/*
 * Draws a checkable button as one picture with its title centred on top. Each repaint asks
 * imageName and shownTitle again, so picture and title follow the checked state together.
 */
#include "ui/window/QXBurnButton.h"

#include <QPainter>

#include "ui/window/WindowImages.h"

namespace quova {

QXBurnButton::QXBurnButton(const QString& title, QWidget* parent) : QPushButton(title, parent) {
  setObjectName("burnButton");
  setFlat(true);
  setFixedHeight(windowImageSize("burn-button").height());
}

QSize QXBurnButton::sizeHint() const { return windowImageSize("burn-button"); }

// The base paintEvent is not called, so the style draws no frame, icon or focus mark.
void QXBurnButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(rect(), windowImage(imageName(), size(), devicePixelRatioF()));
  QFont f = font();
  f.setPixelSize(14);
  p.setFont(f);
  p.setPen(isEnabled() ? Qt::white : QColor(255, 255, 255, 140));
  p.drawText(rect(), Qt::AlignCenter, shownTitle());
}

}  // namespace quova
