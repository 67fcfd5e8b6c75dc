// Icons by their theme names: with no icon theme (as on a bare window manager) every name we ship a
// picture for still draws, a name shared with another picture draws that one, and the program's icon
// is there for windows and About.
#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "platform/ThemeIcons.h"

using namespace quova;

namespace {

// How many pixels of the icon drawn at that size are not transparent.
int paintedPixels(const QIcon& icon, int size) {
  const QImage image = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
  int painted = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) painted += qAlpha(image.pixel(x, y)) > 0;
  return painted;
}

}  // namespace

TEST(ThemeIcons, WithoutAnIconThemeOurPicturesDraw) {
  QIcon::setThemeName("no-such-theme");
  const QStringList names = ThemeIcons::ownNames();
  // The toolbar's, the menus', the sidebar's and the action pane's names among them.
  for (const char* name : {"go-previous", "go-next", "view-list-icons", "view-list-details", "view-file-columns",
                           "view-preview", "view-list-text", "archive-extract", "archive-insert", "folder-open",
                           "list-add", "emblem-default", "mail-send", "document-preview", "emblem-shared",
                           "document-new", "document-open", "preferences-system", "application-exit", "user-home",
                           "folder-cloud", "drive-harddisk", "document-save", "quova"})
    EXPECT_TRUE(names.contains(name)) << name;
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(ThemeIcons::hasOwnPicture(name));
    const QIcon icon = ThemeIcons::icon(name);
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 24, 48}) EXPECT_GT(paintedPixels(icon, size), size * size / 10) << size;
  }
  // A name drawn with another's picture, and one we have no picture for.
  EXPECT_TRUE(ThemeIcons::hasOwnPicture("folder-music"));
  EXPECT_GT(paintedPixels(ThemeIcons::icon("folder-music"), 24), 0);
  EXPECT_FALSE(ThemeIcons::hasOwnPicture("no-such-icon"));
  EXPECT_TRUE(ThemeIcons::icon("no-such-icon").isNull());
  EXPECT_GT(paintedPixels(ThemeIcons::applicationIcon(), 64), 0);
}
