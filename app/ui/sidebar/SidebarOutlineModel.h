// The item model of the sidebar's outline: the four group keys at the top level, each with its rows.
// It reads the controller on every request and is reset when the controller's groups change.
#pragma once

#include <QAbstractItemModel>
#include <QPalette>

#include "core/sidebar/QXSourceListViewController.h"

namespace quova {

class SidebarOutlineModel final : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit SidebarOutlineModel(QXSourceListViewController* controller, QObject* parent = nullptr);

  QXSourceListViewController::RowRef refOf(const QModelIndex& index) const;
  QModelIndex indexOf(const QXSourceListViewController::RowRef& ref) const;
  void reset() {
    beginResetModel();
    endResetModel();
  }
  void setPalette(const QPalette& palette) { palette_ = palette; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  QXSourceListViewController* controller_;
  QPalette palette_;
};

}  // namespace quova
