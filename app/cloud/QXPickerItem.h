// One item of a cloud picker: a cloud entry with the service it belongs to, or an account's root (no
// entry yet; its folder is fetched when its children are asked for). The name the application uses may
// differ from the entry's (the name check shortens it). Children arrive on the main thread. A local item
// stands for a file or folder of the disk (the source of an upload, the target of a download). Each item
// gives the transfer tasks its node of the cloud file tree. A folder's children come in the byte order of
// their UTF-8 names ("B" before "a"), whatever order the service listed them in.
#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "stratoline/CloudEntry.h"
#include "stratoline/CloudService.h"

namespace Treeloom {
class NItem;
}

namespace quova {

class QXPickerItem {
 public:
  QXPickerItem() = default;
  QXPickerItem(std::shared_ptr<Stratoline::CloudEntry> entry, std::shared_ptr<Stratoline::CloudService> service);
  // The root item of an account.
  static QXPickerItem initWithCloudService(std::shared_ptr<Stratoline::CloudService> service);
  // A file or folder of the disk.
  static QXPickerItem initWithLocalPath(const QString& path, bool isFolder);

  const std::shared_ptr<Stratoline::CloudEntry>& entry() const { return entry_; }
  const std::shared_ptr<Stratoline::CloudService>& cloudService() const { return service_; }
  QString name() const { return name_; }
  void setName(const QString& name) { name_ = name; }
  QString entryId() const;
  // The key of the item's picture in image caches: "-" and a pseudo-random number for an item made over a
  // cloud entry, "" for roots and local items. Copies of an item share it.
  QString imageUID() const { return imageUID_; }
  // The entry identifier of the folder that holds the item ("" for a root).
  QString parentId() const;
  // A new item over the folder that holds this one (a local item's folder on disk); none for a root and
  // for an entry whose folder is not known.
  std::optional<QXPickerItem> parent() const;
  // A copy is a fresh root of the same account, not a copy of the entry.
  QXPickerItem copyAsRoot() const { return initWithCloudService(service_); }
  bool isLocal() const { return !localPath_.isEmpty(); }
  QString localPath() const { return localPath_; }
  bool isLeaf() const { return isLocal() ? !localFolder_ : entry_ != nullptr && entry_->isFile(); }
  bool isRoot() const { return !isLocal() && entry_ == nullptr; }
  // The entry's size in bytes (a local file's on disk; 0 for folders).
  int64_t size() const;
  // The entry's modification time in seconds since 1970 (a local item's on disk); 0 when unknown.
  double modificationTime() const;
  // A byte count in units of 1024: "B" and "KB" whole ("1023 B", "1 KB"), "MB" and larger with one
  // decimal ("1.5 MB"); a count of 1024 stays in the smaller unit. None gives a null text.
  static QString transformedByteCount(std::optional<int64_t> bytes);
  // Files: the byte count of their size; folders "--".
  QString formattedFileSize() const;
  // A new node of the cloud file tree over this item: a local file or folder, a cloud file or folder, or
  // an account's top folder (which finds its entry when it first lists).
  std::shared_ptr<Treeloom::NItem> innerItem() const;

  // Loads the folder's children; `done` runs on the main thread with them (empty and an error text when
  // the listing failed).
  void reloadChildren(std::function<void(QList<QXPickerItem> children, QString error)> done) const;
  // The same; `prepare` first runs on the service's thread over the listed children (to sort them
  // off the main thread).
  void reloadChildren(std::function<void(QList<QXPickerItem> children, QString error)> done,
                      std::function<void(QList<QXPickerItem>& children)> prepare) const;

  // The child of this cloud folder (or root) named exactly so. `done` runs on the main thread with the
  // child and 0, none and 0 when the folder has no such child, or none, kLookupFailed and the failure's
  // text (a signed-out service too). Files and local items never answer.
  static constexpr long kLookupFailed = 1001;
  void loadChildWithName(const QString& name,
                         std::function<void(std::optional<QXPickerItem> child, long code, QString error)> done) const;

  // The entry's changes; each `done` runs on the main thread. A root has no entry: it answers a failure.
  // Rename gives the renamed item, or the service's error code and text.
  void rename(const QString& name, std::function<void(std::optional<QXPickerItem> renamed, long code, QString error)> done) const;
  // A new folder inside this one: the folder's item and 0, or none with 3001 (the name is taken or
  // refused), 1013 (signed out) or the service's code, and a text.
  void createNewSubFolder(const QString& name,
                          std::function<void(std::optional<QXPickerItem> folder, long code, QString error)> done) const;
  // Delete gives 0 and "" when the entry is gone, else the error code and text.
  void remove(std::function<void(long code, QString error)> done) const;
  // The entry's share link; "kCopyLinkToPasteboardEmailNotVerified" when the service refuses it for an
  // account whose e-mail address is not verified, "" when there is none.
  void getLink(std::function<void(QString link)> done) const;

 private:
  std::shared_ptr<Stratoline::CloudEntry> entry_;
  std::shared_ptr<Stratoline::CloudService> service_;
  QString name_;
  QString localPath_;
  bool localFolder_ = false;
  QString imageUID_;
};

}  // namespace quova
