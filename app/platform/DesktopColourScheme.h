// The desktop's colour scheme as its own settings tell it, for a Quova that runs without a platform
// theme to follow them (Qt's GTK and portal themes read them themselves): the GTK_THEME variable
// ("Adwaita:dark"), GTK's settings.ini ("gtk-application-prefer-dark-theme", a theme named "...-dark")
// and KDE's kdeglobals (its Window, View, Button and Selection colours). On a KDE desktop kdeglobals
// comes first, elsewhere the GTK settings do. Files are read bounded and parsed as plain key=value
// lines; what cannot be read or makes no sense is as if absent. QtCore only.
#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>

namespace quova {

struct DesktopColourScheme {
  enum class Scheme { Unknown, Light, Dark };
  Scheme scheme = Scheme::Unknown;
  QString source;  // what told it: "GTK_THEME", "gtk-3.0/settings.ini", "gtk-4.0/settings.ini", "kdeglobals"
  // kdeglobals' colours when it told: "Window/BackgroundNormal" and so on, each "#rrggbb".
  QHash<QString, QString> colours;

  // Reads the scheme of the desktop the environment names, from the settings under configHome
  // (XDG_CONFIG_HOME, or ~/.config).
  static DesktopColourScheme read(const QProcessEnvironment& environment, const QString& configHome);
  // The same from this process's environment.
  static DesktopColourScheme current();
};

}  // namespace quova
