// The arranging proxy of a list (the folder shown, every file): it keeps the rows shown as a list of
// source rows in their sorted order and answers rows, sorts, filters, insertions and data changes as Qt's
// sort proxy does, comparing through EntryOrder, so both give the same order. Unlike Qt's, a reset of the
// source that only took rows away keeps the order shown: the rows left are found by one walk over the
// old rows and the kept order is filtered once, with no sort.
#pragma once

#include <QAbstractProxyModel>
#include <functional>
#include <vector>

#include "core/window/EntryOrder.h"

namespace quova {

class EntryModelBase;

class EntryListProxy final : public QAbstractProxyModel, public EntryArranger {
  Q_OBJECT
  Q_PROPERTY(bool dynamicSortFilter READ keepsArranging WRITE setKeepsArranging)
 public:
  explicit EntryListProxy(QObject* parent = nullptr);

  void setSourceModel(QAbstractItemModel* model) override;
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex&) const override { return {}; }
  QModelIndex sibling(int row, int column, const QModelIndex&) const override { return index(row, column); }
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  // The source's flags; a row never has children, so a view's layout asks no row for them.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QModelIndex mapToSource(const QModelIndex& proxy) const override;
  QModelIndex mapFromSource(const QModelIndex& source) const override;
  // A sort by column -1 shows the source's order (reversed for a descending one).
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  QAbstractProxyModel* proxyModel() override { return this; }
  EntryOrder& order() override { return order_; }
  int arrangedColumn() const override { return column_; }
  Qt::SortOrder arrangedOrder() const override { return sortOrder_; }
  void arrangeBy(Qt::SortOrder order) override { sort(0, order); }
  void arrangeAgain() override;
  bool keepsArranging() const override { return dynamic_; }
  void setKeepsArranging(bool on) override;
  void filterAgain() override;

 private:
  const QXZipEntry* entryAt(int sourceRow) const;
  // Whether source row a is shown before source row b (the sort column and direction in force).
  bool before(int a, int b) const;
  // Puts rows in the order shown; ties keep the order they come in.
  void sortRows(std::vector<int>& rows) const;
  // Every accepted source row again, sorted from the source's order.
  void rebuild();
  // After a reset: the rows shown before, less those the source no longer has, when it only lost rows.
  bool keepShownOrder();
  // A change of the rows' order as a layout change, persistent indexes following their source rows.
  void relayout(const std::function<void()>& change);
  // The places of new rows (in the order shown) among the rows shown, as runs of rows for one place.
  std::vector<std::pair<int, std::vector<int>>> placeRuns(const std::vector<int>& rows) const;
  // Inserts source rows (already counted in the source) at their places, one announcement per run.
  void insertSourceRows(std::vector<int> rows);
  // Takes shown rows away, one announcement per run of neighbouring rows.
  void removeShownRows(std::vector<int> shown);
  const std::vector<int>& places() const;

  void sourceAboutToBeReset();
  void sourceReset();
  void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
  void sourceRowsRemoved(const QModelIndex& parent, int first, int last);
  void sourceRowsInserted(const QModelIndex& parent, int first, int last);
  void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
  void sourceLayoutAboutToBeChanged();
  void sourceLayoutChanged();

  EntryOrder order_;
  // The source, also as an entry model (null for any other); Qt's sourceModel() is a bindable
  // property, too slow to read for every row a view lays out.
  QAbstractItemModel* source_ = nullptr;
  const EntryModelBase* entrySource_ = nullptr;
  int column_ = -1;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool dynamic_ = true;
  std::vector<int> rows_;                       // the source row of each row shown, in order
  mutable std::vector<int> places_;             // the shown row of each source row (-1: hidden)
  mutable bool placesStale_ = true;             // made again from rows_ at the next use
  std::vector<const QXZipEntry*> entriesBeforeReset_;  // the source's rows as a reset began
  QModelIndexList layoutFrom_;                  // persistent indexes over a source's layout change
  QList<QPersistentModelIndex> layoutSources_;
};

}  // namespace quova
