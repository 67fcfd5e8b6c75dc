// The watermark every caller draws: the settings' text with the date (" yyyy/MM/dd") and the time
// (" HH:mm", or " hh:mm a" where the locale's clock has a day period) appended, the chosen colour (else
// the caller's default colour at the settings' transparency), the chosen font (else the system font of
// 25 points). The system font is the desktop's general font; tests set a family of their own so that
// measurements do not depend on the machine.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QString>

#include "core/documents/PictureSteps.h"

namespace quova {

struct ComposedWatermark {
  QString text;
  QColor color;
  QFont font;
};

class WatermarkComposer {
 public:
  static QString dateString(const QDateTime& when);
  static QString timeString(const QDateTime& when);
  // The settings as drawn at `when`; `defaultColor` stands for an unchosen colour (its alpha replaced
  // by the transparency).
  static ComposedWatermark compose(const WatermarkSettings& settings, const QDateTime& when,
                                   QColor defaultColor = QColor(Qt::lightGray));

  // The system font at a size in points.
  static QFont systemFont(double pointSize);
  // The family systemFont uses from now on ("" for the desktop's own).
  static void setSystemFontFamily(const QString& family);
};

}  // namespace quova
