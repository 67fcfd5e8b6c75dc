// The name is drawn in two runs: the part before the grey extension and the extension.
#include "ui/window/QXFileNameTextField.h"

#include <QApplication>
#include <QPainter>

#include "core/window/FileNameStyle.h"

namespace quova {

namespace {
QFont nameFont() {
  QFont f = QApplication::font();
  f.setPointSize(14);
  return f;
}
// The look is judged by the palette's window colour, so it follows a palette change at the next
// paint.
bool isDark(const QPalette& p) { return p.color(QPalette::Window).lightness() < 128; }
}  // namespace

QXFileNameTextField::QXFileNameTextField(QWidget* parent) : QWidget(parent) {
  setObjectName("fileNameTextField");
  setFont(nameFont());
}

void QXFileNameTextField::setText(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  // The width in sizeHint() depends on the text, so the layout has to ask for it again.
  updateGeometry();
  update();
}

QColor QXFileNameTextField::extensionColor() const {
  return isDark(palette()) ? QColor(150, 150, 150) : QColor(Qt::darkGray);
}

QSize QXFileNameTextField::sizeHint() const {
  const QFontMetrics m(font());
  // Two of the four extra pixels are the left inset that paintEvent() uses.
  return QSize(m.horizontalAdvance(text_) + 4, m.height() + 2);
}

void QXFileNameTextField::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  QPainter p(this);
  p.setFont(font());
  // A negative split means no grey part: the whole name is the head and the second run is skipped.
  const int split = grayExtensionStart(text_);
  const QString head = split < 0 ? text_ : text_.left(split);
  const QFontMetrics m(font());
  const QRect r = rect().adjusted(2, 0, 0, 0);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, head);
  if (split < 0) return;
  p.setPen(extensionColor());
  // The second run starts where the head's measured width ends. With a split of 6, "photos.zip" is
  // drawn as "photos" and then ".zip".
  p.drawText(r.adjusted(m.horizontalAdvance(head), 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_.mid(split));
}

}  // namespace quova
