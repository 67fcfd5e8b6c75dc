// How the picker's views draw an item: the folder or file icon of the style beside its name, and the
// names of items the mode does not allow in light grey. The two icons are made once per style, not
// read again for every row drawn.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>

namespace quova {

class PickerItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  mutable QPointer<QStyle> iconStyle_;
  mutable QIcon folderIcon_;
  mutable QIcon fileIcon_;
};

}  // namespace quova
