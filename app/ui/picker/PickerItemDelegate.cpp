/*
 * Adjusts the standard item style before a cell is drawn. Column 0 gets a folder or file icon
 * chosen by the model's folder role, and a cell whose allowed role is false gets light grey text.
 */
#include "ui/picker/PickerItemDelegate.h"

#include <QApplication>
#include <QStyle>

#include "core/picker/PickerItemModel.h"

namespace quova {

void PickerItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  if (index.column() == 0) {
    QStyle* style = option->widget ? option->widget->style() : QApplication::style();
    // iconStyle_ reads as null once its style is destroyed, so the icons are then made again.
    if (style != iconStyle_ || folderIcon_.isNull()) {
      iconStyle_ = style;
      folderIcon_ = style->standardIcon(QStyle::SP_DirIcon);
      fileIcon_ = style->standardIcon(QStyle::SP_FileIcon);
    }
    const bool folder = index.data(picker::PickerItemModel::kIsFolderRole).toBool();
    option->icon = folder ? folderIcon_ : fileIcon_;
    option->features |= QStyleOptionViewItem::HasDecoration;
  }
  if (!index.data(picker::PickerItemModel::kAllowedRole).toBool()) {
    option->palette.setColor(QPalette::Text, Qt::lightGray);
    option->palette.setColor(QPalette::WindowText, Qt::lightGray);
  }
}

}  // namespace quova
