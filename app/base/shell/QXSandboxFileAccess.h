// The store of file-access records across launches: one record under a caller-chosen key (the
// sidebar's favourites: "fileAccessKey" for "/", "fileAccessKey_PATH" for another folder) and a
// dictionary of records of recently used files ("MRUBookmarks", keyed by path). A record is a plain
// {path, device, inode}; it resolves while stat(2) and access(2) succeed and is stale when the path now
// names another file (a stale record is renewed silently). There is no sandbox here, so there is no
// consent to ask for: an accessible item is granted without a panel, and the open panel (with its
// "Allow" button, on the main thread) shows only for an item that has gone or cannot be read. Starting
// and stopping access do nothing. Requests may come from any thread but one the main thread waits for.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <atomic>
#include <functional>
#include <mutex>

namespace quova {

class QXSandboxFileAccess {
 public:
  using Block = std::function<void(const QUrl& url)>;

  static QXSandboxFileAccess& shareInstance();

  // The defaults key of the single-key store; empty: that store does nothing.
  QString currentAccessKey() const;
  void setCurrentAccessKey(const QString& key);
  bool forbidPermissionAsk() const { return forbidPermissionAsk_.load(); }
  void setForbidPermissionAsk(bool forbid) { forbidPermissionAsk_.store(forbid); }

  // Single-key store.
  bool accessFileURL(const QUrl& url, bool persist, const Block& block);
  bool requestAccessPermissionsForFileURL(const QUrl& url, bool persist, const Block& block);
  void addFileWithUrl(const QUrl& url, const std::function<void()>& block);
  QUrl allowedURLForBookmarkData(const QVariantMap& data);
  QVariantMap bookmarkDataForURL(const QUrl& url) const;
  void setBookmarkData(const QVariantMap& data);
  void clearBookmarkData();
  QVariantMap persistPermissionURL(const QUrl& url);
  void stopAccess() {}

  // Recent-files store.
  bool accessRecentFileURL(const QUrl& url, bool persist, const Block& block);
  bool requestRecentAccessPermissionsForFileURL(const QUrl& url, bool persist, const Block& block);
  QUrl getSecurityBookmark(const QUrl& url);
  bool addSecurityBookmark(const QUrl& url);
  void stopRecentAccess() {}

  // The open panel for the item (on the main thread, the caller waiting); the chosen URL or none.
  QUrl askPermissionForURL(const QUrl& url);
  // The item's name in the panel's message: "/" by its file system's label, else "Computer".
  static QString getFileStrForURL(const QUrl& url);
  static QString permissionMessage(const QString& name);

  // A record of the item, empty when it cannot be stat'ed.
  static QVariantMap makeBookmark(const QUrl& url, QString* error = nullptr);
  struct Resolution {
    QUrl url;            // empty when the record does not resolve
    bool stale = false;  // the path names another file now
  };
  static Resolution resolve(const QVariantMap& data);

 private:
  QXSandboxFileAccess() = default;

  mutable std::mutex keyMutex_;
  QString currentAccessKey_;
  std::atomic<bool> forbidPermissionAsk_{false};
};

}  // namespace quova
