// Records are compared by device and inode, never by path text. The recent-files dictionary is read,
// changed and written under the defaults' lock, so requests on several threads lose no record.
#include "base/shell/QXSandboxFileAccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>

#include "base/shell/QXLogger.h"
#include "platform/MainThread.h"
#include "platform/Panels.h"
#include "platform/Prompter.h"
#include "platform/UserDefaults.h"

namespace quova {
namespace {

// Keeps file-access records in the user defaults and grants URLs through them. Both stores build
// records with makeBookmark and check them with resolve; a request tries its stored record, then
// the item itself, then the open panel, and runs its block before it returns. The single-key store
// works on whatever key was set last, so the key has to be set before the request. The
// recent-files store keeps one dictionary with a record for each path and does not use that key.
const QString kRecent = QStringLiteral("MRUBookmarks");
const QString kMachintoshHD = QStringLiteral("isMachintoshHD");

UserDefaults& defaults() { return UserDefaults::standard(); }

// Work already on the main thread runs directly, since waiting there for itself would deadlock.
// Callers pass lambdas that capture their locals by reference, so this must not return before the
// work is done.
void onMainThread(const std::function<void()>& work) {
  if (MainThread::isCurrent()) work();
  else MainThread::runAndWait(work);
}

// A URL made from a bare path has no "file" scheme and toLocalFile would give nothing, so its path
// part is used: QUrl("/tmp/a") gives "/tmp/a".
QString pathOf(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.path(); }

}  // namespace

QXSandboxFileAccess& QXSandboxFileAccess::shareInstance() {
  static QXSandboxFileAccess* shared = new QXSandboxFileAccess;  // kept for the life of the process
  return *shared;
}

QString QXSandboxFileAccess::currentAccessKey() const {
  // The lock covers the copy, because a QString must not be read while another thread assigns it.
  std::lock_guard lock(keyMutex_);
  return currentAccessKey_;
}

void QXSandboxFileAccess::setCurrentAccessKey(const QString& key) {
  std::lock_guard lock(keyMutex_);
  currentAccessKey_ = key;
}

QVariantMap QXSandboxFileAccess::makeBookmark(const QUrl& url, QString* error) {
  const QString path = pathOf(url);
  struct stat st {};
  // stat follows links, so the record of a link holds the device and inode of its target.
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
    // For an empty path stat was not called and errno would be left from some earlier call, so
    // ENOENT is used.
    if (error) *error = QString::fromLocal8Bit(std::strerror(path.isEmpty() ? ENOENT : errno));
    return {};
  }
  return {{"path", path}, {"device", qulonglong(st.st_dev)}, {"inode", qulonglong(st.st_ino)}};
}

QXSandboxFileAccess::Resolution QXSandboxFileAccess::resolve(const QVariantMap& data) {
  const QString path = data.value("path").toString();
  if (path.isEmpty()) return {};
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  // An item that is gone or unreadable gives an empty URL with stale false. A stale result
  // therefore always has a URL, and callers can tell the two cases apart.
  if (::stat(native.constData(), &st) != 0 || ::access(native.constData(), R_OK) != 0) return {};
  Resolution r;
  r.url = QUrl::fromLocalFile(path);
  // A file saved by renaming a new one over it keeps its path but gets another inode, which makes
  // the record stale. Numbers missing from the record read as 0.
  r.stale = data.value("device").toULongLong() != qulonglong(st.st_dev) || data.value("inode").toULongLong() != qulonglong(st.st_ino);
  return r;
}

QString QXSandboxFileAccess::permissionMessage(const QString& name) {
  return QString("Quova needs permission in order for the Files pane to provide access to your file.\n Please select the "
                 "file, \"%1\" and then click Allow.")
      .arg(name);
}

QString QXSandboxFileAccess::getFileStrForURL(const QUrl& url) {
  const QString path = pathOf(url);
  // The canonical path also catches other spellings of the root, such as "/.." or a link to "/",
  // for which fileName would give no useful name.
  if (QFileInfo(path).canonicalFilePath() == "/" || path == "/") {
    const QString label = QStorageInfo::root().name();
    return label.isEmpty() ? QString("Computer") : label;
  }
  return QFileInfo(path).fileName();
}

QUrl QXSandboxFileAccess::askPermissionForURL(const QUrl& url) {
  QUrl chosen;
  onMainThread([&] {
    PanelRequest request;
    request.kind = PanelRequest::Kind::Open;
    request.title = permissionMessage(getFileStrForURL(url));
    request.prompt = "Allow";
    request.folders = true;
    request.directory = QFileInfo(pathOf(url)).path();
    const PanelResult result = Panels::shared().runModal(request);
    // A cancelled panel leaves the URL empty, which callers take as a refusal.
    if (result.accepted && !result.paths.isEmpty()) chosen = QUrl::fromLocalFile(result.paths.first());
  });
  return chosen;
}

// Single-key store.

QVariantMap QXSandboxFileAccess::bookmarkDataForURL(const QUrl&) const {
  // The URL is not consulted: the current key alone selects the record.
  const QString key = currentAccessKey();
  return key.isEmpty() ? QVariantMap() : defaults().dictionaryForKey(key);
}

void QXSandboxFileAccess::setBookmarkData(const QVariantMap& data) {
  const QString key = currentAccessKey();
  if (key.isEmpty()) return;
  defaults().setObject(key, data);
  defaults().synchronize();
}

void QXSandboxFileAccess::clearBookmarkData() {
  const QString key = currentAccessKey();
  if (key.isEmpty()) return;
  defaults().removeObject(key);
  defaults().setBool(kMachintoshHD, true);
  defaults().synchronize();
}

// On failure the error is logged and the stored record stays as it was. A non-empty result means
// that the item could be stat'ed; with no key set, it is returned without being stored.
QVariantMap QXSandboxFileAccess::persistPermissionURL(const QUrl& url) {
  QString error;
  const QVariantMap data = makeBookmark(url, &error);
  if (data.isEmpty()) {
    QXLog_(error);
    return {};
  }
  setBookmarkData(data);
  return data;
}

// Takes the first source that gives a URL: the stored record, the item itself, the panel. The
// block may thus receive the path held in the record rather than the one asked for, so the key
// must belong to this item.
bool QXSandboxFileAccess::requestAccessPermissionsForFileURL(const QUrl& url, bool persist, const Block& block) {
  QVariantMap data = bookmarkDataForURL(url);
  bool usable = !data.isEmpty();
  QUrl granted;
  if (usable) {
    const Resolution r = resolve(data);
    if (r.stale) {
      clearBookmarkData();
      // The path is still readable but names another file, so a fresh record is written for it.
      // usable stays true then, and the end of the method does not store it again.
      if (!r.url.isEmpty() && !persistPermissionURL(r.url).isEmpty()) granted = r.url;
      else usable = false;
    } else {
      granted = r.url;
    }
  }
  // No consent to ask for: an item that can be reached is granted as it is.
  if (granted.isEmpty() && !resolve(makeBookmark(url)).url.isEmpty()) granted = QUrl::fromLocalFile(pathOf(url));
  // Here the block runs with an empty URL before false is returned, while a cancelled panel below
  // returns false without running it. Blocks must therefore cope with an empty URL.
  if (granted.isEmpty() && forbidPermissionAsk()) {
    if (block) block(QUrl());
    return false;
  }
  if (granted.isEmpty()) {
    // Neither the record nor the item worked. Clearing usable lets the chosen URL be stored below
    // when persist is set.
    clearBookmarkData();
    usable = false;
    granted = askPermissionForURL(url);
    if (granted.isEmpty()) return false;
  }
  if (persist && !usable) persistPermissionURL(granted);
  if (block) block(granted);
  return true;
}

bool QXSandboxFileAccess::accessFileURL(const QUrl& url, bool persist, const Block& block) {
  // The wrapper accepts an empty block. Capturing it by reference is fine because the request
  // calls it before returning.
  return requestAccessPermissionsForFileURL(url, persist, [&block](const QUrl& granted) {
    if (block) block(granted);
  });
}

void QXSandboxFileAccess::addFileWithUrl(const QUrl& url, const std::function<void()>& block) {
  const QVariantMap data = persistPermissionURL(url);
  defaults().setBool(kMachintoshHD, true);
  defaults().synchronize();
  if (block && !data.isEmpty()) block();
}

// Works from the caller's record, not the stored one, and saves what it grants under the current
// key. With no usable path in the record, the panel starts at "/".
QUrl QXSandboxFileAccess::allowedURLForBookmarkData(const QVariantMap& data) {
  const Resolution r = resolve(data);
  if (!r.stale && !r.url.isEmpty()) {
    persistPermissionURL(r.url);
    return r.url;
  }
  if (r.stale) {
    clearBookmarkData();
    if (!r.url.isEmpty() && !persistPermissionURL(r.url).isEmpty()) return r.url;
  }
  clearBookmarkData();
  const QUrl chosen = askPermissionForURL(QUrl::fromLocalFile("/"));
  if (chosen.isEmpty()) return {};
  persistPermissionURL(chosen);
  return chosen;
}

// Recent-files store.

bool QXSandboxFileAccess::addSecurityBookmark(const QUrl& url) {
  QString error;
  const QVariantMap data = makeBookmark(url, &error);
  const QString path = pathOf(url);
  if (data.isEmpty()) {
    QXLog_(QString("Secure bookmark creation of %1 failed with error: %2").arg(path, error));
    return false;
  }
  defaults().update(kRecent, [&](const QVariant& stored) {
    // On first use the stored value is invalid and toMap gives an empty map. An older record for
    // the same path is replaced.
    QVariantMap all = stored.toMap();
    all.insert(path, data);
    return QVariant(all);
  });
  defaults().synchronize();
  return true;
}

QUrl QXSandboxFileAccess::getSecurityBookmark(const QUrl& url) {
  const QVariantMap all = defaults().dictionaryForKey(kRecent);
  const QString path = pathOf(url);
  if (!all.contains(path)) return {};
  const Resolution r = resolve(all.value(path).toMap());
  // A stale record is renewed, yet this call still returns nothing; the next one can return the
  // URL. If the item is gone, renewing fails and the old record stays.
  if (r.stale || r.url.isEmpty()) {
    addSecurityBookmark(url);
    return {};
  }
  return r.url;
}

bool QXSandboxFileAccess::requestRecentAccessPermissionsForFileURL(const QUrl& url, bool persist, const Block& block) {
  QUrl granted = getSecurityBookmark(url);
  if (granted.isEmpty() && !resolve(makeBookmark(url)).url.isEmpty()) granted = QUrl::fromLocalFile(pathOf(url));
  if (granted.isEmpty()) {
    const QUrl chosen = askPermissionForURL(url);
    // Only the requested path counts as consent, so picking another file is refused like a cancel.
    // The paths are compared as absolute text, without resolving links.
    if (chosen.isEmpty() || QFileInfo(pathOf(chosen)).absoluteFilePath() != QFileInfo(pathOf(url)).absoluteFilePath()) {
      onMainThread([&] {
        Prompter::shared().runAlert({QString(), permissionMessage(QFileInfo(pathOf(url)).fileName()), {"OK"}});
      });
      return false;
    }
    granted = chosen;
  }
  if (persist) addSecurityBookmark(granted);
  if (block) block(granted);
  return true;
}

bool QXSandboxFileAccess::accessRecentFileURL(const QUrl& url, bool persist, const Block& block) {
  return requestRecentAccessPermissionsForFileURL(url, persist, [&block](const QUrl& granted) {
    if (block) block(granted);
  });
}

}  // namespace quova
