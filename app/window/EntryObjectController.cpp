// The proxy compares entries by the descriptor's key; Qt keeps the sort as rows come and go.
#include "window/EntryObjectController.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <numeric>

namespace quova {

EntrySortProxy::EntrySortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
  auto forget = [this] {
    if (names_.isEmpty()) return;
    // A hundred thousand texts take milliseconds to free: a pool thread frees them.
    QThreadPool::globalInstance()->start([old = std::exchange(names_, {})]() mutable { old.clear(); });
  };
  connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this, forget] {
    QAbstractItemModel* m = sourceModel();
    entrySource_ = qobject_cast<const EntryModelBase*>(m);
    flatSource_ = qobject_cast<EntryFolderModel*>(m) || qobject_cast<EntryFlatModel*>(m);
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
  if (flatSource_) return !parent.isValid() && sourceModel()->rowCount() > 0;
  const QModelIndex source = mapToSource(parent);
  if (parent.isValid() && !source.isValid()) return false;
  return sourceModel()->hasChildren(source);
}

void EntrySortProxy::setRowFilter(std::function<bool(const QXZipEntry&)> filter) {
  // No filter after none changes nothing: every row is looked at again only for a real change.
  if (!filter && !filter_) return;
  filter_ = std::move(filter);
  invalidateFilter();
}

void EntrySortProxy::addRowKeys(RowKeys& keys, int from, int to) const {
  QAbstractItemModel* m = sourceModel();
  const bool text = fastKey_ == FastKey::Name || fastKey_ == FastKey::Kind;
  for (int i = from; i < to; ++i) {
    const auto* e = static_cast<const QXZipEntry*>(m->index(i, 0).internalPointer());
    if (text)
      keys.texts << (!e ? QString() : fastKey_ == FastKey::Kind ? cachedEntryKind(*e) : e->filename());
    else
      keys.numbers.push_back(!e ? 0 : fastKey_ == FastKey::Uncompressed ? e->uncompressedBytes() : e->compressedBytes());
  }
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
  if (entrySource_ && entrySource_->holdsAppends() && !dynamicSortFilter()) return false;
  if (!ranks_.empty()) {
    const auto l = std::size_t(left.row()), r = std::size_t(right.row());
    if (l < ranks_.size() && r < ranks_.size()) return ranks_[l] < ranks_[r];
  }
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
  // Rows that come, go or move change the source rows an arrangement ranks (a row's changed data
  // keeps its row: the dynamic sort places it once the arrangement is in).
  const auto changed = [this] { ++changes_; };
  for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(model_, sig, this, changed);
  connect(model_, &QAbstractItemModel::rowsMoved, this, changed);
  connect(model_, &QAbstractItemModel::modelReset, this, changed);
  connect(model_, &QAbstractItemModel::layoutChanged, this, changed);
  keepOrderOverResets();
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

void EntryObjectController::keepOrderOverResets() {
  // Connected before the proxy is, so these run before it hears of the change.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    places_.clear();
    proxy_->setRanks({});
    if (qobject_cast<EntryTreeModel*>(model_) || proxy_->sortColumn() < 0 || model_->rowCount() <= kArrangeApartRows)
      return;
    const int n = model_->rowCount();
    places_.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
      const QModelIndex source = model_->index(i, 0);
      places_.push_back({static_cast<const QXZipEntry*>(source.internalPointer()), proxy_->mapFromSource(source).row()});
    }
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    const std::vector<Place> places = std::exchange(places_, {});
    const int n = model_->rowCount();
    if (places.empty() || std::size_t(n) > places.size()) return;
    const bool ascending = proxy_->sortOrder() == Qt::AscendingOrder;
    const int count = int(places.size());
    std::vector<int> ranks(static_cast<std::size_t>(n));
    // Rows taken away leave the others in their order: each row is found by walking on through the
    // old ones. Rows in another order are looked up.
    QHash<const QXZipEntry*, int> byEntry;
    std::size_t j = 0;
    for (int i = 0; i < n; ++i) {
      const auto* entry = static_cast<const QXZipEntry*>(model_->index(i, 0).internalPointer());
      int place = -1;
      if (byEntry.isEmpty()) {
        const std::size_t from = j;
        while (j < places.size() && places[j].entry != entry) ++j;
        if (j < places.size()) {
          place = places[j++].place;
        } else {
          byEntry.reserve(count);
          for (const Place& p : places) byEntry.insert(p.entry, p.place);
          j = from;
        }
      }
      if (!byEntry.isEmpty()) place = byEntry.value(entry, -1);
      if (place < 0) return;  // a row that was not shown: sorted as usual
      ranks[std::size_t(i)] = ascending ? place : count - 1 - place;
    }
    proxy_->setRanks(std::move(ranks));
    // Until the rows change again, at most for this turn of the event loop.
    QTimer::singleShot(0, this, [this] { proxy_->setRanks({}); });
  });
  const auto drop = [this] {
    places_.clear();
    proxy_->setRanks({});
  };
  for (auto sig : {&QAbstractItemModel::rowsAboutToBeInserted, &QAbstractItemModel::rowsAboutToBeRemoved})
    connect(model_, sig, this, drop);
  connect(model_, &QAbstractItemModel::rowsAboutToBeMoved, this, drop);
  connect(model_, &QAbstractItemModel::layoutAboutToBeChanged, this, drop);
  connect(model_, &QAbstractItemModel::dataChanged, this, drop);
  // The proxy sorts the rows taken again while the ranks stand.
  connect(proxy_, &QAbstractItemModel::modelReset, this, [this] { proxy_->rowCount(); });
}

void EntryObjectController::applySort() {
  // While the list is arranged apart, its end sorts it by the descriptor as it is then.
  if (!sort_->isSet() || arranging_) return;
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

bool EntryObjectController::contentHasFolder() const {
  const int n = model_->rowCount();
  for (int i = 0; i < n; ++i)
    if (const auto* e = static_cast<const QXZipEntry*>(model_->index(i, 0).internalPointer()); e && e->isFolder())
      return true;
  return false;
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
  // A list's selection of whole rows is read from its ranges: asking each of ten thousand rows whether
  // every column is selected took milliseconds at each menu validation. Anything else goes by paths.
  const QItemSelection ranges = selection_->selection();
  const int lastColumn = proxy_->columnCount() - 1;
  bool wholeTopRows = true;
  for (const QItemSelectionRange& r : ranges)
    wholeTopRows = wholeTopRows && !r.parent().isValid() && r.left() == 0 && r.right() == lastColumn;
  if (!wholeTopRows) {
    for (const QList<int>& p : selectionIndexPaths()) out << entryOfIndex(indexAtPath(p));
    return out;
  }
  std::vector<int> rows;
  for (const QItemSelectionRange& r : ranges)
    for (int row = r.top(); row <= r.bottom(); ++row) rows.push_back(row);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  out.reserve(qsizetype(rows.size()));
  for (int row : rows) out << entryOfIndex(proxy_->index(row, 0));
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
  wantSorting_ = on;
  if (proxy_->dynamicSortFilter() == on) return;
  if (!on) {
    proxy_->setDynamicSortFilter(false);
    return;
  }
  if (arranging_) return;  // the arrangement under way turns it on when it is done
  if (sort_ && sort_->isSet() && model_->rowCount() > kArrangeApartRows && !model_->holdsAppends()) {
    proxy_->setKey(sort_->key());
    if (proxy_->keySortsApart()) {
      arrangeApart();
      return;
    }
  }
  sortNow({});
}

void EntryObjectController::sortNow(std::vector<int> ranks) {
  proxy_->setRanks(std::move(ranks));
  // Turning dynamic sorting on sorts by the proxy's column and order: one sort when they are the
  // descriptor's already, else the descriptor's sort after it (none first while no column is set).
  if (sort_ && sort_->isSet()) {
    proxy_->setKey(sort_->key());
    const Qt::SortOrder order = sort_->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    const bool same = proxy_->sortColumn() == 0 && proxy_->sortOrder() == order;
    proxy_->setDynamicSortFilter(true);
    if (!same) proxy_->sort(0, order);
  } else {
    proxy_->setDynamicSortFilter(true);
  }
  proxy_->setRanks({});
}

void EntryObjectController::arrangeApart() {
  arranging_ = true;
  auto keys = std::make_shared<EntrySortProxy::RowKeys>();
  keys->key = sort_->key();
  takeKeys(keys, 0, changes_);
}

void EntryObjectController::takeKeys(std::shared_ptr<EntrySortProxy::RowKeys> keys, int from, quint64 changes) {
  if (!wantSorting_ || proxy_->dynamicSortFilter()) {
    arranging_ = false;
    emit arranged();
    return;
  }
  // Rows that came or went between two slices: the keys are taken again from the start.
  if (changes != changes_) {
    arrangeApart();
    return;
  }
  const int n = model_->rowCount();
  const int to = std::min(n, from + kKeysPerTurn);
  proxy_->addRowKeys(*keys, from, to);
  if (to < n) {
    QTimer::singleShot(0, this, [this, keys, to, changes] { takeKeys(keys, to, changes); });
    return;
  }
  sortKeysApart(std::move(keys), changes);
}

void EntryObjectController::sortKeysApart(std::shared_ptr<EntrySortProxy::RowKeys> keys, quint64 changes) {
  // The sort runs on a pool thread over the copies; its order comes back as each source row's rank.
  // Equal keys keep the source's order in the direction shown, as the proxy's own stable sort keeps
  // them (it reads the ranks backwards for a descending sort).
  const QString key = keys->key;
  const bool ascending = sort_->ascending();
  QPointer<EntryObjectController> self(this);
  QThreadPool::globalInstance()->start([keys, changes, key, ascending, self] {
    const bool text = !keys->texts.isEmpty();
    const std::size_t n = text ? std::size_t(keys->texts.size()) : keys->numbers.size();
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const auto tie = [ascending](int a, int b) { return ascending ? a < b : a > b; };
    if (text)
      std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys->texts[a].compare(keys->texts[b], Qt::CaseInsensitive);
        return c != 0 ? c < 0 : tie(a, b);
      });
    else
      std::sort(order.begin(), order.end(), [&](int a, int b) {
        return keys->numbers[a] != keys->numbers[b] ? keys->numbers[a] < keys->numbers[b] : tie(a, b);
      });
    std::vector<int> ranks(n);
    for (std::size_t i = 0; i < n; ++i) ranks[std::size_t(order[i])] = int(i);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, changes, key, ascending, ranks = std::move(ranks)]() mutable {
          if (!self) return;
          self->arranging_ = false;
          if (!self->wantSorting_ || self->proxy_->dynamicSortFilter()) {
            emit self->arranged();
            return;
          }
          // Rows that came, went or moved meanwhile, or another sort: the ranks no longer fit, so the
          // list is arranged again.
          if (changes != self->changes_ || key != self->sort_->key() || ascending != self->sort_->ascending() ||
              ranks.size() != std::size_t(self->model_->rowCount())) {
            self->setDynamicSorting(true);
            return;
          }
          self->sortNow(std::move(ranks));
          emit self->arranged();
        },
        Qt::QueuedConnection);
  });
}

void EntryObjectController::clearSelection() {
  if (selection_->hasSelection()) selection_->clearSelection();
}

}  // namespace quova
