// Grabs the widget once with a light and once with a dark palette; the application's dark look is chosen
// from the palette's Window lightness, so switching the application palette is enough.
#include "testsupport/Screens.h"

#include <QApplication>
#include <QDir>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

namespace qvtest {

QPalette LightPalette() { return QPalette(QColor(236, 236, 236)); }

QPalette DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(45, 45, 48));
  p.setColor(QPalette::WindowText, QColor(230, 230, 230));
  p.setColor(QPalette::Base, QColor(30, 30, 32));
  p.setColor(QPalette::AlternateBase, QColor(50, 50, 54));
  p.setColor(QPalette::Text, QColor(230, 230, 230));
  p.setColor(QPalette::Button, QColor(60, 60, 64));
  p.setColor(QPalette::ButtonText, QColor(230, 230, 230));
  p.setColor(QPalette::Highlight, QColor(42, 130, 218));
  p.setColor(QPalette::HighlightedText, Qt::white);
  // The bevel shades of a dark look: left at their light defaults, disabled menu text is drawn etched
  // over a white shadow and reads brighter than enabled text.
  p.setColor(QPalette::Light, QColor(78, 78, 82));
  p.setColor(QPalette::Midlight, QColor(66, 66, 70));
  p.setColor(QPalette::Mid, QColor(40, 40, 43));
  p.setColor(QPalette::Dark, QColor(28, 28, 30));
  p.setColor(QPalette::Shadow, QColor(12, 12, 12));
  // As a desktop's dark look has them: greyed text for disabled controls, a placeholder that reads.
  p.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(120, 120, 124));
  return p;
}

void SaveScreens(QWidget* widget, const QString& name) {
  const QString dir = QString::fromUtf8(QV_BINARY_DIR) + "/../screens";
  QDir().mkpath(dir);
  const QPalette before = QApplication::palette();
  const struct { const char* look; QPalette palette; } looks[] = {{"light", LightPalette()},
                                                                  {"dark", DarkPalette()}};
  for (const auto& l : looks) {
    QApplication::setPalette(l.palette);
    widget->setPalette(l.palette);
    QApplication::processEvents();
    widget->grab().save(QDir::cleanPath(dir + "/" + name + "-" + l.look + ".png"));
  }
  QApplication::setPalette(before);
  widget->setPalette(before);
}

}  // namespace qvtest
