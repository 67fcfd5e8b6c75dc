// The first line comes from a text layout of the label's width (centred, wrapping at words); the
// second line is the remainder, elided in the middle to the inset width.
#include "platform/IconItemLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace quova {

IconLabelLayout IconItemLabel::layout(const QString& text, const QFont& font, const QRect& bounds,
                                      const IconLabelState& state) {
  IconLabelLayout l;
  const QFontMetricsF metrics(font);
  const double width = metrics.horizontalAdvance(text), height = metrics.height();
  const QRectF inset = QRectF(bounds).adjusted(kInset, 0, -kInset, 0);
  // The break is decided against the full label width, while the second line is elided to the
  // inset one: a label 80 wide breaks a name wider than 80 and elides the rest to 74.
  l.twoLines = width > bounds.width();
  // The box starts 2 below the top and ends where the text does: with a line height of 16 it is 14
  // high for one line and 30 for two. While the name is edited it stays empty, and paint() draws
  // none.
  if (state.selected && !state.editing)
    l.highlight = QRectF(bounds.x(), bounds.y() + 2, bounds.width(), (l.twoLines ? 2 * height : height) - 2);
  l.firstRect = QRectF(inset.x(), inset.y(), inset.width(), height);
  if (!l.twoLines) {
    l.firstLine = text;
    return l;
  }
  QTextLayout words(text, font);
  QTextOption option(Qt::AlignHCenter);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  words.setTextOption(option);
  words.beginLayout();
  QTextLine first = words.createLine();
  // Should the layout give no line, the whole name stays on the first one.
  qsizetype split = text.size();
  if (first.isValid()) {
    first.setLineWidth(bounds.width());
    // At least one character goes on the first line, however narrow the label is, so the split
    // always moves forward.
    split = std::max<qsizetype>(1, first.textLength());
  }
  words.endLayout();
  l.firstLine = text.left(split);
  l.secondLine = metrics.elidedText(text.mid(split), Qt::ElideMiddle, inset.width());
  l.secondRect = l.firstRect.translated(0, height);
  return l;
}

QColor IconItemLabel::textColor(const QPalette& palette, const IconLabelState& state) {
  if (!state.selected) return palette.color(QPalette::Text);
  return state.keyWindow ? palette.color(QPalette::Active, QPalette::HighlightedText) : palette.color(QPalette::Text);
}

QColor IconItemLabel::highlightColor(const QPalette& palette, const IconLabelState& state) {
  // A background window gets its inactive colour at alpha 110 of 255, so the view shows through;
  // textColor() keeps the normal text colour on it.
  if (state.keyWindow) return palette.color(QPalette::Active, QPalette::Highlight);
  QColor pale = palette.color(QPalette::Inactive, QPalette::Highlight);
  pale.setAlpha(110);
  return pale;
}

void IconItemLabel::paint(QPainter* painter, const QString& text, const QFont& font, const QRect& bounds,
                          const QPalette& palette, const IconLabelState& state) {
  const IconLabelLayout l = layout(text, font, bounds, state);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (!l.highlight.isEmpty()) {
    QPainterPath box;
    box.addRoundedRect(l.highlight, 8, 8);
    painter->fillPath(box, highlightColor(palette, state));
  }
  painter->setFont(font);
  painter->setPen(textColor(palette, state));
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
  // A break at a word leaves the space at the end of the first line; untrimmed, it would push the
  // centred text off the middle.
  painter->drawText(l.firstRect, flags, l.firstLine.trimmed());
  if (l.twoLines) painter->drawText(l.secondRect, flags, l.secondLine);
  painter->restore();
}

}  // namespace quova
