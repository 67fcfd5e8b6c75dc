// The light look's colours are fixed greys; the dark look takes palette roles so text stays readable.
#include "ui/window/QXActionPaneView.h"

#include <QPainter>

#include "ui/window/WindowImages.h"

namespace quova {

QXActionPaneView::QXActionPaneView(QWidget* parent) : QWidget(parent) {}

QColor QXActionPaneView::actionBarColor(const QPalette& palette) {
  return isDarkPalette(palette) ? palette.color(QPalette::Window) : QColor::fromRgbF(0.96f, 0.96f, 0.96f);
}

QColor QXActionPaneView::actionBarTextColor(const QPalette& palette) {
  return isDarkPalette(palette) ? palette.color(QPalette::WindowText) : QColor(0x33, 0x33, 0x33);
}

void QXActionPaneView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setClipRect(rect());
  p.fillRect(rect(), actionBarColor(palette()));
  p.setPen(isDarkPalette(palette()) ? palette().color(QPalette::Mid) : QColor::fromRgbF(0.698f, 0.698f, 0.698f));
  p.drawLine(0, 0, 0, height());
}

}  // namespace quova
