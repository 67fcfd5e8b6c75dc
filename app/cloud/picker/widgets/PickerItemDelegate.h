// How the picker's views draw an item: the folder or file icon of the style beside its name, and the
// names of items the mode does not allow in light grey.
#pragma once

#include <QStyledItemDelegate>

namespace quova {

class PickerItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace quova
