// One object controller of the archive pane: an entry model seen through an arranging proxy (the tree's
// on Qt's sort proxy, a list's its own) that follows the pane's shared sort descriptor, and a selection
// model over the sorted rows. It answers the arranged objects (the top-level rows in sorted order), the
// content (the model's own order) and the selected objects, and selects by entry.
#pragma once

#include <functional>
#include <memory>
#include <vector>
#include <QItemSelectionModel>
#include <QList>
#include <QSortFilterProxyModel>

#include "core/window/EntryModels.h"
#include "core/window/EntryOrder.h"
#include "core/window/EntrySortKeys.h"

namespace quova {

// The tree's arranging proxy: Qt's sort proxy comparing through EntryOrder (the lists have their own,
// EntryListProxy, which keeps its order over a reset).
class EntrySortProxy final : public QSortFilterProxyModel, public EntryArranger {
  Q_OBJECT
 public:
  explicit EntrySortProxy(QObject* parent = nullptr);
  // Whether a row has children, asked of the source: nothing is filtered, and mapping every folder the
  // view draws would sort each one's rows.
  bool hasChildren(const QModelIndex& parent = {}) const override;

  QAbstractProxyModel* proxyModel() override { return this; }
  EntryOrder& order() override { return order_; }
  int arrangedColumn() const override { return sortColumn(); }
  Qt::SortOrder arrangedOrder() const override { return sortOrder(); }
  void arrangeBy(Qt::SortOrder order) override { sort(0, order); }
  void arrangeAgain() override { invalidate(); }
  bool keepsArranging() const override { return dynamicSortFilter(); }
  void setKeepsArranging(bool on) override { setDynamicSortFilter(on); }
  void filterAgain() override { invalidateFilter(); }

 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override;

 private:
  EntryOrder order_;
  // The source as an entry model (null for any other): a sort of a long list asks it at each comparison.
  const EntryModelBase* entrySource_ = nullptr;
};

class EntryObjectController : public QObject {
  Q_OBJECT
 public:
  // Takes ownership of the model.
  EntryObjectController(EntryModelBase* model, EntrySortDescriptor* sort, QObject* parent = nullptr);

  EntryModelBase* sourceModel() const { return model_; }
  QAbstractItemModel* arrangedModel() const { return proxy_; }
  QItemSelectionModel* selectionModel() const { return selection_; }

  QList<QXZipEntry*> arrangedObjects() const;
  // The top-level rows in the model's own order.
  QList<QXZipEntry*> content() const;
  // Whether a top-level row of the model is a folder (content() without the list); worked out again
  // only after rows came, went or moved (each validation with nothing selected asks it).
  bool contentHasFolder() const;
  QList<QXZipEntry*> selectedObjects() const;
  // The selection as index paths of the sorted model (rows from the top level down).
  QList<QList<int>> selectionIndexPaths() const;
  void setSelectionIndexPaths(const QList<QList<int>>& paths);
  void setSelectedObjects(const QList<QXZipEntry*>& entries);
  void clearSelection();
  // The search's filter on the rows (empty: none).
  void setRowFilter(std::function<bool(const QXZipEntry&)> filter) {
    if (arranger_->order().setFilter(std::move(filter))) arranger_->filterAgain();
  }
  // Whether the rows keep their sorted places as they come; turned back on, the rows are sorted again.
  // A long list is put in order away from the main thread first (isArranging() meanwhile, and
  // arranged() once it is sorted), so that turning it on never stalls the window.
  void setDynamicSorting(bool on);
  bool isArranging() const { return arranging_; }
  // Lists longer than this are arranged away from the main thread.
  static constexpr int kArrangeApartRows = 20000;
  // The rows whose keys are taken in one turn of the event loop.
  static constexpr int kKeysPerTurn = 4000;
  // The sorted index of an entry (top-level rows for lists; anywhere for the tree).
  QModelIndex arrangedIndexOf(const QXZipEntry* entry) const;
  QList<int> indexPathOf(const QModelIndex& arranged) const;
  QModelIndex indexAtPath(const QList<int>& path) const;

 signals:
  void selectionChanged();
  void arranged();

 private:
  void applySort();
  // Turns sorting on at once (the ranks, when given, stand for the comparisons).
  void sortNow(std::vector<int> ranks);
  // Takes the rows' keys a slice per turn of the event loop, then sorts them on a pool thread.
  void arrangeApart();
  void takeKeys(std::shared_ptr<EntryOrder::RowKeys> keys, int from, quint64 changes);
  void sortKeysApart(std::shared_ptr<EntryOrder::RowKeys> keys, quint64 changes);
  EntryModelBase* model_;
  EntrySortDescriptor* sort_;
  EntryArranger* arranger_;
  QAbstractProxyModel* proxy_;
  QItemSelectionModel* selection_;
  bool arranging_ = false;
  bool wantSorting_ = false;
  // Counts the source's changes: an arrangement made before the latest one is thrown away.
  quint64 changes_ = 0;
  // contentHasFolder() and the change it was worked out after (none yet: the count never reaches it).
  mutable std::pair<quint64, bool> hasFolder_{~quint64(0), false};
};

}  // namespace quova
