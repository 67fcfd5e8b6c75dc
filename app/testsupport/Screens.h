// Saves what a widget shows, in the light and the dark look, as build/screens/NAME-light.png and
// NAME-dark.png, for people to look at (never compared by pixels).
#pragma once

#include <QPalette>
#include <QString>

class QWidget;

namespace qvtest {

void SaveScreens(QWidget* widget, const QString& name);
// The two looks the screens are saved in.
QPalette LightPalette();
QPalette DarkPalette();

}  // namespace qvtest
