// QDesktopServices and QFile do the work; the reveal is one asynchronous D-Bus call with file URLs.
#include "platform/Workspace.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QUrl>
#include <mutex>

namespace quova::Workspace {

bool openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

bool revealInFileManager(const QStringList& paths, QDBusConnection bus) {
  if (paths.isEmpty()) return false;
  QStringList uris;
  for (const QString& p : paths) uris << QUrl::fromLocalFile(QFileInfo(p).absoluteFilePath()).toString(QUrl::FullyEncoded);
  QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  call << uris << QString();
  const QUrl folder = QUrl::fromLocalFile(QFileInfo(paths.first()).absolutePath());
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher* w) {
    if (w->isError()) QDesktopServices::openUrl(folder);
    w->deleteLater();
  });
  return true;
}

QIcon iconForFile(const QString& path) {
  static QFileIconProvider provider;
  return provider.icon(QFileInfo(path));
}

namespace {
std::mutex g_trashMutex;
TrashCheck& trashCheck() {
  static TrashCheck check;
  return check;
}
}  // namespace

void setTrashCheckForTests(TrashCheck check) {
  std::lock_guard lock(g_trashMutex);
  trashCheck() = std::move(check);
}

bool moveToTrash(const QString& path, QString* trashedPath, QString* error) {
  TrashCheck check;
  {
    std::lock_guard lock(g_trashMutex);
    check = trashCheck();
  }
  QString why;
  if (check && !check(path, &why)) {
    if (error) *error = why;
    return false;
  }
  QString where;
  QFile file(path);
  const bool ok = file.moveToTrash();
  if (ok) where = file.fileName();
  if (ok && trashedPath) *trashedPath = where;
  if (!ok && error)
    *error = file.errorString().isEmpty() || file.error() == QFileDevice::NoError
                 ? QStringLiteral("\"%1\" could not be moved to the Trash.").arg(QFileInfo(path).fileName())
                 : file.errorString();
  return ok;
}

}  // namespace quova::Workspace
