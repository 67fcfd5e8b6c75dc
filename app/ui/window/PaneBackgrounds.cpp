// The panes' backgrounds paint themselves opaque: the source list a light blue (the palette's
// alternate base when dark) with an edge line on its right, the expanded pane a black line there.
#include "ui/window/PaneBackgrounds.h"

#include <QPainter>

namespace quova {

QXSourceListView::QXSourceListView(QWidget* parent) : QFrame(parent) {
  setObjectName("sourceListView");
  setFrameShape(QFrame::NoFrame);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QColor QXSourceListView::fillColor() const {
  const QPalette& p = palette();
  return p.color(QPalette::Window).lightness() < 128 ? p.color(QPalette::AlternateBase) : QColor(214, 224, 239);
}

void QXSourceListView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), fillColor());
  p.setPen(edgeColor());
  p.drawLine(width() - 1, 0, width() - 1, height());
}

QXExpandedBlackLineView::QXExpandedBlackLineView(QWidget* parent) : QWidget(parent) {}

void QXExpandedBlackLineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(Qt::black);
  p.drawLine(width() - 1, 0, width() - 1, height());
}

}  // namespace quova
