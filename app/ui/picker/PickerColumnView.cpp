#include "ui/picker/PickerColumnView.h"

#include <QListView>

namespace quova {

PickerColumnView::PickerColumnView(QWidget* parent) : QColumnView(parent) { setObjectName("treeView"); }

QAbstractItemView* PickerColumnView::createColumn(const QModelIndex& rootIndex) {
  QAbstractItemView* column = QColumnView::createColumn(rootIndex);
  if (auto* list = qobject_cast<QListView*>(column)) list->setUniformItemSizes(true);
  // each column is read out under the browser's name
  column->setAccessibleName(accessibleName());
  return column;
}

}  // namespace quova
