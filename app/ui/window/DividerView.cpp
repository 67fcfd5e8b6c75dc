// Drawn as a hairline; its hit area is wider than the line.
#include "ui/window/DividerView.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/window/WindowImages.h"

namespace quova {

// Reports presses and left-button drags through two optional callbacks and moves nothing itself;
// window coordinates keep a drag's x steady while the divider shifts under the pointer.
DividerView::DividerView(QWidget* parent) : QWidget(parent) {
  setObjectName("dividerView");
  setCursor(Qt::SplitHCursor);
  setFixedWidth(7);
  setAccessibleName(tr("Divider"));
}

void DividerView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && pressed) pressed();
}

void DividerView::mouseMoveEvent(QMouseEvent* event) {
  // A move event names no changed button, so the buttons still held are tested.
  if ((event->buttons() & Qt::LeftButton) && dragged && window())
    dragged(mapTo(window(), event->position().toPoint()).x());
}

void DividerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(paneBorderColor(palette()));
  p.drawLine(width() / 2, 0, width() / 2, height());
}

}  // namespace quova
