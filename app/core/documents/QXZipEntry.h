// One member of an open archive as the views show it. An entry wraps its own copy of the engine's
// details (none for a folder made only because a deeper member needs it, and for the root) and answers
// the names, sizes, kinds and flags the views read from them. Entries live in shared pointers; a parent
// owns its children and a child refers back to its parent weakly. Tree changes happen on the main
// thread only (see QXZipFolder).
#pragma once

#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <optional>

#include "qvengine/QvFileDetails.h"

namespace quova {

class QXZipFolder;

class QXZipEntry : public std::enable_shared_from_this<QXZipEntry> {
 public:
  explicit QXZipEntry(std::unique_ptr<QvFileDetails> details = nullptr);
  // The same, with the details' name already read as `path` (it must be the details' filename).
  QXZipEntry(std::unique_ptr<QvFileDetails> details, const QString& path);
  virtual ~QXZipEntry();
  QXZipEntry(const QXZipEntry&) = delete;
  QXZipEntry& operator=(const QXZipEntry&) = delete;

  // The engine's details of the member, or null.
  QvFileDetails* fileDetails() const { return details_.get(); }

  // The member name as stored ("/" between components, a folder's ends in "/").
  virtual QString path() const;
  virtual void setPath(const QString& path);
  // The display name: the last component, ":" shown as "/", an application bundle without extension.
  virtual QString filename() const;
  std::optional<QvDate> dateModified() const;
  virtual int64_t uncompressedBytes() const;
  virtual int64_t compressedBytes() const;
  std::optional<QString> comment() const;
  // The path's extension (a plain folder answers "").
  virtual QString fileType() const;
  // The path without its last component, with "/" after it ("/" for a top-level member).
  QString parentPath() const;
  // The localized kind ("Alias" for a link, else the description of the extension's type).
  virtual QString kind() const;
  // The theme icon name of the entry's kind ("" when none).
  virtual QString fileTypeIconName() const;

  virtual bool isFolder() const { return false; }
  bool isAppBundle() const;
  bool isiWorksBundle() const;
  bool isBundle() const { return isAppBundle() || isiWorksBundle(); }
  bool isInBundle() const;
  virtual bool isEncrypted() const;
  bool isSymlink() const;
  int encryptionMethod() const;
  virtual int64_t totalCompressedBytes() const { return compressedBytes(); }
  virtual int64_t totalUncompressedBytes() const { return uncompressedBytes(); }
  // "" when not encrypted, else the locked or unlocked picture's name.
  QString lockImage() const;
  // The index of each ancestor below the root and of the entry in its parent; empty without a parent.
  QList<int> indexPath() const;

  QXZipFolder* parent() const;
  void setParent(const std::shared_ptr<QXZipFolder>& parent);

  QString password() const;
  void setPassword(const QString& password);
  bool isDecrypted() const { return decrypted_.load(); }
  void setIsDecrypted(bool decrypted);
  bool deleted() const { return deleted_.load(); }
  void setDeleted(bool deleted) { deleted_.store(deleted); }

  QString imageUID() const { return imageUID_; }
  uint64_t imageVersion() const { return imageVersion_.load(); }
  void bumpImageVersion() { imageVersion_.fetch_add(1); }

  // Copies the date, sizes, comment and encryption method of new details (name and the rest stay),
  // announcing the changed keys around it. Main thread.
  void updateFromFileDetails(const QvFileDetails& details);
  // Takes sizes off the details (a member folder's sizes sum its contents), announcing it. Main thread.
  void subtractSizes(int64_t compressed, int64_t uncompressed);
  // Whether the details hold what updateFromFileDetails would copy already (any thread: it only reads).
  bool hasSameDetails(const QvFileDetails& details) const;

  int compare(const QXZipEntry& other) const;
  int caseInsensitiveCompare(const QXZipEntry& other) const;

  // The topmost ancestor (this entry's folder itself when it has no parent).
  QXZipFolder* getRoot() const;

 protected:
  // Tells the tree's observers that keys of this entry change (before) or changed (after).
  void announce(const QStringList& keys, bool before) const;
  std::unique_ptr<QvFileDetails> details_;

 private:
  // The details' name as read once; path() answers it without converting each time.
  QString path_;
  std::weak_ptr<QXZipFolder> parent_;
  QString password_;
  std::atomic<bool> decrypted_{false};
  std::atomic<bool> deleted_{false};
  QString imageUID_;
  std::atomic<uint64_t> imageVersion_{1};
};

using EntryPtr = std::shared_ptr<QXZipEntry>;
using EntryList = QList<EntryPtr>;

// Bundle paths: a path is a bundle when its extension is "app", "pages", "numbers" or "key".
bool pathIsBundle(const QString& path);
// Some ancestor folder of the path is a bundle.
bool pathIsInBundle(const QString& path);
// The outermost bundle ancestor of the path, with its "/" ("" when none).
QString bundleRootOfPath(const QString& path);
// The folder paths above the path, each ending in "/", the nearest first and "/" last.
QStringList ancestorsOfPath(const QString& path);
// The extension of the path's last component ("" when none).
QString extensionOfPath(const QString& path);

}  // namespace quova
