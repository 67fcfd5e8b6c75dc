/*
 * Shows items in a grid of fixed cells and adds its own stepping to the four arrow keys. The base
 * list view handles an arrow first; keyPressEvent() then gives the current row, with the earlier
 * selection under Shift, to views::stepSelection() and selects the rows it returns. Other keys go
 * to the base view alone.
 */
#include "ui/picker/PickerIconView.h"

#include <QKeyEvent>
#include <algorithm>

#include "core/picker/PickerItemModel.h"
#include "core/viewrules/ItemStepping.h"

namespace quova {

PickerIconView::PickerIconView(QWidget* parent) : QListView(parent) {
  setObjectName("iconView");
  setViewMode(QListView::IconMode);
  setGridSize(QSize(114, 90));
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setUniformItemSizes(true);
  setIconSize(QSize(48, 48));
  // A large folder is laid out a batch at a time between events, not in one block of the main thread.
  setLayoutMode(QListView::Batched);
  setBatchSize(kLayoutBatch);
}

int PickerIconView::numberOfItemsPerRow() const {
  // A viewport narrower than a cell still counts one item: 100 / 114 is 0 and is raised to 1,
  // while 500 / 114 gives 4. The inner max prevents a division by zero.
  return std::max(1, viewport()->width() / std::max(1, gridSize().width()));
}

void PickerIconView::keyPressEvent(QKeyEvent* event) {
  views::Arrow arrow;
  switch (event->key()) {
    case Qt::Key_Up: arrow = views::Arrow::Up; break;
    case Qt::Key_Down: arrow = views::Arrow::Down; break;
    case Qt::Key_Left: arrow = views::Arrow::Left; break;
    case Qt::Key_Right: arrow = views::Arrow::Right; break;
    default: QListView::keyPressEvent(event); return;
  }
  if (!model() || !selectionModel()) return;
  // The grid moves first; a move onto an item that is not allowed goes on to the next allowed one.
  QList<int> before;
  // Read before the base view handles the key, since that can change the selection; taking column
  // 0 alone lists a row once.
  for (const QModelIndex& i : selectionModel()->selectedIndexes())
    if (i.column() == 0) before << i.row();
  QListView::keyPressEvent(event);
  const QModelIndex root = rootIndex();
  QList<int> selected;
  const bool shift = (event->modifiers() & Qt::ShiftModifier) && selectionMode() != QAbstractItemView::SingleSelection;
  if (shift) selected = before;
  if (currentIndex().isValid() && !selected.contains(currentIndex().row())) selected << currentIndex().row();
  std::sort(selected.begin(), selected.end());
  auto allowed = [this, root](int row) { return model()->index(row, 0, root).data(picker::PickerItemModel::kAllowedRole).toBool(); };
  const QList<int> next = views::stepSelection(selected, arrow, shift, numberOfItemsPerRow(), model()->rowCount(root), allowed);
  QItemSelection selection;
  for (int row : next) selection.select(model()->index(row, 0, root), model()->index(row, 0, root));
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  if (!next.isEmpty()) {
    // NoUpdate moves the current item without touching the selection just made. With no rows
    // returned, the selection is left empty and the current item stays.
    selectionModel()->setCurrentIndex(model()->index(next.last(), 0, root), QItemSelectionModel::NoUpdate);
    scrollTo(model()->index(next.last(), 0, root));
  }
  event->accept();
}

}  // namespace quova
