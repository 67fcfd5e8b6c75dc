// A folder of the entry tree, a bundle shown as one item, and (through QXZipRootFolder) the archive.
// Children keep the order they were added in; the root also keeps the flat list of every file and
// bundle. Each folder indexes its children by path (folders: the last one of a path wins; files: the
// first), so path lookups never walk the child lists. Every mutation runs on the main thread and is
// announced through the root's notifier as indexed inserts and removals.
#pragma once

#include <QHash>

#include "core/documents/QXZipEntry.h"

namespace quova {

class EntryTreeNotifier;

class QXZipFolder : public QXZipEntry {
 public:
  explicit QXZipFolder(std::unique_ptr<QvFileDetails> details = nullptr);

  QString path() const override { return path_; }
  void setPath(const QString& path) override;
  QString filename() const override;
  bool isFolder() const override { return true; }
  QString kind() const override;
  QString fileType() const override;
  QString fileTypeIconName() const override;
  int64_t compressedBytes() const override;
  int64_t uncompressedBytes() const override;
  int64_t totalCompressedBytes() const override;
  int64_t totalUncompressedBytes() const override;
  bool isEncrypted() const override;
  bool hasEncryptedChildren() const { return hasEncryptedChildren_.load(); }
  void setHasEncryptedChildren(bool has) { hasEncryptedChildren_.store(has); }

  const EntryList& children() const { return children_; }
  const EntryList& folderChildren() const { return folderChildren_; }
  const EntryList& subFilesOfChildren() const { return subFiles_; }
  // Nothing for a bundle, else the children and the folder children.
  EntryList childrenNoPackageContents() const;
  EntryList folderChildrenNoPackageContents() const;
  int countOfChildren() const { return int(children_.size()); }

  // Mutations (main thread).
  void addChildrenObject(const EntryPtr& entry);
  void addChildrenObjects(const EntryList& entries);
  void updateChildrenObjects(const EntryList& entries);
  void removeChildrenObject(const EntryPtr& entry);
  void removeSubFilesOfChildrenObject(const EntryPtr& entry);
  void removeSubFilesOfChildrenObjects(const EntryList& entries);
  // Empties the children, the folder children and the flat list (observers get one reset).
  void removeAllChildren();
  void setChildren(const EntryList& children);
  void insertChildren(const EntryList& entries, int at);
  void removeChildrenAt(int first, int count);
  void insertSubFilesOfChildren(const EntryList& entries, int at);
  void addSubFilesOfChildrenObjects(const EntryList& entries) { insertSubFilesOfChildren(entries, int(subFiles_.size())); }

  // The entry reached by taking the child at each index in turn; null when an index is out of range.
  QXZipEntry* entryByFollowingIndexPath(const QList<int>& indexPath);
  // The child folder of exactly this path (the last added wins), or null.
  QXZipFolder* folderChildWithPath(const QString& path) const { return folderIndex_.value(path, nullptr); }
  // The first child file of exactly this path, or null.
  QXZipEntry* fileChildWithPath(const QString& path) const { return fileIndex_.value(path, nullptr); }
  int indexOfChild(const QXZipEntry* entry) const;

 protected:
  EntryTreeNotifier* notifier() const;

 private:
  void indexChild(const EntryPtr& entry);
  void unindexChild(const EntryPtr& entry);
  std::shared_ptr<QXZipFolder> self() { return std::static_pointer_cast<QXZipFolder>(shared_from_this()); }

  QString path_;
  EntryList children_;
  EntryList folderChildren_;
  EntryList subFiles_;
  QHash<QString, QXZipFolder*> folderIndex_;
  QHash<QString, QXZipEntry*> fileIndex_;
  // Children whose path was already indexed as they came (of a folder, of a file).
  int sharedFolderPaths_ = 0, sharedFilePaths_ = 0;
  std::atomic<bool> hasEncryptedChildren_{false};
};

}  // namespace quova
