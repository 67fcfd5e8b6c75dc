// The box paints itself; its children are the action's button and labels.
#include "ui/dff/QXHighlightBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>

#include "ui/dff/DffColors.h"

namespace quova {

// Paints a rounded frame whose border and fill change while the pointer is inside, and switches
// the buttons and labels placed directly in it. The two set methods choose the highlight colours
// and hand the state to setContentsEnabled, which stores it and repaints; the enter and leave
// handlers flip the flag that paintEvent reads. Until a set method runs, the highlight colours
// equal the normal ones, so hovering changes nothing.
QXHighlightBox::QXHighlightBox(QWidget* parent) : QFrame(parent) {
  cstBorderColor = normalBorderColor;
  cstFillColor = normalFillColor;
  setAttribute(Qt::WA_Hover);
}

void QXHighlightBox::setContentsEnabled(bool on, const QColor& text) {
  enabled_ = on;
  for (QAbstractButton* b : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)) b->setEnabled(on);
  for (QLabel* l : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
    QPalette p = l->palette();
    // The label itself is not disabled, so the disabled grey is written into its ordinary text
    // colour.
    p.setColor(QPalette::WindowText, on ? text : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    l->setPalette(p);
  }
  update();
}

void QXHighlightBox::setActionEnabled(bool on) {
  cstBorderColor = on ? QColor(4, 106, 180) : normalBorderColor;
  cstFillColor = on ? DffColors::actionFill() : normalFillColor;
  setContentsEnabled(on, DffColors::actionText());
}

void QXHighlightBox::setTitleEnabled(bool on) {
  cstBorderColor = on ? QColor(113, 182, 215) : normalBorderColor;
  cstFillColor = on ? DffColors::named("DFFHighlightTitleColor") : normalFillColor;
  setContentsEnabled(on, QApplication::palette().color(QPalette::WindowText));
}

void QXHighlightBox::enterEvent(QEnterEvent* e) {
  inside_ = true;
  update();
  QFrame::enterEvent(e);
}

void QXHighlightBox::leaveEvent(QEvent* e) {
  inside_ = false;
  update();
  QFrame::leaveEvent(e);
}

void QXHighlightBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(inside_ ? cstBorderColor : normalBorderColor);
  p.setBrush(inside_ ? cstFillColor : normalFillColor);
  // Half a pixel of inset keeps the one-pixel outline within the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

}  // namespace quova
