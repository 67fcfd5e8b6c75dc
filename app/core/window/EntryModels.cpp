// Each model answers from the entry tree itself (the flat model from its mirror of the flat list) and
// turns the notifier's "about to" and "done" signals into begin and end calls of Qt's model protocol.
#include "core/window/EntryModels.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <utility>

#include "base/shell/TextUtilities.h"
#include "core/window/ByteCountText.h"
#include "core/window/EntrySortKeys.h"

namespace quova {

// The table is indexed by column, so it needs one tag for each column below Count, in the order of
// EntryColumn. Column 2 gives 4; a column outside the range gives -1.
qint64 sortTagForColumn(int column) {
  static const qint64 tags[] = {1, 2, 4, 5, 7};
  return column >= 0 && column < int(EntryColumn::Count) ? tags[column] : -1;
}

// Asks through the data role instead of reading internalPointer(), so an index of EntryListProxy
// works too: that proxy makes its indexes without a pointer, and the question is passed on to the
// source row.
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

// An entry without a date shows "--", while a column outside the enum gives an empty string. Date
// and sizes are formatted at each call; the kind comes from a cache.
QString entryColumnText(const QXZipEntry& entry, int column) {
  switch (EntryColumn(column)) {
    case EntryColumn::Name: return entry.filename();
    case EntryColumn::DateModified: {
      const auto date = entry.dateModified();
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

EntryModelBase::EntryModelBase(QXZipRootFolder* root, QObject* parent) : QAbstractItemModel(parent), root_(root) {
  // Single shot: the timer stays quiet after a publication until the next held row starts it
  // again.
  tick_.setSingleShot(true);
  tick_.setInterval(100);
  connect(&tick_, &QTimer::timeout, this, [this] { publishHeldRows(); });
}

void EntryModelBase::holdAppends(bool hold) {
  if (hold == hold_) return;
  if (!hold) {
    // The last rows go out while the hold still stands, so a hidden list takes them unsorted as it
    // took the earlier ones (it sorts when it comes into view) instead of sorting them on the spot.
    tick_.stop();
    publishHeldRows();
  }
  hold_ = hold;
}

void EntryModelBase::rowsHeld() {
  // A running timer is not restarted, so rows that keep coming cannot put the publication off:
  // those held at 0, 40 and 80 ms go out together about 100 ms after the first.
  if (!tick_.isActive()) tick_.start();
}

int EntryModelBase::columnCount(const QModelIndex&) const { return int(EntryColumn::Count); }

// The index carries the entry itself as its internal pointer, in each model here; a null one gives
// an empty value for every role.
QVariant EntryModelBase::data(const QModelIndex& index, int role) const {
  auto* entry = static_cast<QXZipEntry*>(index.internalPointer());
  if (!entry) return {};
  switch (role) {
    case Qt::DisplayRole: return entryColumnText(*entry, index.column());
    case Qt::ToolTipRole: return TextUtilities::plainToolTip(entryColumnText(*entry, index.column()));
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
  // The walk starts with the entry itself, so a folder counts as at or below itself; a null entry
  // gives false.
  for (const QXZipEntry* e = entry; e; e = e->parent())
    if (e == folder) return true;
  return false;
}
}  // namespace

EntryFolderModel::EntryFolderModel(QXZipRootFolder* root, QObject* parent) : EntryModelBase(root, parent) {
  EntryTreeNotifier* n = root->treeNotifier();
  connect(n, &EntryTreeNotifier::childrenAboutToBeInserted, this, [this](QXZipFolder* f, int first, int last) {
    // The notifier speaks for the whole tree; insertions into other folders do not concern this
    // list.
    if (f != folder_ || !folder_) return;
    // The signal comes before the insertion, so a first row equal to the present child count means
    // an append. Only an append can wait: it leaves the rows already announced at their places.
    if (hold_ && first == folder_->countOfChildren()) {
      // Only the first held row is noted; later appends just lengthen the tail. With 5 rows
      // announced and 3 more added in two steps, announced_ stays 5 and rows 5 to 7 go out
      // together.
      if (announced_ < 0) announced_ = first;
      rowsHeld();
      return;
    }
    // Held rows go out before any other insertion, because first and last count all children while
    // the views still know the shorter list.
    publishHeldRows();
    inserting_ = true;
    beginInsertRows({}, first, last);
  });
  connect(n, &EntryTreeNotifier::childrenInserted, this, [this](QXZipFolder*, int, int) {
    // The flag pairs the end call with a begin call. An insertion that was held, or made in
    // another folder, began nothing and must end nothing.
    if (!inserting_) return;
    inserting_ = false;
    endInsertRows();
  });
  connect(n, &EntryTreeNotifier::childrenAboutToBeRemoved, this, [this](QXZipFolder* f, int first, int last) {
    if (!folder_) return;
    // The range may reach into held rows, which the views must know before they can be told of
    // their removal.
    publishHeldRows();
    if (f == folder_) {
      removing_ = true;
      beginRemoveRows({}, first, last);
      return;
    }
    // The folder shown can also go with a folder above it, so each departing child is checked as a
    // possible ancestor. This happens while the children are still in place, and the list is left
    // empty until setFolder is called.
    for (int i = first; i <= last && i < f->countOfChildren(); ++i)
      if (isAtOrBelow(folder_, f->children()[i].get())) {
        beginResetModel();
        folder_ = nullptr;
        endResetModel();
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
    if (!folder_ || e->parent() != folder_) return;
    const int row = folder_->indexOfChild(e);
    // A held row is left out, as views do not know it yet; they read its current values when it is
    // announced.
    if (row >= 0 && row < rowCount()) emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  });
  connect(n, &EntryTreeNotifier::treeReset, this, [this] {
    const bool lost = folder_ && folder_ != root_;
    beginResetModel();
    if (lost) folder_ = nullptr;
    announced_ = -1;
    endResetModel();
    if (lost) emit folderRemoved(root_);
  });
}

void EntryFolderModel::setFolder(QXZipFolder* folder) {
  if (folder == folder_) return;
  beginResetModel();
  folder_ = folder;
  // The new folder is shown with its full child count, so a mark left from the old one would cut
  // its list short.
  announced_ = -1;
  endResetModel();
}

void EntryFolderModel::publishHeldRows() {
  if (announced_ < 0) return;
  const int from = announced_;
  if (!folder_ || folder_->countOfChildren() <= from) {
    // Nothing is left past the mark, so it is dropped without an announcement; an insertion of no
    // rows would break Qt's protocol.
    announced_ = -1;
    return;
  }
  beginInsertRows({}, from, folder_->countOfChildren() - 1);
  // The mark goes between the two calls because rowCount() reads it: the old count must hold while
  // the insertion begins, the new one when it ends. With a mark of 5 and 8 children the count
  // steps from 5 to 8 here.
  announced_ = -1;
  endInsertRows();
}

QModelIndex EntryFolderModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || !folder_ || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
    return {};
  return createIndex(row, column, folder_->children()[row].get());
}

int EntryFolderModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !folder_) return 0;
  // While rows are held the count stops at the first of them, so index() refuses them as well.
  return announced_ >= 0 ? announced_ : folder_->countOfChildren();
}

// ---- the folder tree ----

EntryTreeModel::EntryTreeModel(QXZipRootFolder* root, QObject* parent) : EntryModelBase(root, parent), top_(root) {
  EntryTreeNotifier* n = root->treeNotifier();
  connect(n, &EntryTreeNotifier::childrenAboutToBeInserted, this, [this](QXZipFolder* f, int first, int last) {
    if (!shows(f)) return;
    if (hold_ && first == f->countOfChildren()) {
      // Rows of a folder that is itself not announced yet come with it.
      if (isAnnounced(f) && !announced_.contains(f)) announced_.insert(f, first);
      // The timer starts for an unannounced folder too, though no mark is kept for it; its
      // children appear once the folder's own row is published.
      rowsHeld();
      return;
    }
    publishHeldRows();
    inserting_ = true;
    // For the top folder indexOfEntry() gives an invalid index, which is how Qt names the root.
    // The held rows were published just before, so any other shown folder has a valid index by
    // now.
    beginInsertRows(indexOfEntry(f), first, last);
  });
  connect(n, &EntryTreeNotifier::childrenInserted, this, [this](QXZipFolder* f, int first, int) {
    // Rows from the insertion point on have moved, so they are recorded again, even for a held or
    // hidden insertion. This comes before endInsertRows(), whose listeners may ask for rows. A
    // folder not yet indexed waits for its first question in rowOf().
    if (indexed_.contains(f)) recordRows(f, first);
    if (!inserting_) return;
    inserting_ = false;
    endInsertRows();
  });
  connect(n, &EntryTreeNotifier::childrenAboutToBeRemoved, this, [this](QXZipFolder* f, int first, int last) {
    publishHeldRows();
    // The departing entries are kept in a list of their own, so that their records can be cleared
    // after the tree has let them go. Until then the records stay, as parent() may still be asked
    // about indexes below them.
    gone_ = f->children().mid(first, last - first + 1);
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
  connect(n, &EntryTreeNotifier::childrenRemoved, this, [this](QXZipFolder* f, int first, int) {
    // Departed entries are forgotten first, then the rows after them are numbered again. Taking
    // rows 2 and 3 from six children turns the old rows 4 and 5 into 2 and 3.
    for (const EntryPtr& e : std::exchange(gone_, {})) forgetRows(e.get());
    if (indexed_.contains(f)) recordRows(f, first);
    if (!removing_) return;
    removing_ = false;
    endRemoveRows();
  });
  connect(n, &EntryTreeNotifier::entryKeysChanged, this, [this](QXZipEntry* e, const QStringList&) {
    // A hidden, held or top entry gives an invalid index here, so its change is not announced.
    const QModelIndex at = indexOfEntry(e);
    if (at.isValid()) emit dataChanged(at, at.siblingAtColumn(columnCount() - 1));
  });
  connect(n, &EntryTreeNotifier::treeReset, this, [this] {
    beginResetModel();
    // The records are keyed by entry address, so none may be carried over to the entries of the
    // new tree.
    rows_.clear();
    indexed_.clear();
    announced_.clear();
    top_ = root_;
    endResetModel();
  });
}

void EntryTreeModel::setTopFolder(QXZipFolder* folder) {
  // A null folder stands for the whole archive.
  if (!folder) folder = root_;
  if (folder == top_) return;
  beginResetModel();
  top_ = folder;
  // The marks belong to the old view and the reset shows full counts. The row records can stay,
  // since an entry's row within its parent does not depend on the top folder.
  announced_.clear();
  endResetModel();
}

void EntryTreeModel::publishHeldRows() {
  while (!announced_.isEmpty()) {
    // The map is read afresh on each round, with no iterator kept across the signals, whose
    // listeners may change it. Any order will do: a folder is entered only when its own row is
    // announced, so its index can be made.
    const auto it = announced_.begin();
    const QXZipFolder* f = it.key();
    const int from = it.value();
    if (f->countOfChildren() <= from) {
      announced_.erase(it);
      continue;
    }
    beginInsertRows(indexOfEntry(f), from, f->countOfChildren() - 1);
    // As in the folder model, the mark goes between begin and end, so that announcedCount()
    // changes from the old count to the full one there.
    announced_.remove(f);
    endInsertRows();
  }
}

bool EntryTreeModel::shows(const QXZipFolder* folder) const {
  for (const QXZipFolder* f = folder; f; f = f->parent()) {
    // The top is tested before the bundle check, so a bundle opened as the top folder shows its
    // contents, while one met further down hides them.
    if (f == top_) return true;
    if (f->isBundle()) return false;
  }
  return false;
}

int EntryTreeModel::announcedCount(const QXZipFolder* folder) const {
  const auto it = announced_.constFind(folder);
  return it != announced_.constEnd() ? *it : folder->countOfChildren();
}

bool EntryTreeModel::isAnnounced(const QXZipEntry* entry) const {
  if (announced_.isEmpty()) return true;
  // Each step up to the top must be announced. If a folder has announced 3 rows, the child at row
  // 3 and everything below it count as unannounced.
  for (const QXZipEntry* e = entry; e && e != top_; e = e->parent()) {
    const QXZipFolder* p = e->parent();
    if (!p) return false;
    if (rowOf(e) >= announcedCount(p)) return false;
  }
  return true;
}

// A start above 0 is meant for a folder already indexed, since the rows before it are not recorded
// here; both notifier handlers check that first. Inserting overwrites the old row of an entry that
// moved.
void EntryTreeModel::recordRows(const QXZipFolder* folder, int from) const {
  const EntryList& kids = folder->children();
  rows_.reserve(rows_.size() + kids.size() - from);
  for (int i = std::max(0, from); i < kids.size(); ++i) rows_.insert(kids[i].get(), i);
  indexed_.insert(folder);
}

void EntryTreeModel::forgetRows(const QXZipEntry* entry) {
  // A departing entry's address may come back as a new entry: nothing below it stays recorded.
  rows_.remove(entry);
  // The whole subtree goes, including the folder's marks in indexed_ and announced_, which are
  // keyed by address as well.
  if (!entry->isFolder()) return;
  auto* folder = static_cast<const QXZipFolder*>(entry);
  indexed_.remove(folder);
  announced_.remove(folder);
  for (const auto& child : folder->children()) forgetRows(child.get());
}

int EntryTreeModel::rowOf(const QXZipEntry* entry) const {
  auto it = rows_.constFind(entry);
  if (it != rows_.constEnd()) return *it;
  QXZipFolder* p = entry->parent();
  // If the parent is indexed and the entry still has no record, walking the children again would
  // not help. Otherwise the first question records all siblings at once, so asking for each child
  // in turn costs one walk.
  if (!p || indexed_.contains(p)) return -1;
  recordRows(p, 0);
  return rows_.value(entry, -1);
}

QModelIndex EntryTreeModel::indexOfEntry(const QXZipEntry* entry) const {
  // Visibility is checked before the row, so a question about a hidden entry does not index its
  // folder.
  if (!entry || entry == top_ || !entry->parent() || !shows(entry->parent())) return {};
  const int row = rowOf(entry);
  if (row < 0 || !isAnnounced(entry)) return {};
  return createIndex(row, 0, const_cast<QXZipEntry*>(entry));
}

QModelIndex EntryTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column < 0 || column >= columnCount()) return {};
  const QXZipEntry* p = parent.isValid() ? static_cast<QXZipEntry*>(parent.internalPointer()) : top_;
  if (!p->isFolder()) return {};
  auto* folder = static_cast<const QXZipFolder*>(p);
  if (!shows(folder) || row < 0 || row >= announcedCount(folder)) return {};
  return createIndex(row, column, folder->children()[row].get());
}

QModelIndex EntryTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  auto* e = static_cast<QXZipEntry*>(child.internalPointer());
  QXZipFolder* p = e->parent();
  // Children of the top folder have the invalid index as parent, even when the top lies deep in
  // the archive.
  if (!p || p == top_) return {};
  return indexOfEntry(p);
}

int EntryTreeModel::rowCount(const QModelIndex& parent) const {
  // By Qt's convention only column 0 has children; the invalid root index has column -1 and
  // passes.
  if (parent.column() > 0) return 0;
  const QXZipEntry* p = parent.isValid() ? static_cast<QXZipEntry*>(parent.internalPointer()) : top_;
  if (!p->isFolder()) return 0;
  auto* folder = static_cast<const QXZipFolder*>(p);
  return shows(folder) ? announcedCount(folder) : 0;
}

bool EntryTreeModel::hasChildren(const QModelIndex& parent) const {
  const QXZipEntry* p = parent.isValid() ? static_cast<QXZipEntry*>(parent.internalPointer()) : top_;
  // A shown folder claims children even when empty, whereas the root does so only when it has
  // rows. A bundle below the top claims none.
  return p->isFolder() && shows(static_cast<const QXZipFolder*>(p)) && parent.column() <= 0 &&
         (rowCount(parent) > 0 || parent.isValid());
}

// ---- every file ----

EntryFlatModel::EntryFlatModel(QXZipRootFolder* root, QObject* parent)
    : EntryModelBase(root, parent), rows_(root->subFilesOfChildren()) {
  EntryTreeNotifier* n = root->treeNotifier();
  const auto reset = [this] {
    beginResetModel();
    rows_ = root_->subFilesOfChildren();
    endResetModel();
  };
  connect(n, &EntryTreeNotifier::subFilesInserted, this, [this, reset](int first, int last) {
    // This signal comes after the change, so the tree's list already holds the new rows while
    // rows_ is still the list the views know.
    const EntryList& all = root_->subFilesOfChildren();
    // No mark is needed: held rows are those past the end of rows_. With 10 rows here, appends of
    // 10 to 12 and then 13 to 14 both wait, and publishHeldRows() announces 10 to 14.
    if (hold_ && first >= rows_.size() && last == all.size() - 1) {
      rowsHeld();  // the list past rows_ waits for its announcement
      return;
    }
    // Anything but the rows_ mirror plus these rows (held rows before them, a stray range) resets.
    if (first < 0 || first > rows_.size() || last < first || last >= all.size() ||
        all.size() - rows_.size() != last - first + 1) {
      reset();
      return;
    }
    beginInsertRows({}, first, last);
    // The gap is opened in one step and then filled, so the rows after it move once. It lies
    // between begin and end because rowCount() reads rows_.
    rows_.insert(first, last - first + 1, EntryPtr());
    for (int i = first; i <= last; ++i) rows_[i] = all[i];
    endInsertRows();
  });
  connect(n, &EntryTreeNotifier::subFilesRemoved, this, [this, reset](int first, int last) {
    // A range reaching into held rows is unknown to the views, so the whole list is taken anew. A
    // removal before them leaves rows_ the front part of the tree's list, which holding relies on.
    if (first < 0 || last < first || last >= rows_.size()) {
      reset();
      return;
    }
    beginRemoveRows({}, first, last);
    rows_.remove(first, last - first + 1);
    endRemoveRows();
  });
  connect(n, &EntryTreeNotifier::entryKeysChanged, this, [this](QXZipEntry* e, const QStringList&) {
    // Plain folders are not in the flat list, so the search for them is spared; bundles are listed
    // like files.
    if (e->isFolder() && !e->isBundle()) return;
    if (const int i = rowOf(e); i >= 0) emit dataChanged(index(i, 0), index(i, columnCount() - 1));
  });
  // The list is let go before it changes, so the tree changes it in place instead of copying it.
  connect(n, &EntryTreeNotifier::subFilesAboutToBeReplaced, this, [this] {
    // The reset is begun once, however often the replacement is announced before it is done.
    if (replacing_) return;
    beginResetModel();
    replacing_ = true;
    rows_ = EntryList();  // clear() of a shared list would allocate a new one as large
  });
  connect(n, &EntryTreeNotifier::subFilesReplaced, this, [this, reset] {
    // With no reset open, a complete one is made, so that begin and end stay paired.
    if (!std::exchange(replacing_, false)) return reset();
    rows_ = root_->subFilesOfChildren();
    endResetModel();
  });
  connect(n, &EntryTreeNotifier::treeReset, this, reset);
}

int EntryFlatModel::rowOf(const QXZipEntry* entry) const {
  // A remembered row counts only if the entry still sits there. An outdated index can therefore
  // cost time but not give a wrong row, and after an append the earlier entries are still found
  // without a rebuild.
  const auto fits = [&](int row) { return row >= 0 && row < rows_.size() && rows_[row].get() == entry; };
  if (const auto it = rowIndex_.constFind(entry); it != rowIndex_.constEnd() && fits(*it)) return *it;
  if (indexedRows_ == std::pair{rows_.size(), static_cast<const void*>(rows_.constData())}) {
    // The rows may have changed in place since: the walk, as without an index.
    for (int i = 0; i < rows_.size(); ++i)
      if (rows_[i].get() == entry) return i;
    return -1;
  }
  // The size or the buffer differs from what was indexed, so the index is made again; the next
  // questions are then single lookups.
  rowIndex_.clear();
  rowIndex_.reserve(rows_.size());
  for (int i = 0; i < rows_.size(); ++i) rowIndex_.insert(rows_[i].get(), i);
  indexedRows_ = {rows_.size(), rows_.constData()};
  const int row = rowIndex_.value(entry, -1);
  return fits(row) ? row : -1;
}

void EntryFlatModel::publishHeldRows() {
  const EntryList& all = root_->subFilesOfChildren();
  // The length of rows_ is the number of rows announced, so the tail of the tree's list from there
  // is what was held; if there is none, nothing is sent.
  const int from = int(rows_.size());
  if (all.size() <= from) return;
  beginInsertRows({}, from, int(all.size()) - 1);
  rows_.append(all.mid(from));
  endInsertRows();
}

QModelIndex EntryFlatModel::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= rows_.size() || column < 0 || column >= columnCount()) return {};
  return createIndex(row, column, rows_[row].get());
}

int EntryFlatModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

}  // namespace quova
