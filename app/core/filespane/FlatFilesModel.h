// The flat list of every file gathered below the root, as an item model: its rows follow the root's
// flat list (reset whenever the root tells that the list changed): a local root's, or a cloud
// account's as its folders list.
#pragma once

#include <QAbstractTableModel>
#include <QHash>

#include "core/filespane/QXNodeFolder.h"

namespace quova {

class FlatFilesModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit FlatFilesModel(QObject* parent = nullptr);
  void setRoot(const NodePtr& root);
  NodePtr root() const { return root_; }
  NodePtr nodeAt(const QModelIndex& index) const;
  QModelIndex indexOfNode(const QXBaseNode* node) const;
  NodeList nodes() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void refresh();
  void onThumbnail(QXBaseNode* node);
  void onKind(QXBaseNode* node);
  // The row of a node; the table of a large list is made at the first look-up, not in its reset.
  int rowOf(const QXBaseNode* node) const;
  NodePtr root_;
  NodeList rows_;
  mutable QHash<const QXBaseNode*, int> rowOf_;
  mutable bool rowsIndexed_ = false;
  QMetaObject::Connection watch_;
};

}  // namespace quova
