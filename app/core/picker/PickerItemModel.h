// The item model of a picker's views: the current folder's picker items as rows, their folders'
// children fetched when a view asks (the outline's expanded rows, the columns' next column), sorted by
// one key ("name" case-insensitive, "modDate", "size", "kind"; none keeps the service's order). A row
// tells whether the picker allows it. Listings answer on the main thread; an answer for a folder the
// model no longer shows is dropped. A failed listing shows an empty folder.
#pragma once

#include <QAbstractItemModel>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/cloud/QXPickerItem.h"

namespace quova::picker {

class PickerItemModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  enum Column { kName = 0, kModified = 1, kSize = 2, kKind = 3, kColumnCount = 4 };
  static constexpr int kAllowedRole = Qt::UserRole + 1;
  static constexpr int kIsFolderRole = Qt::UserRole + 2;

  explicit PickerItemModel(QObject* parent = nullptr);
  ~PickerItemModel() override;

  // Shows the folder's children (listed afresh); nullopt shows nothing.
  void setRoot(const std::optional<PickerItemRef>& folder);
  // Lists the shown folder again, dropping what was listed below it.
  void refresh();
  // The test that greys out what cannot be picked. It also runs on the listing's thread, over the rows
  // it makes, so it must hold its own copy of what it reads.
  void setAllowed(std::function<bool(const PickerItemRef&)> allowed);
  // Sorts by a key; "" keeps the listing's order.
  void setSortKey(const QString& key, bool ascending = true);
  QString sortKey() const { return sortKey_; }

  const PickerItemRef* itemAt(const QModelIndex& index) const;
  // The shown folder's items in row order.
  QList<PickerItemRef> topItems() const;
  bool isListing() const { return pending_ > 0; }
  bool isRootListed() const;
  static QString kindOf(const PickerItemRef& item);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 signals:
  // The shown folder's listing arrived.
  void rootListed();
  void sortChanged(const QString& key, bool ascending);

 private:
  struct Node;
  Node* nodeOf(const QModelIndex& index) const;
  QModelIndex indexOfNode(Node* node) const;
  void fetch(Node* node);
  void markFlags(Node* node);
  void sortNode(Node* node, bool recursive);
  bool lessThan(const PickerItemRef& a, const PickerItemRef& b) const { return lessThan(sortKey_, ascending_, a, b); }
  static bool lessThan(const QString& key, bool ascending, const PickerItemRef& a, const PickerItemRef& b);

  std::unique_ptr<Node> root_;
  std::function<bool(const PickerItemRef&)> allowed_;
  QString sortKey_ = "name";
  bool ascending_ = true;
  int generation_ = 0;
  int allowedVersion_ = 0;
  int pending_ = 0;
};

}  // namespace quova::picker
