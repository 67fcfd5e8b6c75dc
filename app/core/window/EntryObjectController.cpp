// The proxies compare entries by the descriptor's key and keep the sort as rows come and go.
#include "core/window/EntryObjectController.h"

#include "core/window/EntryListProxy.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <numeric>

namespace quova {

EntrySortProxy::EntrySortProxy(QObject* parent) : QSortFilterProxyModel(parent) {
  connect(this, &QAbstractProxyModel::sourceModelChanged, this, [this] {
    QAbstractItemModel* m = sourceModel();
    entrySource_ = qobject_cast<const EntryModelBase*>(m);
    if (!m) return;
    const auto forget = [this] { order_.forgetTexts(); };
    connect(m, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(m, &QAbstractItemModel::dataChanged, this, forget);
    connect(m, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(m, &QAbstractItemModel::modelReset, this, forget);
  });
}

bool EntrySortProxy::hasChildren(const QModelIndex& parent) const {
  if (!sourceModel()) return false;
  const QModelIndex source = mapToSource(parent);
  if (parent.isValid() && !source.isValid()) return false;
  return sourceModel()->hasChildren(source);
}

bool EntrySortProxy::filterAcceptsRow(int row, const QModelIndex& parent) const {
  return order_.accepts(static_cast<const QXZipEntry*>(sourceModel()->index(row, 0, parent).internalPointer()));
}

bool EntrySortProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  // A hidden tree takes a load's rows as they come (it is sorted when it comes into view): its batches
  // are not sorted either.
  if (entrySource_ && entrySource_->holdsAppends() && !dynamicSortFilter()) return false;
  return order_.less(static_cast<const QXZipEntry*>(left.internalPointer()),
                     static_cast<const QXZipEntry*>(right.internalPointer()), left.row(), right.row());
}

EntryObjectController::EntryObjectController(EntryModelBase* model, EntrySortDescriptor* sort, QObject* parent)
    : QObject(parent), model_(model), sort_(sort) {
  model_->setParent(this);
  if (qobject_cast<EntryTreeModel*>(model_)) {
    auto* tree = new EntrySortProxy(this);
    arranger_ = tree;
  } else {
    arranger_ = new EntryListProxy(this);
  }
  proxy_ = arranger_->proxyModel();
  // Rows that come, go or move change the source rows an arrangement ranks (a row's changed data
  // keeps its row: the dynamic sort places it once the arrangement is in).
  const auto changed = [this] { ++changes_; };
  for (auto sig : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
    connect(model_, sig, this, changed);
  connect(model_, &QAbstractItemModel::rowsMoved, this, changed);
  connect(model_, &QAbstractItemModel::modelReset, this, changed);
  connect(model_, &QAbstractItemModel::layoutChanged, this, changed);
  proxy_->setSourceModel(model_);
  arranger_->setKeepsArranging(true);
  selection_ = new QItemSelectionModel(proxy_, this);
  connect(selection_, &QItemSelectionModel::selectionChanged, this, &EntryObjectController::selectionChanged);
  connect(proxy_, &QAbstractItemModel::modelReset, this, &EntryObjectController::selectionChanged);
  if (sort_) {
    connect(sort_, &EntrySortDescriptor::changed, this, &EntryObjectController::applySort);
    applySort();
  }
}

void EntryObjectController::applySort() {
  // While the list is arranged apart, its end sorts it by the descriptor as it is then.
  if (!sort_->isSet() || arranging_) return;
  arranger_->order().setKey(sort_->key());
  // One sort per change: a new direction sorts by itself; the same direction with a new key needs the
  // rows sorted again.
  const Qt::SortOrder order = sort_->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
  if (arranger_->arrangedColumn() == 0 && arranger_->arrangedOrder() == order)
    arranger_->arrangeAgain();
  else
    arranger_->arrangeBy(order);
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
  if (hasFolder_.first == changes_) return hasFolder_.second;
  bool any = false;
  const int n = model_->rowCount();
  for (int i = 0; i < n && !any; ++i)
    if (const auto* e = static_cast<const QXZipEntry*>(model_->index(i, 0).internalPointer()); e && e->isFolder())
      any = true;
  hasFolder_ = {changes_, any};
  return any;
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
  if (arranger_->keepsArranging() == on) return;
  if (!on) {
    arranger_->setKeepsArranging(false);
    return;
  }
  if (arranging_) return;  // the arrangement under way turns it on when it is done
  if (sort_ && sort_->isSet() && model_->rowCount() > kArrangeApartRows && !model_->holdsAppends()) {
    arranger_->order().setKey(sort_->key());
    if (arranger_->order().keySortsApart()) {
      arrangeApart();
      return;
    }
  }
  sortNow({});
}

void EntryObjectController::sortNow(std::vector<int> ranks) {
  EntryOrder& rules = arranger_->order();
  rules.setRanks(std::move(ranks));
  // Turning dynamic sorting on sorts by the proxy's column and order: one sort when they are the
  // descriptor's already, else the descriptor's sort after it (none first while no column is set).
  if (sort_ && sort_->isSet()) {
    rules.setKey(sort_->key());
    const Qt::SortOrder order = sort_->ascending() ? Qt::AscendingOrder : Qt::DescendingOrder;
    const bool same = arranger_->arrangedColumn() == 0 && arranger_->arrangedOrder() == order;
    arranger_->setKeepsArranging(true);
    if (!same) arranger_->arrangeBy(order);
  } else {
    arranger_->setKeepsArranging(true);
  }
  rules.setRanks({});
}

void EntryObjectController::arrangeApart() {
  arranging_ = true;
  auto keys = std::make_shared<EntryOrder::RowKeys>();
  keys->key = sort_->key();
  takeKeys(keys, 0, changes_);
}

void EntryObjectController::takeKeys(std::shared_ptr<EntryOrder::RowKeys> keys, int from, quint64 changes) {
  if (!wantSorting_ || arranger_->keepsArranging()) {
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
  arranger_->order().addRowKeys(*model_, *keys, from, to);
  if (to < n) {
    QTimer::singleShot(0, this, [this, keys, to, changes] { takeKeys(keys, to, changes); });
    return;
  }
  sortKeysApart(std::move(keys), changes);
}

void EntryObjectController::sortKeysApart(std::shared_ptr<EntryOrder::RowKeys> keys, quint64 changes) {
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
          if (!self->wantSorting_ || self->arranger_->keepsArranging()) {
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
