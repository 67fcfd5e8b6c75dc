// The archive pane's three item models over the entry tree: the children of the folder shown (icons
// and cover flow), the folder tree (list and columns; a bundle is one leaf) and every file of the
// archive (flat). They follow the tree notifier's indexed inserts, removals and key changes row by row
// and reset only when the tree itself is emptied. The folder model lets go of a folder that leaves the
// tree and says which of its ancestors is still there, so the pane can step back to it.
#pragma once

#include <QAbstractItemModel>
#include <QHash>

#include "documents/QXZipRootFolder.h"

namespace quova {

// The columns the list views show, and the sort tag of each column's header.
enum class EntryColumn { Name, DateModified, Size, Kind, Compressed, Count };
qint64 sortTagForColumn(int column);

enum EntryRole {
  EntryPointerRole = Qt::UserRole + 1,  // QXZipEntry*
  IconNameRole,                         // the theme icon name of the entry's kind
  IsFolderRole,
  PathRole,
};

QXZipEntry* entryOfIndex(const QModelIndex& index);
// The display text of one column of an entry.
QString entryColumnText(const QXZipEntry& entry, int column);
QString entryColumnTitle(int column);

// The shared data of the three models.
class EntryModelBase : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit EntryModelBase(QXZipRootFolder* root, QObject* parent = nullptr);
  QXZipRootFolder* root() const { return root_; }
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 protected:
  QXZipRootFolder* root_;
};

// The children of one folder, in the folder's order.
class EntryFolderModel final : public EntryModelBase {
  Q_OBJECT
 public:
  explicit EntryFolderModel(QXZipRootFolder* root, QObject* parent = nullptr);
  QXZipFolder* folder() const { return folder_; }
  void setFolder(QXZipFolder* folder);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex&) const override { return {}; }
  int rowCount(const QModelIndex& parent = {}) const override;

 signals:
  // The folder shown (or a folder above it) left the tree; `survivor` is the nearest folder still in it.
  void folderRemoved(quova::QXZipFolder* survivor);

 private:
  QXZipFolder* folder_ = nullptr;
  bool inserting_ = false, removing_ = false;
};

// The folder tree below one folder (the root at first); a bundle below it has no rows of its own.
class EntryTreeModel final : public EntryModelBase {
  Q_OBJECT
 public:
  explicit EntryTreeModel(QXZipRootFolder* root, QObject* parent = nullptr);
  QXZipFolder* topFolder() const { return top_; }
  void setTopFolder(QXZipFolder* folder);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  // The index of an entry in the tree (invalid for the top folder and for entries it does not show).
  QModelIndex indexOfEntry(const QXZipEntry* entry) const;

 private:
  // Whether the folder's children are rows: the top folder, or a folder below it with no bundle between.
  bool shows(const QXZipFolder* folder) const;
  QXZipFolder* top_;
  int rowOf(const QXZipEntry* entry) const;
  mutable QHash<const QXZipEntry*, int> rows_;  // cache of child positions, emptied on every change
  bool inserting_ = false, removing_ = false;
};

// Every file of the archive (the root's flat list), mirrored so that removals stay indexed.
class EntryFlatModel final : public EntryModelBase {
  Q_OBJECT
 public:
  explicit EntryFlatModel(QXZipRootFolder* root, QObject* parent = nullptr);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex&) const override { return {}; }
  int rowCount(const QModelIndex& parent = {}) const override;

 private:
  EntryList rows_;
};

}  // namespace quova
