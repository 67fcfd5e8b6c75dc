// The settings files are small INI texts; a section header is "[Name]", a setting "key=value", lines
// beginning with "#" or ";" are comments. kdeglobals writes a colour as "r,g,b".
#include "platform/DesktopColourScheme.h"

#include <QDir>
#include <algorithm>

#include "platform/RegularFileReader.h"

namespace quova {
namespace {

constexpr qint64 kMaximumSettingsBytes = 1 << 20;

// section -> key -> value
using IniSections = QHash<QString, QHash<QString, QString>>;

IniSections readIni(const QString& path) {
  IniSections sections;
  const RegularFileRead file = readRegularFile(path, kMaximumSettingsBytes);
  if (!file.ok()) return sections;
  QString section;
  for (const QString& raw : QString::fromUtf8(file.bytes).split('\n')) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith('#') || line.startsWith(';')) continue;
    if (line.startsWith('[') && line.endsWith(']')) {
      section = line.mid(1, line.size() - 2).trimmed();
      continue;
    }
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0) continue;
    // The last of a repeated key wins here, and a section that is opened again adds to its earlier
    // keys.
    sections[section][line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
  }
  return sections;
}

bool namesDark(const QString& themeName) {
  const QString n = themeName.toLower();
  // Only an ending after a separator counts: "Example-Dark" is dark, while "Example-Darker" and
  // "Exampledark" are not.
  return n.endsWith(":dark") || n.endsWith("-dark") || n.endsWith("_dark") || n.endsWith(" dark");
}

bool isTrue(const QString& value) {
  const QString v = value.toLower();
  return v == "1" || v == "true" || v == "yes";
}

// "r,g,b" (0 to 255 each) as "#rrggbb"; "" when it is no colour.
QString kdeColour(const QString& value) {
  const QStringList parts = value.split(',');
  // A fourth part is accepted but not used: "61,174,233,128" gives "#3daee9".
  if (parts.size() != 3 && parts.size() != 4) return {};
  QString out = "#";
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const int c = parts[i].trimmed().toInt(&ok);
    if (!ok || c < 0 || c > 255) return {};
    // Padding to two digits keeps each channel in its place: 5 becomes "05".
    out += QString("%1").arg(c, 2, 16, QChar('0'));
  }
  return out;
}

// The middle between the strongest and the weakest channel, 0 to 255: "#31363b" has 49, 54 and 59,
// which gives (59 + 49) / 2 = 54. The -1 for unreadable text would pass as dark in a plain
// comparison, so fromKde checks for a missing colour first.
int lightness(const QString& hex) {
  bool ok = false;
  const uint rgb = hex.mid(1).toUInt(&ok, 16);
  if (!ok) return -1;
  const int r = int(rgb >> 16 & 0xff), g = int(rgb >> 8 & 0xff), b = int(rgb & 0xff);
  return (std::max({r, g, b}) + std::min({r, g, b})) / 2;  // as QColor::lightness
}

DesktopColourScheme fromGtk(const QString& configHome) {
  // The folders are not merged: gtk-3.0 is read only when gtk-4.0 has no settings or none that
  // tells the scheme.
  for (const char* folder : {"gtk-4.0", "gtk-3.0"}) {
    const QString name = QString(folder) + "/settings.ini";
    const IniSections ini = readIni(configHome + "/" + name);
    const QHash<QString, QString> settings = ini.value("Settings");
    if (settings.isEmpty()) continue;
    DesktopColourScheme s;
    s.source = name;
    if (settings.contains("gtk-application-prefer-dark-theme"))
      s.scheme = isTrue(settings.value("gtk-application-prefer-dark-theme")) ? DesktopColourScheme::Scheme::Dark
                                                                              : DesktopColourScheme::Scheme::Light;
    // A dark theme name overrides even a preference that is set to 0. Any other name decides for
    // light only when the preference is absent, so prefer-dark 1 with the theme "Example" stays
    // dark.
    if (namesDark(settings.value("gtk-theme-name"))) s.scheme = DesktopColourScheme::Scheme::Dark;
    else if (s.scheme == DesktopColourScheme::Scheme::Unknown && settings.contains("gtk-theme-name"))
      s.scheme = DesktopColourScheme::Scheme::Light;
    if (s.scheme != DesktopColourScheme::Scheme::Unknown) return s;
  }
  return {};
}

DesktopColourScheme fromKde(const QString& configHome) {
  const IniSections ini = readIni(configHome + "/kdeglobals");
  DesktopColourScheme s;
  for (const char* group : {"Window", "View", "Button", "Selection"})
    for (const char* key : {"BackgroundNormal", "BackgroundAlternate", "ForegroundNormal", "ForegroundInactive"}) {
      const QString colour = kdeColour(ini.value(QString("Colors:") + group).value(key));
      if (!colour.isEmpty()) s.colours.insert(QString(group) + "/" + key, colour);
    }
  const QString window = s.colours.value("Window/BackgroundNormal");
  // Without a window background the scheme cannot be told, so colours found so far are discarded
  // too, and read can turn to the GTK settings instead of getting half a result.
  if (window.isEmpty()) return {};
  s.source = "kdeglobals";
  s.scheme = lightness(window) < 128 ? DesktopColourScheme::Scheme::Dark : DesktopColourScheme::Scheme::Light;
  return s;
}

}  // namespace

DesktopColourScheme DesktopColourScheme::read(const QProcessEnvironment& environment, const QString& configHome) {
  const QString gtkTheme = environment.value("GTK_THEME");
  // A variable that is set settles the matter before any file is read, on KDE too; the result then
  // carries no colours.
  if (!gtkTheme.isEmpty()) {
    DesktopColourScheme s;
    s.source = "GTK_THEME";
    s.scheme = namesDark(gtkTheme) ? Scheme::Dark : Scheme::Light;
    return s;
  }
  // The variable is a list with colons, so its parts are compared one by one: "Example:KDE" counts
  // as KDE.
  const bool kde = environment.value("XDG_CURRENT_DESKTOP").split(':').contains("KDE", Qt::CaseInsensitive);
  const DesktopColourScheme first = kde ? fromKde(configHome) : fromGtk(configHome);
  if (first.scheme != Scheme::Unknown) return first;
  // The other desktop's settings are the last resort; when they tell nothing either, the scheme
  // stays Unknown for the caller to handle.
  return kde ? fromGtk(configHome) : fromKde(configHome);
}

DesktopColourScheme DesktopColourScheme::current() {
  const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QString home = environment.value("XDG_CONFIG_HOME");
  if (home.isEmpty() || !QDir::isAbsolutePath(home)) home = QDir::homePath() + "/.config";
  return read(environment, home);
}

}  // namespace quova
