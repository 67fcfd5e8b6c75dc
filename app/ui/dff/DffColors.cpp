// The light values are the look's own; the dark ones follow the palette's roles.
#include "ui/dff/DffColors.h"

#include <QApplication>
#include <QPalette>

namespace quova::DffColors {

// Every call reads the current application palette and stores nothing, so colours follow a palette
// change as soon as they are asked for again.
bool isDark() { return QApplication::palette().color(QPalette::Window).lightness() < 128; }

QColor named(const QString& name) {
  const QPalette p = QApplication::palette();
  const bool dark = isDark();
  if (name == "DFFResultColorLight") return dark ? p.color(QPalette::Base) : QColor(0xff, 0xff, 0xff);
  if (name == "DFFResultColorDark") return dark ? p.color(QPalette::AlternateBase) : QColor(0xf0, 0xf5, 0xfa);
  if (name == "DFFHighlightTitleColor") return dark ? p.color(QPalette::Highlight).darker(160) : QColor(0xe6, 0xf3, 0xfa);
  // An unknown name, such as a misspelt one, ends here without an error and gives the palette's
  // base colour in both looks.
  return p.color(QPalette::Base);
}

QColor actionText() { return isDark() ? QColor(0x6c, 0xb4, 0xe8) : QColor(4, 106, 180); }
QColor actionFill() { return isDark() ? QApplication::palette().color(QPalette::Highlight).darker(180) : QColor(224, 241, 250); }

}  // namespace quova::DffColors
