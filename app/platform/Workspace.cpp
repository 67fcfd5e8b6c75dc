// QDesktopServices and QFile do the work; the reveal is one D-Bus call with file URLs.
#include "platform/Workspace.h"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QUrl>

namespace quova::Workspace {

bool openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool revealInFileManager(const QStringList& paths, QDBusConnection bus) {
  if (paths.isEmpty()) return false;
  QStringList uris;
  for (const QString& p : paths) uris << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded);
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << uris << QString();
  const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
  if (reply.type() == QDBusMessage::ReplyMessage) return true;
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath()));
}

QIcon iconForFile(const QString& path) {
  static QFileIconProvider provider;
  return provider.icon(QFileInfo(path));
}

bool moveToTrash(const QString& path, QString* trashedPath) {
  QString where;
  const bool ok = QFile::moveToTrash(path, &where);
  if (ok && trashedPath) *trashedPath = where;
  return ok;
}

}  // namespace quova::Workspace
