// The duplicate finder's named colours, light or dark by the application's rule (the palette's Window
// colour lighter or darker than 128): the rows of the results lists, the title highlight and the
// action colours.
#pragma once

#include <QColor>
#include <QString>

namespace quova::DffColors {

bool isDark();
// "DFFResultColorLight", "DFFResultColorDark", "DFFHighlightTitleColor".
QColor named(const QString& name);
QColor actionText();
QColor actionFill();

}  // namespace quova::DffColors
