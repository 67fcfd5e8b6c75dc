/*
 * Turns key, close and mouse events into calls of the hooks the picker's controller sets; an unset
 * hook is skipped. Events the hooks do not use up go on to the Qt base class, while a right press
 * is handled wholly in the list view.
 */
#include "ui/picker/QXPickerWindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "core/picker/PickerItemModel.h"

namespace quova {

QXPickerWindow::QXPickerWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("PickerWindow");
  setWindowTitle(tr("Cloud"));
}

void QXPickerWindow::keyPressEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) {
    if (event->key() == Qt::Key_R && (event->modifiers() & Qt::ControlModifier)) {
      if (refresh) refresh();
      event->accept();
      return;
    }
    // The hook answers false when it has no button to press, and Return then gets QDialog's own
    // handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && pressDefaultButton && pressDefaultButton()) {
      event->accept();
      return;
    }
  }
  QDialog::keyPressEvent(event);
}

void QXPickerWindow::closeEvent(QCloseEvent* event) {
  // The visibility check keeps the closing of an already hidden window from counting as Cancel.
  if (closePicker && isVisible()) closePicker();
  event->accept();
}

void QXPickerWindow::reject() {
  if (closePicker) closePicker();
  else QDialog::reject();
}

QXCloudPickerOutlineView::QXCloudPickerOutlineView(QWidget* parent) : QTreeView(parent) {
  setObjectName("listView");
  setUniformRowHeights(true);
  setSortingEnabled(true);
  setRootIsDecorated(true);
  setAllColumnsShowFocus(true);
  header()->setSortIndicatorShown(true);
  header()->setSortIndicator(0, Qt::AscendingOrder);
}

void QXCloudPickerOutlineView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QModelIndex row = indexAt(event->position().toPoint());
    // This runs before the base class changes the selection, and the name is read from column 0
    // whichever column was clicked.
    if (row.isValid() && !row.data(picker::PickerItemModel::kIsFolderRole).toBool() && fileClicked)
      fileClicked(row.siblingAtColumn(0).data().toString());
  }
  if (event->button() == Qt::RightButton) {
    const QModelIndex row = indexAt(event->position().toPoint());
    if (!row.isValid() || (shouldSelectItem && !shouldSelectItem(row))) {
      event->accept();
      return;
    }
    // A right click on a row already selected keeps the other selected rows, so the menu can act
    // on all of them; on another row it replaces the selection.
    if (!selectionModel()->isRowSelected(row.row(), row.parent()))
      selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
      selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    event->accept();
    return;
  }
  QTreeView::mousePressEvent(event);
}

void QXCloudPickerOutlineView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex row = indexAt(event->pos());
  if (row.isValid() && shouldSelectItem && !shouldSelectItem(row)) {
    event->accept();
    return;
  }
  QTreeView::contextMenuEvent(event);
}

}  // namespace quova
