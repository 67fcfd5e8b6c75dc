// The desktop's colour scheme from its own settings, for a Quova without a platform theme: GTK_THEME,
// GTK's settings.ini and KDE's kdeglobals, in the order the desktop suggests; damaged or hostile
// settings read as no scheme. The palette follows a dark scheme a light palette misses, takes KDE's
// colours, and leaves a palette that follows already as it is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/DesktopColourScheme.h"
#include "platform/DesktopPalette.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/Screens.h"

using namespace quova;
using Scheme = DesktopColourScheme::Scheme;

namespace {

void write(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

const QByteArray kBreezeDark =
    "[Colors:Window]\nBackgroundNormal=49,54,59\nForegroundNormal=239,240,241\nForegroundInactive=161,169,177\n"
    "[Colors:View]\nBackgroundNormal=35,38,41\nBackgroundAlternate=49,54,59\nForegroundNormal=239,240,241\n"
    "[Colors:Button]\nBackgroundNormal=49,54,59\nForegroundNormal=239,240,241\n"
    "[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=252,252,252\n";

}  // namespace

TEST(DesktopColourScheme, TheDesktopsOwnSettingsTellTheScheme) {
  const QString root = qvtest::TestRoot();
  const struct {
    const char* name;
    QStringList environment;                   // KEY=VALUE
    QList<std::pair<QString, QByteArray>> files;  // under the config folder
    Scheme scheme;
    QString source;
  } cases[] = {
      {"nothing set", {}, {}, Scheme::Unknown, ""},
      {"GTK_THEME dark", {"GTK_THEME=Adwaita:dark"}, {}, Scheme::Dark, "GTK_THEME"},
      {"GTK_THEME light", {"GTK_THEME=Adwaita"}, {}, Scheme::Light, "GTK_THEME"},
      {"GTK_THEME before the files", {"GTK_THEME=Adwaita"},
       {{"gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n"}}, Scheme::Light, "GTK_THEME"},
      {"GTK prefers dark", {}, {{"gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=true\n"}},
       Scheme::Dark, "gtk-3.0/settings.ini"},
      {"a dark GTK theme name", {}, {{"gtk-3.0/settings.ini", "# mine\n[Settings]\ngtk-theme-name = Arc-Dark\n"}},
       Scheme::Dark, "gtk-3.0/settings.ini"},
      {"a light GTK theme", {}, {{"gtk-3.0/settings.ini", "[Settings]\ngtk-theme-name=Adwaita\n"}}, Scheme::Light,
       "gtk-3.0/settings.ini"},
      {"GTK 4 first", {},
       {{"gtk-4.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=0\n"},
        {"gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n"}},
       Scheme::Light, "gtk-4.0/settings.ini"},
      {"KDE's colours", {}, {{"kdeglobals", kBreezeDark}}, Scheme::Dark, "kdeglobals"},
      {"on KDE kdeglobals first", {"XDG_CURRENT_DESKTOP=KDE"},
       {{"kdeglobals", "[Colors:Window]\nBackgroundNormal=239,240,241\n"},
        {"gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n"}},
       Scheme::Light, "kdeglobals"},
      {"elsewhere GTK first", {"XDG_CURRENT_DESKTOP=ubuntu:GNOME"},
       {{"kdeglobals", kBreezeDark}, {"gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=0\n"}},
       Scheme::Light, "gtk-3.0/settings.ini"},
      {"no colour in kdeglobals", {}, {{"kdeglobals", "[Colors:Window]\nBackgroundNormal=300,0,0\n"}}, Scheme::Unknown,
       ""},
      {"settings without their section", {}, {{"gtk-3.0/settings.ini", "gtk-application-prefer-dark-theme=1\n"}},
       Scheme::Unknown, ""},
      {"binary rubbish", {}, {{"gtk-3.0/settings.ini", QByteArray("\0\xff[\x01=\n=\n[", 9)}, {"kdeglobals", "\xfe\xff"}},
       Scheme::Unknown, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString config = root + "/" + QString(c.name).replace(' ', '-');
    QDir().mkpath(config);
    for (const auto& [file, text] : c.files) write(config + "/" + file, text);
    QProcessEnvironment environment;
    for (const QString& kv : c.environment) environment.insert(kv.section('=', 0, 0), kv.section('=', 1));
    const DesktopColourScheme s = DesktopColourScheme::read(environment, config);
    EXPECT_EQ(int(s.scheme), int(c.scheme));
    EXPECT_EQ(s.source, c.source);
  }
}

// A settings path that is a folder, a pipe or a huge file is not read (nor waited on).
TEST(DesktopColourScheme, SettingsThatAreNoSmallFilesAreNotRead) {
  const QString config = qvtest::TestRoot() + "/hostile";
  QDir().mkpath(config + "/gtk-3.0/settings.ini");
  ASSERT_EQ(::mkfifo((config + "/kdeglobals").toUtf8().constData(), 0600), 0);
  EXPECT_EQ(int(DesktopColourScheme::read({}, config).scheme), int(Scheme::Unknown));
  const QString other = qvtest::TestRoot() + "/huge";
  write(other + "/gtk-3.0/settings.ini", "[Settings]\ngtk-application-prefer-dark-theme=1\n" + QByteArray(2 << 20, '#'));
  EXPECT_EQ(int(DesktopColourScheme::read({}, other).scheme), int(Scheme::Unknown));
}

TEST(DesktopPalette, ThePaletteFollowsWhatItMisses) {
  const QPalette light = qvtest::LightPalette();
  const QPalette dark = qvtest::DarkPalette();
  DesktopColourScheme gtkDark;
  gtkDark.scheme = Scheme::Dark;
  gtkDark.source = "GTK_THEME";
  DesktopColourScheme gtkLight = gtkDark;
  gtkLight.scheme = Scheme::Light;

  // A dark desktop and a light palette: a dark one, readable (text lighter than its background).
  const auto followed = DesktopPalette::toFollow(gtkDark, light);
  ASSERT_TRUE(followed.has_value());
  EXPECT_LT(followed->color(QPalette::Window).lightness(), 128);
  EXPECT_GT(followed->color(QPalette::WindowText).lightness(), 128);
  EXPECT_GT(followed->color(QPalette::Text).lightness(), followed->color(QPalette::Base).lightness());
  EXPECT_LT(followed->color(QPalette::Disabled, QPalette::Text).lightness(), followed->color(QPalette::Text).lightness());
  // Already dark, or a light desktop: nothing changes.
  EXPECT_FALSE(DesktopPalette::toFollow(gtkDark, dark).has_value());
  EXPECT_FALSE(DesktopPalette::toFollow(gtkLight, light).has_value());
  EXPECT_FALSE(DesktopPalette::toFollow(DesktopColourScheme{}, light).has_value());

  // KDE's own colours, over the palette, light or dark; a palette with them already is left alone.
  const QString config = qvtest::TestRoot() + "/kde";
  write(config + "/kdeglobals", kBreezeDark);
  const DesktopColourScheme kde = DesktopColourScheme::read({}, config);
  const auto breeze = DesktopPalette::toFollow(kde, light);
  ASSERT_TRUE(breeze.has_value());
  EXPECT_EQ(breeze->color(QPalette::Window), QColor(49, 54, 59));
  EXPECT_EQ(breeze->color(QPalette::Base), QColor(35, 38, 41));
  EXPECT_EQ(breeze->color(QPalette::Highlight), QColor(61, 174, 233));
  EXPECT_EQ(breeze->color(QPalette::Disabled, QPalette::Text), QColor(161, 169, 177));
  EXPECT_FALSE(DesktopPalette::toFollow(kde, *breeze).has_value());
}
