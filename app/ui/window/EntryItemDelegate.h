// Draws the archive pane's rows and icons with the entry's kind icon from the desktop theme (a folder or
// a plain file when the theme has none), so the entry models stay free of pictures.
#pragma once

#include <QStyledItemDelegate>

namespace quova {

class EntryItemDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

}  // namespace quova
