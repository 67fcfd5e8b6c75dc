// Names are compared as whole last components; a mount is told by QStorageInfo's root path.
#include "core/window/MoveAfterAdd.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace quova::MoveAfterAdd {

bool isImageExtension(const QString& extension) {
  static const QStringList types{"jpg", "jpeg", "jpe", "png", "gif", "bmp", "tif", "tiff", "heic"};
  return types.contains(extension.toLower());
}

namespace {
QString lastComponent(QString path) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  return path.section('/', -1);
}
}  // namespace

QStringList matchedSources(const QStringList& sources, const QStringList& added, bool convertedImages) {
  QStringList out;
  for (const QString& s : sources) {
    const QString name = lastComponent(s);
    const QFileInfo sn(name);
    for (const QString& a : added) {
      const QString an = lastComponent(a);
      const QFileInfo ai(an);
      const bool images = convertedImages && isImageExtension(sn.suffix()) && isImageExtension(ai.suffix());
      if (images ? sn.completeBaseName() == ai.completeBaseName() : an == name) {
        out << s;
        break;
      }
    }
  }
  return out;
}

QStringList itemsToRemove(const QStringList& matched, const QHash<QString, QStringList>& keptInside) {
  QStringList out;
  for (const QString& s : matched) {
    const auto it = keptInside.constFind(s);
    if (it == keptInside.constEnd()) out << s;
    else out << *it;
  }
  return out;
}

bool isOnOtherVolume(const QString& path) {
  QString existing = QFileInfo(path).absoluteFilePath();
  while (!existing.isEmpty() && !QFileInfo::exists(existing) && existing != "/") existing = QFileInfo(existing).path();
  const QStorageInfo here(existing), home(QDir::homePath());
  return here.isValid() && home.isValid() && here.rootPath() != home.rootPath();
}

}  // namespace quova::MoveAfterAdd
