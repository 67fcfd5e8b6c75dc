// The button draws itself as QToolButton does (one complex control through the style), with the
// drawing palette in its style option.
#include "ui/window/ViewSegmentButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

#include "ui/window/WindowImages.h"

namespace quova {

QPalette ViewSegmentButton::drawingPalette(const QPalette& palette, bool checked) {
  if (!checked || !isDarkPalette(palette)) return palette;
  const QColor button = palette.color(QPalette::Button), text = palette.color(QPalette::ButtonText);
  const auto towards = [](int from, int to) { return from + (to - from) * 3 / 10; };
  QPalette out = palette;
  out.setColor(QPalette::Button, QColor(towards(button.red(), text.red()), towards(button.green(), text.green()),
                                        towards(button.blue(), text.blue())));
  return out;
}

void ViewSegmentButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionToolButton option;
  initStyleOption(&option);
  option.palette = drawingPalette(option.palette, isChecked());
  painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

}  // namespace quova
