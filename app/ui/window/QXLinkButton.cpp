// Drawn by hand: the title with an underline, the colour following the button's down state.
#include "ui/window/QXLinkButton.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

namespace quova {

QXLinkButton::QXLinkButton(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  setText(title);
  setCursor(Qt::PointingHandCursor);
  // Setting the font on the widget lets sizeHint() and paintEvent() measure and draw with the same
  // one.
  setFont(linkFont());
}

QColor QXLinkButton::normalColor() { return QColor::fromRgbF(0.106f, 0.463f, 0.753f); }
QColor QXLinkButton::pressedColor() { return QColor(128, 0, 128); }

QFont QXLinkButton::linkFont() {
  QFont font;
  // The family is looked up first, as Qt would otherwise silently substitute a font of its own
  // choice.
  if (QFontDatabase::families().contains("Helvetica Neue")) font.setFamily("Helvetica Neue");
  else font.setStyleHint(QFont::SansSerif);
  font.setPointSize(14);
  font.setUnderline(true);
  return font;
}

QSize QXLinkButton::sizeHint() const {
  const QFontMetrics m(font());
  // A small margin is added around the measured title.
  return {m.horizontalAdvance(text()) + 4, m.height() + 2};
}

void QXLinkButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  // The colour is read at each paint; QAbstractButton repaints itself when its down state changes,
  // so nothing has to be stored here.
  p.setPen(titleColor());
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

}  // namespace quova
