// One item of a cloud picker: a cloud entry with the service it belongs to, or an account's root (no
// entry yet; its folder is fetched when its children are asked for). The name the application uses may
// differ from the entry's (the name check shortens it). Children arrive on the main thread. A local item
// stands for a file or folder of the disk (the source of an upload, the target of a download). Each item
// gives the transfer tasks its node of the cloud file tree, made once. A folder's children come in the
// byte order of their UTF-8 names ("B" before "a"), whatever order the service listed them in.
//
// The item is a QObject (QXPickerItem) that callers hold through a cheap handle (PickerItemRef): copies
// of a handle are the same item. Its children cache and its flat list of files change on the main thread
// only, and say so by signals; everything else of an item is fixed when it is made, so any thread may
// read it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "stratoline/CloudEntry.h"
#include "stratoline/CloudService.h"

namespace Treeloom {
class NItem;
}

namespace quova {

class QXPickerItem;

class PickerItemRef {
 public:
  // An empty item: no entry, no service, no path.
  PickerItemRef();
  PickerItemRef(std::shared_ptr<Stratoline::CloudEntry> entry, std::shared_ptr<Stratoline::CloudService> service);
  // Copies (also in place of moves) share the item; a handle is never empty.
  PickerItemRef(const PickerItemRef&) = default;
  PickerItemRef& operator=(const PickerItemRef&) = default;
  // The root item of an account.
  static PickerItemRef initWithCloudService(std::shared_ptr<Stratoline::CloudService> service);
  // A file or folder of the disk.
  static PickerItemRef initWithLocalPath(const QString& path, bool isFolder);

  // The item itself, for its signals; lives as long as a handle does.
  QXPickerItem* object() const { return d_.get(); }
  // The same item (not only the same entry).
  friend bool operator==(const PickerItemRef& a, const PickerItemRef& b) { return a.d_ == b.d_; }

  const std::shared_ptr<Stratoline::CloudEntry>& entry() const;
  const std::shared_ptr<Stratoline::CloudService>& cloudService() const;
  QString name() const;
  // Replaces the name in memory (nothing changes on disk or in the cloud), for every handle of the item.
  // Main thread, before the item is handed to other threads.
  void setName(const QString& name) const;
  // A new item over the same entry, service or path, under that name.
  PickerItemRef withName(const QString& name) const;
  QString entryId() const;
  // The key of the item's picture in image caches: "-" and a pseudo-random number for an item made over a
  // cloud entry, "" for roots and local items.
  QString imageUID() const;
  // The entry identifier of the folder that holds the item ("" for a root).
  QString parentId() const;
  // A new item over the folder that holds this one (a local item's folder on disk); none for a root and
  // for an entry whose folder is not known.
  std::optional<PickerItemRef> parent() const;
  // The item whose listing made this one, while it lives; none for roots and items made directly.
  std::optional<PickerItemRef> oldParent() const;
  // A copy is a fresh root of the same account, not a copy of the entry.
  PickerItemRef copyAsRoot() const { return initWithCloudService(cloudService()); }
  bool isLocal() const;
  QString localPath() const;
  bool isLeaf() const;
  bool isRoot() const { return !isLocal() && entry() == nullptr; }
  // The entry's size in bytes (a local file's on disk; 0 for folders).
  int64_t size() const;
  // The entry's modification time in seconds since 1970 (a local item's on disk); 0 when unknown.
  double modificationTime() const;
  // A byte count in units of 1024: "B" and "KB" whole ("1023 B", "1 KB"), "MB" and larger with one
  // decimal ("1.5 MB"); a count of 1024 stays in the smaller unit. None gives a null text.
  static QString transformedByteCount(std::optional<int64_t> bytes);
  // Files: the byte count of their size; folders "--".
  QString formattedFileSize() const;
  // The item's node of the cloud file tree, made at the first call and the same node after: a local file
  // or folder, a cloud file or folder, or an account's top folder (which finds its entry when it first
  // lists). Any thread. A folder's lookups by name and new sub-folders go through it, so it keeps what
  // they found or made among its children.
  std::shared_ptr<Treeloom::NItem> innerItem() const;

  // The cached children (main thread): none for files and until a listing came. For a folder without
  // any, the first read starts a listing (a local folder lists during the call); reads while it is under
  // way start nothing, as do reads after a failed listing (a signed-out service). The item's
  // childrenChanged() tells when they are set.
  std::optional<QList<PickerItemRef>> children() const;
  bool isLoadingChildren() const;
  // Every file item gathered below this one (main thread); subFilesOfChildrenChanged() tells a change.
  QList<PickerItemRef> subFilesOfChildren() const;
  void setSubFilesOfChildren(QList<PickerItemRef> files) const;

  // Lists the folder's children; `done` runs on the main thread with them (empty and an error text when
  // the listing failed), once they are the item's cached children (each knowing this item as its old
  // parent; an answer older than the children in place does not replace them).
  void reloadChildren(std::function<void(QList<PickerItemRef> children, QString error)> done) const;
  // The same; `prepare` first runs on the service's thread over the listed children (to sort them
  // off the main thread).
  void reloadChildren(std::function<void(QList<PickerItemRef> children, QString error)> done,
                      std::function<void(QList<PickerItemRef>& children)> prepare) const;

  // The child of this cloud folder (or root) named exactly so. `done` runs on the main thread with the
  // child and 0, none and 0 when the folder has no such child, or none, kLookupFailed and the failure's
  // text (a signed-out service too). Files and local items never answer.
  static constexpr long kLookupFailed = 1001;
  void loadChildWithName(const QString& name,
                         std::function<void(std::optional<PickerItemRef> child, long code, QString error)> done) const;

  // The entry's changes; each `done` runs on the main thread. A root has no entry: it answers a failure.
  // Rename gives the renamed item, or the service's error code and text.
  void rename(const QString& name,
              std::function<void(std::optional<PickerItemRef> renamed, long code, QString error)> done) const;
  // A new folder inside this one: the folder's item and 0, or none with 3001 (the name is taken or
  // refused), 1013 (signed out) or the service's code, and a text.
  void createNewSubFolder(const QString& name,
                          std::function<void(std::optional<PickerItemRef> folder, long code, QString error)> done) const;
  // Delete gives 0 and "" when the entry is gone, else the error code and text.
  void remove(std::function<void(long code, QString error)> done) const;
  // The entry's share link; "kCopyLinkToPasteboardEmailNotVerified" when the service refuses it for an
  // account whose e-mail address is not verified, "" when there is none.
  void getLink(std::function<void(QString link)> done) const;
  // The same, with the service's reason when it gave no link (empty with a link).
  void getLinkOrRefusal(std::function<void(QString link, QString refusal)> done) const;

 private:
  friend class QXPickerItem;
  explicit PickerItemRef(std::shared_ptr<QXPickerItem> d) : d_(std::move(d)) {}
  std::shared_ptr<QXPickerItem> d_;
};

class QXPickerItem : public QObject {
  Q_OBJECT
 public:
  ~QXPickerItem() override;

 signals:
  void childrenChanged();
  void subFilesOfChildrenChanged();

 private:
  friend class PickerItemRef;
  // Made by the handle only; an item made on another thread moves to the main thread.
  QXPickerItem();
  void setChildren(std::optional<QList<PickerItemRef>> children, const PickerItemRef& self);
  void listLocalFolder(const PickerItemRef& self);

  // Fixed once made.
  std::shared_ptr<Stratoline::CloudEntry> entry_;
  std::shared_ptr<Stratoline::CloudService> service_;
  QString localPath_;
  bool localFolder_ = false;
  QString imageUID_;
  // The name and the node: the name changes on the main thread, the node is made on any thread.
  mutable std::mutex mutex_;
  QString name_;
  std::shared_ptr<Treeloom::NItem> node_;
  // Main thread only.
  std::weak_ptr<QXPickerItem> oldParent_;
  std::optional<QList<PickerItemRef>> children_;
  bool isLoadingChildren_ = false;
  std::atomic<quint64> listingsAsked_{0};
  quint64 listingApplied_ = 0;
  QList<PickerItemRef> subFilesOfChildren_;
};

}  // namespace quova
