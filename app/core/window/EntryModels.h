// The archive pane's three item models over the entry tree: the children of the folder shown (icons
// and cover flow), the folder tree (list and columns; a bundle is one leaf) and every file of the
// archive (flat). They follow the tree notifier's indexed inserts, removals and key changes row by row
// and reset only when the tree itself is emptied. While appends are held (a load growing the tree in
// many small batches), rows appended to what a model shows are announced together: every 100 ms, before
// any other change and when the hold ends; rows below a row not yet announced need no announcement.
// The folder model lets go of a folder that leaves the tree and says which of its ancestors is still
// there, so the pane can step back to it.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <utility>
#include <QSet>
#include <QTimer>

#include "core/documents/QXZipRootFolder.h"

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

  // Holds appended rows back until the hold ends (or the next 100 ms tick); ending it announces them.
  void holdAppends(bool hold);
  bool holdsAppends() const { return hold_; }
  // Announces every held row now.
  virtual void publishHeldRows() = 0;

 protected:
  // A held append is waiting: the tick is set.
  void rowsHeld();
  QXZipRootFolder* root_;
  bool hold_ = false;

 private:
  QTimer tick_;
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
  void publishHeldRows() override;

 signals:
  // The folder shown (or a folder above it) left the tree; `survivor` is the nearest folder still in it.
  void folderRemoved(quova::QXZipFolder* survivor);

 private:
  QXZipFolder* folder_ = nullptr;
  int announced_ = -1;  // the rows announced while appends wait, else -1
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
  void publishHeldRows() override;

 private:
  // Whether the folder's children are rows: the top folder, or a folder below it with no bundle between.
  bool shows(const QXZipFolder* folder) const;
  // The rows of a folder announced so far.
  int announcedCount(const QXZipFolder* folder) const;
  // Whether an entry's row and those of all its ancestors up to the top folder are announced.
  bool isAnnounced(const QXZipEntry* entry) const;
  int rowOf(const QXZipEntry* entry) const;
  // The row index: a folder's children are recorded together on first use and kept up to date as
  // rows come and go, so an append costs only its new rows.
  void recordRows(const QXZipFolder* folder, int from) const;
  void forgetRows(const QXZipEntry* entry);
  QXZipFolder* top_;
  mutable QHash<const QXZipEntry*, int> rows_;
  mutable QSet<const QXZipFolder*> indexed_;  // folders whose children are all in rows_
  QHash<const QXZipFolder*, int> announced_;  // folders with held appends: their announced row count
  EntryList gone_;                            // the rows being removed, forgotten once they are gone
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
  void publishHeldRows() override;

 private:
  // The row of an entry, -1 for none. The index behind it is checked at each use and made again once
  // the rows have changed, so each of a reload's many key changes is not a walk over every row.
  int rowOf(const QXZipEntry* entry) const;
  EntryList rows_;  // the announced rows: while appends are held, a prefix of the flat list
  bool replacing_ = false;  // between the flat list's subFilesAboutToBeReplaced and subFilesReplaced
  mutable QHash<const QXZipEntry*, int> rowIndex_;
  mutable std::pair<qsizetype, const void*> indexedRows_{-1, nullptr};  // the rows it was made from
};

}  // namespace quova
