// The proxy compares entries by the descriptor's key; Qt keeps the sort as rows come and go.
#include "window/EntryObjectController.h"

#include <algorithm>

namespace quova {

EntrySortProxy::EntrySortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
  auto forget = [this] { names_.clear(); };
  connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this, forget] {
    QAbstractItemModel* m = sourceModel();
    if (!m) return;
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(m, &QAbstractItemModel::dataChanged, this, forget);
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(m, &QAbstractItemModel::modelReset, this, forget);
  });
}

QString EntrySortProxy::nameOf(const QXZipEntry* entry) const {
  auto it = names_.find(entry);
  if (it == names_.end()) it = names_.insert(entry, fastKey_ == FastKey::Kind ? cachedEntryKind(*entry) : entry->filename());
  return *it;
}

bool EntrySortProxy::hasChildren(const QModelIndex& parent) const {
  if (!sourceModel()) return false;
  const QModelIndex source = mapToSource(parent);
  if (parent.isValid() && !source.isValid()) return false;
  return sourceModel()->hasChildren(source);
}

void EntrySortProxy::setRowFilter(std::function<bool(const QXZipEntry&)> filter) {
  filter_ = std::move(filter);
  invalidateFilter();
}

bool EntrySortProxy::filterAcceptsRow(int row, const QModelIndex& parent) const {
  if (!filter_) return true;
  const QModelIndex source = sourceModel()->index(row, 0, parent);
  const auto* entry = static_cast<const QXZipEntry*>(source.internalPointer());
  return !entry || filter_(*entry);
}

bool EntrySortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  auto* a = static_cast<QXZipEntry*>(left.internalPointer());
  auto* b = static_cast<QXZipEntry*>(right.internalPointer());
  if (!a || !b) return false;
  // A hidden list takes a load's rows as they come (it is sorted when it comes into view): its batches
  // are not sorted either.
  if (!dynamicSortFilter())
    if (auto* m = qobject_cast<const EntryModelBase*>(sourceModel()); m && m->holdsAppends()) return false;
  switch (fastKey_) {
    case FastKey::Name:
    case FastKey::Kind: return nameOf(a).compare(nameOf(b), Qt::CaseInsensitive) < 0;
    case FastKey::Uncompressed: return a->uncompressedBytes() < b->uncompressedBytes();
    case FastKey::Compressed: return a->compressedBytes() < b->compressedBytes();
    case FastKey::Other: break;
  }
  return compareEntriesByKey(*a, *b, key_) < 0;
}

EntryObjectController::EntryObjectController(EntryModelBase* model, EntrySortDescriptor* sort, QObject* parent)
    : QObject(parent), model_(model), sort_(sort), proxy_(new EntrySortProxy(this)) {
  model_->setParent(this);
  proxy_->setSourceModel(model_);
  proxy_->setDynamicSortFilter(true);
  selection_ = new QItemSelectionModel(proxy_, this);
  connect(selection_, &QItemSelectionModel::selectionChanged, this, &EntryObjectController::selectionChanged);
  connect(proxy_, &QAbstractItemModel::modelReset, this, &EntryObjectController::selectionChanged);
  if (sort_) {
    connect(sort_, &EntrySortDescriptor::changed, this, &EntryObjectController::applySort);
    applySort();
  }
}

void EntryObjectController::applySort() {
  if (!sort_->isSet()) return;
  proxy_->setKey(sort_->key());
  // One sort per change: a new direction sorts by itself; the same direction with a new key needs the
  // rows sorted again.
  const Qt::SortOrder order = sort_->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
  if (proxy_->sortColumn() == 0 && proxy_->sortOrder() == order)
    proxy_->invalidate();
  else
    proxy_->sort(0, order);
}

QList<QXZipEntry*> EntryObjectController::arrangedObjects() const {
  QList<QXZipEntry*> out;
  const int n = proxy_->rowCount();
  out.reserve(n);
  for (int i = 0; i < n; ++i) out << entryOfIndex(proxy_->index(i, 0));
  return out;
}

QList<QXZipEntry*> EntryObjectController::content() const {
  QList<QXZipEntry*> out;
  const int n = model_->rowCount();
  for (int i = 0; i < n; ++i) out << entryOfIndex(model_->index(i, 0));
  return out;
}

QList<int> EntryObjectController::indexPathOf(const QModelIndex& arranged) const {
  QList<int> path;
  for (QModelIndex i = arranged; i.isValid(); i = i.parent()) path.prepend(i.row());
  return path;
}

QModelIndex EntryObjectController::indexAtPath(const QList<int>& path) const {
  QModelIndex at;
  for (int row : path) {
    at = proxy_->index(row, 0, at);
    if (!at.isValid()) return {};
  }
  return at;
}

QList<QList<int>> EntryObjectController::selectionIndexPaths() const {
  QList<QList<int>> paths;
  for (const QModelIndex& i : selection_->selectedRows(0)) paths << indexPathOf(i);
  std::sort(paths.begin(), paths.end());
  return paths;
}

QList<QXZipEntry*> EntryObjectController::selectedObjects() const {
  QList<QXZipEntry*> out;
  for (const QList<int>& p : selectionIndexPaths()) out << entryOfIndex(indexAtPath(p));
  return out;
}

void EntryObjectController::setSelectionIndexPaths(const QList<QList<int>>& paths) {
  QItemSelection s;
  for (const auto& p : paths) {
    const QModelIndex i = indexAtPath(p);
    if (i.isValid()) s.select(i, i.siblingAtColumn(proxy_->columnCount() - 1));
  }
  selection_->select(s, QItemSelectionModel::ClearAndSelect);
  if (!paths.isEmpty()) selection_->setCurrentIndex(indexAtPath(paths.first()), QItemSelectionModel::NoUpdate);
}

QModelIndex EntryObjectController::arrangedIndexOf(const QXZipEntry* entry) const {
  if (!entry) return {};
  if (auto* tree = qobject_cast<EntryTreeModel*>(model_)) return proxy_->mapFromSource(tree->indexOfEntry(entry));
  const int n = model_->rowCount();
  for (int i = 0; i < n; ++i) {
    const QModelIndex s = model_->index(i, 0);
    if (s.internalPointer() == entry) return proxy_->mapFromSource(s);
  }
  return {};
}

void EntryObjectController::setSelectedObjects(const QList<QXZipEntry*>& entries) {
  QItemSelection s;
  for (QXZipEntry* e : entries) {
    const QModelIndex i = arrangedIndexOf(e);
    if (i.isValid()) s.select(i, i.siblingAtColumn(proxy_->columnCount() - 1));
  }
  selection_->select(s, QItemSelectionModel::ClearAndSelect);
}

void EntryObjectController::setDynamicSorting(bool on) {
  if (proxy_->dynamicSortFilter() == on) return;
  proxy_->setDynamicSortFilter(on);
  if (on) applySort();
}

void EntryObjectController::clearSelection() {
  if (selection_->hasSelection()) selection_->clearSelection();
}

}  // namespace quova
