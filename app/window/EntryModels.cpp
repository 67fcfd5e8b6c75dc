// Each model answers from the entry tree itself (the flat model from its mirror of the flat list) and
// turns the notifier's "about to" and "done" signals into begin and end calls of Qt's model protocol.
#include "window/EntryModels.h"

#include <QDateTime>
#include <QLocale>

#include "window/ByteCountText.h"
#include "window/EntrySortKeys.h"

namespace quova {

// Presents an archive's entries to Qt views in three shapes: the children of one folder, a tree
// below a top folder, and a flat list. The shared base class turns an index into text, icon name
// and other roles through the entry pointer kept in the index, so each shape only has to supply
// indexes and row counts. Changes arrive as notifier signals, and the rows a model reports must
// change only between its begin and end calls. Free functions supply column titles, cell texts and
// sort tags, with -1 for a column out of range.
qint64 sortTagForColumn(int column) {
  static const qint64 tags[] = {1, 2, 4, 5, 7};
  return column >= 0 && column < int(EntryColumn::Count) ? tags[column] : -1;
}

// Asks for the pointer through a data role instead of reading internalPointer, so an index from a
// proxy model works too: a proxy forwards the role, but its internal pointer is its own.
QXZipEntry* entryOfIndex(const QModelIndex& index) {
  return index.isValid() ? index.data(EntryPointerRole).value<QXZipEntry*>() : nullptr;
}

QString entryColumnTitle(int column) {
  switch (EntryColumn(column)) {
    case EntryColumn::Name: return QObject::tr("Name");
    case EntryColumn::DateModified: return QObject::tr("Date Modified");
    case EntryColumn::Size: return QObject::tr("Size");
    case EntryColumn::Kind: return QObject::tr("Kind");
    case EntryColumn::Compressed: return QObject::tr("Compressed");
    default: return {};
  }
}

QString entryColumnText(const QXZipEntry& entry, int column) {
  switch (EntryColumn(column)) {
    case EntryColumn::Name: return entry.filename();
    case EntryColumn::DateModified: {
      const auto date = entry.dateModified();
      // An entry without a date still gets a visible cell text.
      if (!date) return "--";
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(date->time_since_epoch()).count();
      return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat);
    }
    case EntryColumn::Size: return readableByteCount(entry.uncompressedBytes(), ByteCountStyle::Plain);
    case EntryColumn::Kind: return cachedEntryKind(entry);
    case EntryColumn::Compressed: return readableByteCount(entry.compressedBytes(), ByteCountStyle::Plain);
    default: return {};
  }
}

EntryModelBase::EntryModelBase(QXZipRootFolder* root, QObject* parent) : QAbstractItemModel(parent), root_(root) {}

int EntryModelBase::columnCount(const QModelIndex&) const { return int(EntryColumn::Count); }

QVariant EntryModelBase::data(const QModelIndex& index, int role) const {
  // The models here store the entry itself in each index they create; a default index holds null
  // and yields no data.
  auto* entry = static_cast<QXZipEntry*>(index.internalPointer());
  if (!entry) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return entryColumnText(*entry, index.column());
    case Qt::AccessibleTextRole: return entry->filename();
    case EntryPointerRole: return QVariant::fromValue(entry);
    case IconNameRole: return cachedEntryIconName(*entry);
    case IsFolderRole: return entry->isFolder();
    case PathRole: return entry->path();
    case Qt::TextAlignmentRole:
      if (index.column() == int(EntryColumn::Size) || index.column() == int(EntryColumn::Compressed))
        return int(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    default: return {};
  }
}

QVariant EntryModelBase::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return entryColumnTitle(section);
  return {};
}

Qt::ItemFlags EntryModelBase::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

// ---- the folder shown ----

namespace {
// Whether `entry` is `folder` or lies below it.
bool isAtOrBelow(const QXZipEntry* entry, const QXZipEntry* folder) {
  // The walk starts at the entry itself, so a folder counts as being at or below itself.
  for (const QXZipEntry* e = entry; e; e = e->parent())
    if (e == folder) return true;
  return false;
}
}  // namespace

EntryFolderModel::EntryFolderModel(QXZipRootFolder* root, QObject* parent) : EntryModelBase(root, parent) {
  EntryTreeNotifier* n = root->treeNotifier();
  connect(n, &EntryTreeNotifier::childrenAboutToBeInserted, this, [this](QXZipFolder* f, int first, int last) {
    if (f != folder_ || !folder_) return;
    // Remembers that a begin call was made. The matching "done" signal is sent for other folders
    // too, and an end call without its begin would break the model protocol.
    inserting_ = true;
    beginInsertRows({}, first, last);
  });
  connect(n, &EntryTreeNotifier::childrenInserted, this, [this](QXZipFolder*, int, int) {
    if (!inserting_) return;
    inserting_ = false;
    endInsertRows();
  });
  connect(n, &EntryTreeNotifier::childrenAboutToBeRemoved, this, [this](QXZipFolder* f, int first, int last) {
    if (!folder_) return;
    if (f == folder_) {
      removing_ = true;
      beginRemoveRows({}, first, last);
      return;
    }
    // The shown folder goes away if a removed child is that folder or one of its ancestors. This
    // has to be found out before the removal, while the children and parent links are still in
    // place. With a/b/c shown, removing b from a empties the model and reports a as the folder
    // that lost it.
    for (int i = first; i <= last && i < f->countOfChildren(); ++i)
      if (isAtOrBelow(folder_, f->children()[i].get())) {
        beginResetModel();
        folder_ = nullptr;
        endResetModel();
        // Sent after the reset has ended, so a receiver may call setFolder at once without nesting
        // one reset in another.
        emit folderRemoved(f);
        return;
      }
  });
  connect(n, &EntryTreeNotifier::childrenRemoved, this, [this](QXZipFolder*, int, int) {
    if (!removing_) return;
    removing_ = false;
    endRemoveRows();
  });
  connect(n, &EntryTreeNotifier::entryKeysChanged, this, [this](QXZipEntry* e, const QStringList&) {
    // Only direct children have rows here; a change deeper down or to the shown folder itself
    // touches none.
    if (!folder_ || e->parent() != folder_) return;
    const int row = folder_->indexOfChild(e);
    if (row >= 0) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  });
  connect(n, &EntryTreeNotifier::treeReset, this, [this] {
    // The root outlives a tree reset and stays shown with its new children. Any other folder
    // belonged to the old tree, so its pointer is only compared here, not followed, and then
    // dropped.
    const bool lost = folder_ && folder_ != root_;
    beginResetModel();
    if (lost) folder_ = nullptr;
    endResetModel();
    if (lost) emit folderRemoved(root_);
  });
}

// Null is accepted and leaves the model without rows.
void EntryFolderModel::setFolder(QXZipFolder* folder) {
  if (folder == folder_) return;
  beginResetModel();
  folder_ = folder;
  endResetModel();
}

// The list has a single level: a valid parent has no children, whatever the entry under it is.
QModelIndex EntryFolderModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || !folder_ || row < 0 || row >= folder_->countOfChildren() || column < 0 ||
      column >= columnCount())
    return {};
  return createIndex(row, column, folder_->children()[row].get());
}

int EntryFolderModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !folder_ ? 0 : folder_->countOfChildren();
}

// ---- the folder tree ----

EntryTreeModel::EntryTreeModel(QXZipRootFolder* root, QObject* parent) : EntryModelBase(root, parent), top_(root) {
  EntryTreeNotifier* n = root->treeNotifier();
  connect(n, &EntryTreeNotifier::childrenAboutToBeInserted, this, [this](QXZipFolder* f, int first, int last) {
    // Cached row numbers go stale with any change of siblings, even in a folder that isn't shown,
    // so the cache is cleared before the visibility check.
    rows_.clear();
    if (!shows(f)) return;
    inserting_ = true;
    beginInsertRows(indexOfEntry(f), first, last);
  });
  connect(n, &EntryTreeNotifier::childrenInserted, this, [this](QXZipFolder*, int, int) {
    // Cleared a second time because views may ask for indexes during the begin call and refill the
    // cache with the old positions.
    rows_.clear();
    if (!inserting_) return;
    inserting_ = false;
    endInsertRows();
  });
  connect(n, &EntryTreeNotifier::childrenAboutToBeRemoved, this, [this](QXZipFolder* f, int first, int last) {
    rows_.clear();
    // Skipped when the root is the top, since the root is no one's child. Otherwise the top may be
    // inside a removed child, and a reset then takes the place of the row removal, so removing_
    // stays unset and the "done" signal does nothing.
    for (int i = first; top_ != root_ && i <= last && i < f->countOfChildren(); ++i)
      if (isAtOrBelow(top_, f->children()[i].get())) {
        // The top folder leaves the tree: show the whole archive.
        beginResetModel();
        top_ = root_;
        endResetModel();
        return;
      }
    if (!shows(f)) return;
    removing_ = true;
    beginRemoveRows(indexOfEntry(f), first, last);
  });
  connect(n, &EntryTreeNotifier::childrenRemoved, this, [this](QXZipFolder*, int, int) {
    rows_.clear();
    if (!removing_) return;
    removing_ = false;
    endRemoveRows();
  });
  connect(n, &EntryTreeNotifier::entryKeysChanged, this, [this](QXZipEntry* e, const QStringList&) {
    // Invalid for the top folder and for entries that are not shown, so those changes are passed
    // over.
    const QModelIndex at = indexOfEntry(e);
    if (at.isValid()) emit dataChanged(at, at.siblingAtColumn(columnCount() - 1));
  });
  connect(n, &EntryTreeNotifier::treeReset, this, [this] {
    beginResetModel();
    rows_.clear();
    top_ = root_;
    endResetModel();
  });
}

void EntryTreeModel::setTopFolder(QXZipFolder* folder) {
  // Null stands for the whole archive, so top_ is not set to null here.
  if (!folder) folder = root_;
  if (folder == top_) return;
  beginResetModel();
  top_ = folder;
  rows_.clear();
  endResetModel();
}

// Tells whether a folder's children are part of the tree. The climb must reach the top without
// passing a bundle, which keeps a bundle's contents hidden. The top is tested first, so a bundle
// chosen as top does show its children.
bool EntryTreeModel::shows(const QXZipFolder* folder) const {
  for (const QXZipFolder* f = folder; f; f = f->parent()) {
    if (f == top_) return true;
    if (f->isBundle()) return false;
  }
  return false;
}

// Finds an entry's position among its siblings from the cache, filling it on a miss. For the third
// of 1000 children, the first call stores all 1000 positions and later calls for its siblings are
// lookups. An entry without a parent, or not in its parent's list, gives -1.
int EntryTreeModel::rowOf(const QXZipEntry* entry) const {
  auto it = rows_.constFind(entry);
  if (it != rows_.constEnd()) return *it;
  QXZipFolder* p = entry->parent();
  if (!p) return -1;
  // One pass records every sibling, so a walk down a large folder stays linear.
  const EntryList& kids = p->children();
  for (int i = 0; i < kids.size(); ++i) rows_.insert(kids[i].get(), i);
  return rows_.value(entry, -1);
}

QModelIndex EntryTreeModel::indexOfEntry(const QXZipEntry* entry) const {
  // The top folder has no index of its own: it is what the invalid index stands for.
  if (!entry || entry == top_ || !entry->parent() || !shows(entry->parent())) return {};
  const int row = rowOf(entry);
  if (row < 0) return {};
  return createIndex(row, 0, const_cast<QXZipEntry*>(entry));
}

QModelIndex EntryTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column >= columnCount()) return {};
  const QXZipEntry* p = parent.isValid() ? static_cast<QXZipEntry*>(parent.internalPointer()) : top_;
  // This check must come before the cast, as a file entry is no QXZipFolder.
  if (!p->isFolder()) return {};
  auto* folder = static_cast<const QXZipFolder*>(p);
  if (!shows(folder) || row < 0 || row >= folder->countOfChildren()) return {};
  return createIndex(row, column, folder->children()[row].get());
}

QModelIndex EntryTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  auto* e = static_cast<QXZipEntry*>(child.internalPointer());
  QXZipFolder* p = e->parent();
  // Children of the top are the outermost rows, so their parent is the invalid index.
  if (!p || p == top_) return {};
  return indexOfEntry(p);
}

int EntryTreeModel::rowCount(const QModelIndex& parent) const {
  // Only column 0 carries children, as Qt's tree views expect; the invalid index has column -1 and
  // passes.
  if (parent.column() > 0) return 0;
  const QXZipEntry* p = parent.isValid() ? static_cast<QXZipEntry*>(parent.internalPointer()) : top_;
  if (!p->isFolder()) return 0;
  auto* folder = static_cast<const QXZipFolder*>(p);
  return shows(folder) ? folder->countOfChildren() : 0;
}

// A shown folder below the top reports children even when it is empty, while the top does so only
// if it has rows. A bundle below the top reports none, because shows() stops at it.
bool EntryTreeModel::hasChildren(const QModelIndex& parent) const {
  const QXZipEntry* p = parent.isValid() ? static_cast<QXZipEntry*>(parent.internalPointer()) : top_;
  return p->isFolder() && shows(static_cast<const QXZipFolder*>(p)) && parent.column() <= 0 &&
         (rowCount(parent) > 0 || parent.isValid());
}

// ---- every file ----

EntryFlatModel::EntryFlatModel(QXZipRootFolder* root, QObject* parent)
    : EntryModelBase(root, parent), rows_(root->subFilesOfChildren()) {
  EntryTreeNotifier* n = root->treeNotifier();
  // This signal has no "about to" partner: the root's list already holds the new files. The
  // model's own copy still has the old rows, so the begin call can be made before the rows change.
  connect(n, &EntryTreeNotifier::subFilesInserted, this, [this](int first, int last) {
    const EntryList& all = root_->subFilesOfChildren();
    // A range that doesn't fit the copy or the root's list can't be applied step by step, so the
    // whole list is taken over. With 5 rows, an insertion at 7 would leave a gap.
    if (first < 0 || first > rows_.size() || last < first || last >= all.size()) {
      beginResetModel();
      rows_ = all;
      endResetModel();
      return;
    }
    beginInsertRows({}, first, last);
    // Opens a gap of empty slots and fills it before the end call: first 2 and last 4 make three
    // slots.
    rows_.insert(first, last - first + 1, EntryPtr());
    for (int i = first; i <= last; ++i) rows_[i] = all[i];
    endInsertRows();
  });
  connect(n, &EntryTreeNotifier::subFilesRemoved, this, [this](int first, int last) {
    // The range is checked against the copy, which still holds the removed rows.
    if (first < 0 || last < first || last >= rows_.size()) {
      beginResetModel();
      rows_ = root_->subFilesOfChildren();
      endResetModel();
      return;
    }
    beginRemoveRows({}, first, last);
    rows_.remove(first, last - first + 1);
    endRemoveRows();
  });
  connect(n, &EntryTreeNotifier::entryKeysChanged, this, [this](QXZipEntry* e, const QStringList&) {
    // Plain folders are passed over before the linear search; a bundle is looked for like a file.
    if (e->isFolder() && !e->isBundle()) return;
    for (int i = 0; i < rows_.size(); ++i)
      if (rows_[i].get() == e) {
        emit dataChanged(index(i, 0), index(i, columnCount() - 1));
        return;
      }
  });
  connect(n, &EntryTreeNotifier::treeReset, this, [this] {
    beginResetModel();
    rows_ = root_->subFilesOfChildren();
    endResetModel();
  });
}

QModelIndex EntryFlatModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= rows_.size() || column < 0 || column >= columnCount()) return {};
  return createIndex(row, column, rows_[row].get());
}

int EntryFlatModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

}  // namespace quova
