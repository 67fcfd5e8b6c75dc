// The sidebar's outline: a tree of the four groups over the sidebar controller. Group rows cannot be
// selected, are always expanded and show no disclosure marks; rows are 26 px high, headers 16 px, and a
// header the controller sizes 0.1 (the volumes', an empty recent group's) is not shown. A click on a
// row selects it and sends the controller's click; the context menu and the "Add Cloud" pop-up are the
// controller's entries, carrying their data in QAction::data(). The model is SidebarOutlineModel.
#pragma once

#include <QPointer>
#include <QMenu>
#include <QTreeView>

#include "core/sidebar/QXSourceListViewController.h"



namespace quova {

class SidebarOutlineModel;

class QXSourceListOutlineView final : public QTreeView {
  Q_OBJECT
 public:
  QXSourceListOutlineView(QXSourceListViewController* controller, QWidget* parent = nullptr);
  QXSourceListViewController* sourceListViewController() const { return controller_; }
  SidebarOutlineModel* outlineModel() const { return model_; }
  QModelIndex indexFor(const QXSourceListViewController::RowRef& ref) const;
  // Clicks the row as the user does: selects it and sends the controller's click.
  void clickRow(const QXSourceListViewController::RowRef& ref);
  // The context menu of a row (null when it has none), built as a right-click builds it.
  QMenu* menuForRow(const QXSourceListViewController::RowRef& ref);
  // The last pop-up or context menu shown.
  QMenu* lastMenu() const { return lastMenu_; }
  // Reads the groups again (all expanded, the controller's selection kept).
  void reloadGroups();
  // The picture of a row's image name.
  static QIcon imageNamed(const QString& name, const QPalette& palette);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void showAddCloudMenu(const QList<QXSourceListViewController::MenuEntry>& entries);
  QMenu* makeMenu(const QList<QXSourceListViewController::MenuEntry>& entries, bool addCloud);

  QXSourceListViewController* controller_;
  SidebarOutlineModel* model_;
  QPointer<QMenu> lastMenu_;
};

}  // namespace quova
