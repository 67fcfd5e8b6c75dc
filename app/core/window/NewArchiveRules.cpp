// The typed name goes through the same rewrite as every other typed file name.
#include "core/window/NewArchiveRules.h"

#include <QFileInfo>

#include "platform/Panels.h"

namespace quova::NewArchiveRules {

QString archiveTypeFromFormat(qint64 format) {
  switch (format) {
    case 0: return "zip";
    case 1: return "zipx";
    case 2: return "lha";
    default: return {};
  }
}

bool burnNameAllowed(const QString& typed) {
  const QString name = Panels::rewriteTypedName(typed);
  return !name.isEmpty() && name != "." && name != "..";
}

QString burnArchivePath(const QString& folder, const QString& typed, const QString& type) {
  QString path = folder + "/" + Panels::rewriteTypedName(typed);
  if (QFileInfo(path).suffix().isEmpty() && !type.isEmpty()) path += "." + type;
  return path;
}

QRect grownFrame(const QRect& frame, const QSize& from, const QSize& to) {
  const float dw = float(to.width() - from.width()), dh = float(to.height() - from.height());
  return QRect(frame.topLeft(), QSize(frame.width() + int(dw), frame.height() + int(dh)));
}

}  // namespace quova::NewArchiveRules
