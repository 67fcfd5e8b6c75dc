// The text, colour and font of a watermark, shared by the add, the backup runs and the picture tools.
#include "core/documents/WatermarkComposer.h"

#include <QFontDatabase>
#include <QLocale>
#include <mutex>

namespace quova {

namespace {
// Guards the family name below. Reader and writer both take this lock, so a change on one thread
// cannot tear a read on another.
std::mutex& familyMutex() {
  static std::mutex m;
  return m;
}
QString& familyOverride() {
  static QString family;
  return family;
}
}  // namespace

QString WatermarkComposer::dateString(const QDateTime& when) { return when.date().toString("yyyy/MM/dd"); }

QString WatermarkComposer::timeString(const QDateTime& when) {
  // The locale's short time pattern decides: an "a" of either case in it means a clock with a day
  // period. 15:05 then reads 03:05 with its day period, and otherwise 15:05.
  const bool dayPeriod = QLocale().timeFormat(QLocale::ShortFormat).contains('a', Qt::CaseInsensitive);
  return when.time().toString(dayPeriod ? "hh:mm a" : "HH:mm");
}

ComposedWatermark WatermarkComposer::compose(const WatermarkSettings& settings, const QDateTime& when,
                                             QColor defaultColor) {
  ComposedWatermark out;
  out.text = settings.watermarkString;
  if (settings.useDateStamp) out.text += " " + dateString(when);
  if (settings.useTimeStamp) out.text += " " + timeString(when);
  // A chosen colour keeps its own alpha. The transparency setting acts on the default colour
  // alone, where 0.3 gives an alpha of 30 percent.
  if (settings.fontColor) {
    out.color = *settings.fontColor;
  } else {
    out.color = defaultColor;
    out.color.setAlphaF(float(settings.transparency));
  }
  out.font = settings.choosedFont ? *settings.choosedFont : systemFont(25);
  return out;
}

QFont WatermarkComposer::systemFont(double pointSize) {
  QString family;
  {
    // The lock covers just the copy of the name; the font is built from that copy after it is
    // released.
    std::lock_guard lock(familyMutex());
    family = familyOverride();
  }
  QFont font = family.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont) : QFont(family);
  font.setPointSizeF(pointSize);
  return font;
}

void WatermarkComposer::setSystemFontFamily(const QString& family) {
  std::lock_guard lock(familyMutex());
  familyOverride() = family;
}

}  // namespace quova
