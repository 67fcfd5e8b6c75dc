// The items of the files pane's icon view: the node's icon on a rounded selection box and its name
// under it as a two-line icon label (IconItemLabel), without a highlight while the name is edited.
#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace quova {

class FileIconDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kIcon = 64;
  static constexpr QSize kItemSize{110, 100};
  using QStyledItemDelegate::QStyledItemDelegate;
  // Every item fills its grid cell.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return kItemSize; }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  static QRect iconRect(const QRect& item);
  static QRect labelRect(const QRect& item);
  // Whether the item's name is being edited.
  std::function<bool(const QModelIndex&)> editing;
};

}  // namespace quova
