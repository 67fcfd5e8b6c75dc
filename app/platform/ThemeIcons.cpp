// Our pictures are resources under ":/quova-icons/"; a looked-up icon is kept per theme name, as a new
// theme icon reads its files again when it first paints.
#include "platform/ThemeIcons.h"

#include <QDir>
#include <QFile>
#include <QHash>

// Registers our pictures (and keeps a static library's resource object in the program).
static void registerOwnPictures() { Q_INIT_RESOURCE(theme_icons); }

namespace quova::ThemeIcons {
namespace {

const QString kOwnFolder = QStringLiteral(":/quova-icons/");

void ensureOwnPictures() {
  static const bool registered = (registerOwnPictures(), true);
  (void)registered;
}

// Names drawn with another name's picture of ours.
QString ownPictureName(const QString& name) {
  static const QHash<QString, QString> shared{{"folder-music", "folder"},      {"folder-pictures", "folder"},
                                              {"folder-videos", "folder"},     {"folder-remote", "folder-cloud"},
                                              {"document-export", "document-send"}};
  return shared.value(name, name);
}

QString ownPath(const QString& name) {
  ensureOwnPictures();
  return kOwnFolder + ownPictureName(name) + ".svg";
}

}  // namespace

bool hasOwnPicture(const QString& name) { return !name.isEmpty() && QFile::exists(ownPath(name)); }

QStringList ownNames() {
  ensureOwnPictures();
  QStringList names;
  for (const QString& file : QDir(kOwnFolder).entryList({"*.svg"}, QDir::Files, QDir::Name)) names << file.chopped(4);
  return names;
}

QIcon icon(const QString& name) {
  static QHash<QString, QIcon> made;
  const QString key = QIcon::themeName() + '/' + name;
  if (const auto m = made.constFind(key); m != made.constEnd()) return *m;
  const QIcon own = hasOwnPicture(name) ? QIcon(ownPath(name)) : QIcon();
  return *made.insert(key, QIcon::fromTheme(name, own));
}

QIcon applicationIcon() { return icon(QStringLiteral("quova")); }

}  // namespace quova::ThemeIcons
