// The children of the shown folder as an item model: flat (the icons and the flow, one row per child)
// or a tree (the list and the columns, folders expandable). A folder's rows come from a listing on a
// worker, asked for when the rows are first wanted and again when the folder tells that its children
// changed (the pane's own changes, a navigation); the listing is taken in one layout change that keeps
// the rows of known nodes, so selections and expanded folders stay. Painting never lists a folder.
#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <memory>
#include <vector>

#include "core/filespane/QXBaseNode.h"

namespace quova {

class FolderTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit FolderTreeModel(bool expandable, QObject* parent = nullptr);
  ~FolderTreeModel() override;

  void setRootNode(const NodePtr& node);
  NodePtr rootNode() const;
  NodePtr nodeAt(const QModelIndex& index) const;
  // The row showing the node (an invalid index when it is not loaded).
  QModelIndex indexOfNode(const QXBaseNode* node) const;
  // The top-level nodes in the rows' order.
  NodeList topNodes() const;
  // Lists the node's folder again (the root when null).
  void reloadChildren(const QXBaseNode* node = nullptr);
  bool isLoading() const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }

 signals:
  // A listing was taken (the node whose rows changed).
  void childrenLoaded(const quova::QXBaseNode* node);

 private:
  struct Item;
  Item* itemOf(const QModelIndex& index) const;
  Item* findItem(Item* from, const QXBaseNode* node) const;
  // Enters the rows of freshly listed folders into byNode_, at the first look-up after their listing.
  void indexPending() const;
  void load(Item* item);
  void take(Item* item, const NodeList& children);
  void sortItems(std::vector<std::unique_ptr<Item>>& items) const;
  void sortOrder(std::vector<Item*>& items) const;
  void watch(Item* item);
  void onThumbnail(QXBaseNode* node);
  void onKind(QXBaseNode* node);

  bool expandable_;
  std::unique_ptr<Item> root_;
  int sortColumn_ = 0;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  quint64 generation_ = 0;
  // Node to row item; a large listing's rows are entered at the first look-up, not in the turn that
  // takes them in.
  mutable QHash<const QXBaseNode*, Item*> byNode_;
  mutable std::vector<Item*> unindexed_;
};

}  // namespace quova
