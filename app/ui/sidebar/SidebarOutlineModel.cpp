// A top-level index carries no internal id; a row's index carries its group's position plus one.
#include "ui/sidebar/SidebarOutlineModel.h"

#include <QFont>

#include "ui/sidebar/QXSourceListOutlineView.h"

namespace quova {

// Presents the controller's groups and their rows to Qt as a two-level tree, keeping no copy of
// them. refOf() and indexOf() translate between Qt's indexes and the controller's group-and-row
// references, where row -1 means the group's header. Indexes hold positions, not keys, so reset()
// has to follow a change of the groups, or old indexes would point to other rows.
SidebarOutlineModel::SidebarOutlineModel(QXSourceListViewController* controller, QObject* parent)
    : QAbstractItemModel(parent), controller_(controller) {}

QXSourceListViewController::RowRef SidebarOutlineModel::refOf(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  const QStringList groups = controller_->topLevelItems();
  // Id 0 marks a header. Otherwise the id less one is the group's position: id 3 with row 1 is the
  // second row of the third group.
  if (index.internalId() == 0) return {groups.value(index.row()), -1};
  return {groups.value(int(index.internalId()) - 1), index.row()};
}

QModelIndex SidebarOutlineModel::indexOf(const QXSourceListViewController::RowRef& ref) const {
  const int g = int(controller_->topLevelItems().indexOf(ref.group));
  if (g < 0) return {};
  if (ref.row < 0) return index(g, 0);
  return index(ref.row, 0, index(g, 0));
}

QModelIndex SidebarOutlineModel::index(int row, int column, const QModelIndex& parent) const {
  // rowCount() is 0 for an ordinary row, so this check also rules out a third level.
  if (column != 0 || row < 0 || row >= rowCount(parent)) return {};
  if (!parent.isValid()) return createIndex(row, 0, quintptr(0));
  return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex SidebarOutlineModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == 0) return {};
  return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int SidebarOutlineModel::rowCount(const QModelIndex& parent) const {
  const QStringList groups = controller_->topLevelItems();
  if (!parent.isValid()) return int(groups.size());
  if (parent.internalId() != 0) return 0;
  return int(controller_->childrenForItem(groups.value(parent.row())).size());
}

int SidebarOutlineModel::columnCount(const QModelIndex&) const { return 1; }

QVariant SidebarOutlineModel::data(const QModelIndex& index, int role) const {
  const auto ref = refOf(index);
  if (ref.group.isEmpty()) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return controller_->displayText(ref.group, ref.row);
    case Qt::DecorationRole: {
      if (ref.row < 0) return {};
      const auto rows = controller_->childrenForItem(ref.group);
      // The rows are read afresh, so an index from before a change may lie past the end; it then
      // gets no picture.
      return ref.row < rows.size() ? QXSourceListOutlineView::imageNamed(rows[ref.row].itemImage, palette_) : QVariant();
    }
    case Qt::SizeHintRole: {
      const double h = controller_->heightOfRow(ref);
      // Heights below 1 become 0, so 0.1 hides a header, while 16 stays 16. The width of -1 leaves
      // that side unset.
      return QSize(-1, h < 1 ? 0 : int(h));
    }
    case Qt::FontRole:
      if (ref.row < 0) {
        QFont f;
        f.setPointSizeF(f.pointSizeF() * 0.85);
        f.setBold(true);
        return f;
      }
      return {};
  }
  return {};
}

Qt::ItemFlags SidebarOutlineModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  if (index.internalId() == 0) return Qt::ItemIsEnabled;  // a group's header: not selectable
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace quova
