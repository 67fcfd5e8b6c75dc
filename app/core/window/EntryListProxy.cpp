// Insertions, removals and data changes follow Qt's sort proxy step by step (runs of rows, binary
// searches from the last place found, a re-sort only for rows out of place), so views see the same
// announcements; a reset that only took rows away keeps the order shown.
#include "core/window/EntryListProxy.h"

#include <algorithm>

#include "core/window/EntryModels.h"

namespace quova {

EntryListProxy::EntryListProxy(QObject* parent) : QAbstractProxyModel(parent) {}

void EntryListProxy::setSourceModel(QAbstractItemModel* model) {
  if (source_) disconnect(source_, nullptr, this, nullptr);
  beginResetModel();
  QAbstractProxyModel::setSourceModel(model);
  source_ = model;
  entrySource_ = qobject_cast<const EntryModelBase*>(model);
  if (model) {
    // A source that goes leaves no rows (and, as with Qt's proxies, no announcement).
    connect(model, &QObject::destroyed, this, [this] {
      source_ = nullptr;
      entrySource_ = nullptr;
      rows_.clear();
      places_.clear();
      placesStale_ = true;
    });
    // A text kept for comparing never outlives its entry, nor its old value (first, before the rows
    // are placed again).
    const auto forget = [this] { order_.forgetTexts(); };
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(model, &QAbstractItemModel::dataChanged, this, forget);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, &EntryListProxy::sourceAboutToBeReset);
    connect(model, &QAbstractItemModel::modelReset, this, &EntryListProxy::sourceReset);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &EntryListProxy::sourceRowsAboutToBeRemoved);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &EntryListProxy::sourceRowsRemoved);
    connect(model, &QAbstractItemModel::rowsInserted, this, &EntryListProxy::sourceRowsInserted);
    connect(model, &QAbstractItemModel::dataChanged, this, &EntryListProxy::sourceDataChanged);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, &EntryListProxy::sourceLayoutAboutToBeChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &EntryListProxy::sourceLayoutChanged);
    // The list models never move rows; a move is taken as a new list.
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, &EntryListProxy::sourceAboutToBeReset);
    connect(model, &QAbstractItemModel::rowsMoved, this, &EntryListProxy::sourceReset);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
  }
  rebuild();
  endResetModel();
}

const QXZipEntry* EntryListProxy::entryAt(int sourceRow) const {
  return static_cast<const QXZipEntry*>(source_->index(sourceRow, 0).internalPointer());
}

QModelIndex EntryListProxy::index(int row, int column, const QModelIndex& parent) const {
  if (parent.isValid() || row < 0 || row >= int(rows_.size()) || column < 0 || column >= columnCount()) return {};
  return createIndex(row, column);
}

int EntryListProxy::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int EntryListProxy::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !source_ ? 0 : source_->columnCount();
}

Qt::ItemFlags EntryListProxy::flags(const QModelIndex& index) const {
  if (!index.isValid() || !source_) return QAbstractProxyModel::flags(index);
  return source_->flags(mapToSource(index)) | Qt::ItemNeverHasChildren;
}

bool EntryListProxy::hasChildren(const QModelIndex& parent) const { return !parent.isValid() && !rows_.empty(); }

QModelIndex EntryListProxy::mapToSource(const QModelIndex& proxy) const {
  if (!proxy.isValid() || !source_ || proxy.row() >= int(rows_.size())) return {};
  return source_->index(rows_[std::size_t(proxy.row())], proxy.column());
}

QModelIndex EntryListProxy::mapFromSource(const QModelIndex& source) const {
  if (!source.isValid() || source.model() != source_ || source.parent().isValid()) return {};
  const std::vector<int>& at = places();
  const auto row = std::size_t(source.row());
  return row < at.size() && at[row] >= 0 ? index(at[row], source.column()) : QModelIndex();
}

const std::vector<int>& EntryListProxy::places() const {
  if (!placesStale_) return places_;
  std::size_t n = source_ ? std::size_t(source_->rowCount()) : 0;
  for (int r : rows_) n = std::max(n, std::size_t(r) + 1);
  places_.assign(n, -1);
  for (std::size_t i = 0; i < rows_.size(); ++i) places_[std::size_t(rows_[i])] = int(i);
  placesStale_ = false;
  return places_;
}

bool EntryListProxy::before(int a, int b) const {
  // A hidden list takes a load's rows as they come (it is sorted when it comes into view).
  if (entrySource_ && entrySource_->holdsAppends() && !dynamic_) return false;
  return sortOrder_ == Qt::AscendingOrder ? order_.less(entryAt(a), entryAt(b), a, b)
                                          : order_.less(entryAt(b), entryAt(a), b, a);
}

void EntryListProxy::sortRows(std::vector<int>& rows) const {
  if (column_ < 0) {
    if (sortOrder_ == Qt::AscendingOrder)
      std::stable_sort(rows.begin(), rows.end(), std::less<int>());
    else
      std::stable_sort(rows.begin(), rows.end(), std::greater<int>());
    return;
  }
  if (entrySource_ && entrySource_->holdsAppends() && !dynamic_) return;
  // The entries are read once, not at each comparison.
  int top = -1;
  for (int r : rows) top = std::max(top, r);
  std::vector<const QXZipEntry*> entries(std::size_t(top + 1), nullptr);
  for (int r : rows) entries[std::size_t(r)] = entryAt(r);
  const bool ascending = sortOrder_ == Qt::AscendingOrder;
  std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) {
    return ascending ? order_.less(entries[std::size_t(a)], entries[std::size_t(b)], a, b)
                     : order_.less(entries[std::size_t(b)], entries[std::size_t(a)], b, a);
  });
}

void EntryListProxy::rebuild() {
  rows_.clear();
  placesStale_ = true;
  QAbstractItemModel* m = source_;
  if (!m) return;
  const int n = m->rowCount();
  rows_.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i)
    if (order_.accepts(entryAt(i))) rows_.push_back(i);
  sortRows(rows_);
}

void EntryListProxy::relayout(const std::function<void()>& change) {
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  const QModelIndexList from = persistentIndexList();
  std::vector<int> sources;
  sources.reserve(std::size_t(from.size()));
  for (const QModelIndex& i : from) sources.push_back(i.row() < int(rows_.size()) ? rows_[std::size_t(i.row())] : -1);
  change();
  placesStale_ = true;
  const std::vector<int>& at = places();
  QModelIndexList to;
  to.reserve(from.size());
  for (qsizetype k = 0; k < from.size(); ++k) {
    const int s = sources[std::size_t(k)];
    const int row = s >= 0 && std::size_t(s) < at.size() ? at[std::size_t(s)] : -1;
    to << (row >= 0 ? index(row, from[k].column()) : QModelIndex());
  }
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void EntryListProxy::sort(int column, Qt::SortOrder order) {
  if (dynamic_ && column == column_ && order == sortOrder_) return;
  column_ = column;
  sortOrder_ = order;
  // Ties keep the order shown, as a stable sort of the rows shown.
  relayout([this] { sortRows(rows_); });
}

void EntryListProxy::setKeepsArranging(bool on) {
  dynamic_ = on;
  if (on) relayout([this] { sortRows(rows_); });
}

void EntryListProxy::arrangeAgain() {
  relayout([this] { rebuild(); });
}

void EntryListProxy::filterAgain() {
  if (!source_) return;
  std::vector<int> hide, show;
  const std::vector<int>& at = places();
  const int n = source_->rowCount();
  for (int s = 0; s < n; ++s) {
    const bool shown = std::size_t(s) < at.size() && at[std::size_t(s)] >= 0;
    const bool accepted = order_.accepts(entryAt(s));
    if (shown && !accepted) hide.push_back(at[std::size_t(s)]);
    if (!shown && accepted) show.push_back(s);
  }
  removeShownRows(std::move(hide));
  insertSourceRows(std::move(show));
}

void EntryListProxy::removeShownRows(std::vector<int> shown) {
  if (shown.empty()) return;
  std::sort(shown.begin(), shown.end());
  // Runs from the bottom up, so the rows above each run keep their places.
  std::size_t end = shown.size();
  while (end > 0) {
    std::size_t begin = end - 1;
    while (begin > 0 && shown[begin - 1] == shown[begin] - 1) --begin;
    const int first = shown[begin], last = shown[end - 1];
    beginRemoveRows({}, first, last);
    rows_.erase(rows_.begin() + first, rows_.begin() + last + 1);
    placesStale_ = true;
    endRemoveRows();
    end = begin;
  }
}

std::vector<std::pair<int, std::vector<int>>> EntryListProxy::placeRuns(const std::vector<int>& rows) const {
  // Where each run goes, found as Qt's proxy finds it: by the order shown while the rows keep their
  // places, else by source row; each search starts from the place of the run before.
  const bool compare = dynamic_ && column_ >= 0;
  const auto goesBefore = [&](int a, int b) { return compare ? before(a, b) : a < b; };
  std::vector<std::pair<int, std::vector<int>>> runs;
  std::size_t next = 0;
  int low = 0;
  const int shown = int(rows_.size());
  while (next < rows.size()) {
    std::vector<int> run{rows[next++]};
    int high = shown - 1;
    while (low <= high) {
      const int mid = (low + high) / 2;
      if (goesBefore(run.front(), rows_[std::size_t(mid)]))
        high = mid - 1;
      else
        low = mid + 1;
    }
    const int place = low;
    if (place >= shown) {
      run.insert(run.end(), rows.begin() + qsizetype(next), rows.end());
      next = rows.size();
    } else {
      // The run goes on while the row shown there does not come before the next new row.
      for (; next < rows.size() && !goesBefore(rows_[std::size_t(place)], rows[next]); ++next) run.push_back(rows[next]);
    }
    runs.emplace_back(place, std::move(run));
  }
  return runs;
}

void EntryListProxy::insertSourceRows(std::vector<int> rows) {
  if (rows.empty()) return;
  sortRows(rows);
  const auto runs = placeRuns(rows);
  // From the bottom up, so the places found above stay right.
  for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
    const int first = it->first, count = int(it->second.size());
    beginInsertRows({}, first, first + count - 1);
    rows_.insert(rows_.begin() + first, it->second.begin(), it->second.end());
    placesStale_ = true;
    endInsertRows();
  }
}

void EntryListProxy::sourceAboutToBeReset() {
  beginResetModel();
  entriesBeforeReset_.clear();
  const int n = source_->rowCount();
  entriesBeforeReset_.reserve(std::size_t(n));
  for (int i = 0; i < n; ++i) entriesBeforeReset_.push_back(entryAt(i));
}

bool EntryListProxy::keepShownOrder() {
  const std::vector<const QXZipEntry*> old = std::exchange(entriesBeforeReset_, {});
  const int n = source_->rowCount();
  if (old.empty() || std::size_t(n) > old.size()) return false;
  // Rows taken away leave the others in their order: each row is found by walking on through the
  // old ones; a row that is not there makes the list a new one. The map of old rows to new ones is
  // made in the places' buffer (stale after a reset either way), the rows kept in place.
  std::vector<int>& now = places_;
  now.assign(old.size(), -1);
  placesStale_ = true;
  std::size_t j = 0;
  for (int i = 0; i < n; ++i) {
    const QXZipEntry* e = entryAt(i);
    while (j < old.size() && old[j] != e) ++j;
    if (j == old.size()) return false;
    now[j++] = i;
  }
  std::size_t kept = 0;
  for (const int s : rows_)
    if (std::size_t(s) < now.size() && now[std::size_t(s)] >= 0) rows_[kept++] = now[std::size_t(s)];
  rows_.resize(kept);
  return true;
}

void EntryListProxy::sourceReset() {
  if (!keepShownOrder()) rebuild();
  placesStale_ = true;
  endResetModel();
}

void EntryListProxy::sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) {
  if (parent.isValid()) return;
  const std::vector<int>& at = places();
  std::vector<int> shown;
  for (int s = first; s <= last && std::size_t(s) < at.size(); ++s)
    if (at[std::size_t(s)] >= 0) shown.push_back(at[std::size_t(s)]);
  removeShownRows(std::move(shown));
}

void EntryListProxy::sourceRowsRemoved(const QModelIndex& parent, int first, int last) {
  if (parent.isValid()) return;
  const int count = last - first + 1;
  for (int& r : rows_)
    if (r > last) r -= count;
  placesStale_ = true;
}

void EntryListProxy::sourceRowsInserted(const QModelIndex& parent, int first, int last) {
  if (parent.isValid()) return;
  const int count = last - first + 1;
  for (int& r : rows_)
    if (r >= first) r += count;
  placesStale_ = true;
  std::vector<int> added;
  for (int s = first; s <= last; ++s)
    if (order_.accepts(entryAt(s))) added.push_back(s);
  insertSourceRows(std::move(added));
}

void EntryListProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
  if (!topLeft.isValid() || topLeft.parent().isValid()) return;
  std::vector<int> hide, show, resort, change;
  {
    const std::vector<int>& at = places();
    for (int s = topLeft.row(); s <= bottomRight.row(); ++s) {
      const int row = std::size_t(s) < at.size() ? at[std::size_t(s)] : -1;
      if (!dynamic_) {
        if (row >= 0) change.push_back(s);
        continue;
      }
      const bool accepted = order_.accepts(entryAt(s));
      if (row >= 0 && !accepted)
        hide.push_back(row);
      else if (row >= 0 && column_ >= topLeft.column() && column_ <= bottomRight.column())
        resort.push_back(s);
      else if (row >= 0)
        change.push_back(s);
      else if (accepted)
        show.push_back(s);
    }
  }
  removeShownRows(std::move(hide));
  if (!resort.empty()) {
    // Sorted again only when a changed row no longer fits between its neighbours.
    const std::vector<int>& at = places();
    const bool outOfPlace = std::any_of(resort.begin(), resort.end(), [&](int s) {
      const int row = at[std::size_t(s)];
      return (row > 0 && before(s, rows_[std::size_t(row - 1)])) ||
             (row + 1 < int(rows_.size()) && before(rows_[std::size_t(row + 1)], s));
    });
    if (outOfPlace)
      relayout([&] {
        std::vector<int> moved = resort;
        std::sort(moved.begin(), moved.end());
        std::erase_if(rows_, [&](int r) { return std::binary_search(moved.begin(), moved.end(), r); });
        // They go back where the order puts them among the others, as new rows would.
        sortRows(moved);
        const auto runs = placeRuns(moved);
        for (auto it = runs.rbegin(); it != runs.rend(); ++it)
          rows_.insert(rows_.begin() + it->first, it->second.begin(), it->second.end());
      });
    change.insert(change.end(), resort.begin(), resort.end());
  }
  if (!change.empty()) {
    const std::vector<int>& at = places();
    int top = -1, bottom = -1;
    for (int s : change) {
      const int row = at[std::size_t(s)];
      if (row < 0) continue;
      top = top < 0 ? row : std::min(top, row);
      bottom = std::max(bottom, row);
    }
    if (top >= 0) emit dataChanged(index(top, topLeft.column()), index(bottom, bottomRight.column()), roles);
  }
  insertSourceRows(std::move(show));
}

void EntryListProxy::sourceLayoutAboutToBeChanged() {
  emit layoutAboutToBeChanged();
  layoutFrom_ = persistentIndexList();
  layoutSources_.clear();
  for (const QModelIndex& i : layoutFrom_) layoutSources_ << QPersistentModelIndex(mapToSource(i));
}

void EntryListProxy::sourceLayoutChanged() {
  rebuild();
  QModelIndexList to;
  for (const QPersistentModelIndex& s : layoutSources_) to << mapFromSource(s);
  changePersistentIndexList(layoutFrom_, to);
  layoutFrom_.clear();
  layoutSources_.clear();
  emit layoutChanged();
}

}  // namespace quova
