// The press rules come from PaneClickRules; what they leave to the view (a double click, the expand
// arrow, a rubber band on an unselected row's empty part) goes to QTreeView.
#include "ui/filespane/QXExpandedOutlineView.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "core/filespane/QXFileExpandedViewController.h"

namespace quova {

QXExpandedOutlineView::QXExpandedOutlineView(QXFileExpandedViewController* pane, QWidget* parent, bool table)
    : QTreeView(parent), support_(this, pane), table_(table) {
  // The right press is the view's: the context menu keeps the selection it made.
  setProperty("paneRightPress", true);
  if (table_) setRootIsDecorated(false);
}

void QXExpandedOutlineView::contextClick(const QPoint& at) { emit customContextMenuRequested(at); }

void QXExpandedOutlineView::press(QMouseEvent* event) {
  support_.beginPress(event);
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  const pane::ClickInput in = support_.clickInput(event);
  if (event->button() == Qt::RightButton) {
    support_.applyRight(pane::rightClick(in.selected, in.hit), index);
    return;
  }
  if (event->button() != Qt::LeftButton) {
    support_.leavePressToView();
    QTreeView::mousePressEvent(event);
    return;
  }
  const pane::ClickAnswer answer = table_ ? pane::tableClick(in) : pane::outlineClick(in);
  if (in.clickCount == 2 && answer.action == pane::Click::ViewsOwn && !in.onDisclosure) {
    if (answer.cancelTimer) support_.timer().cancel();
    if (index.isValid()) emit doubleClicked(index);
    return;
  }
  if (!support_.apply(answer, index, in.hit, [this, at] { contextClick(at); })) {
    support_.leavePressToView();
    if (in.clickCount == 2) QTreeView::mouseDoubleClickEvent(event);
    else QTreeView::mousePressEvent(event);
    return;
  }
  if (index.isValid() && selectionModel()->isSelected(index.siblingAtColumn(0))) support_.mayDragFrom(at);
}

void QXExpandedOutlineView::mousePressEvent(QMouseEvent* event) { press(event); }
void QXExpandedOutlineView::mouseDoubleClickEvent(QMouseEvent* event) { press(event); }

void QXExpandedOutlineView::mouseMoveEvent(QMouseEvent* event) {
  if (support_.pressIsViewsOwn()) {
    QTreeView::mouseMoveEvent(event);
    return;
  }
  if (support_.dragBegins(event)) support_.dragSelectionOut();
}

void QXExpandedOutlineView::mouseReleaseEvent(QMouseEvent* event) {
  if (support_.endPress()) QTreeView::mouseReleaseEvent(event);
}

void QXExpandedOutlineView::keyPressEvent(QKeyEvent* event) {
  if (table_ && event->modifiers() == Qt::NoModifier &&
      (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    // The table's Left and Right step the selection one item, never past either end.
    const QModelIndexList rows = selectionModel()->selectedRows();
    const int at = rows.isEmpty() ? -1 : rows.first().row();
    const int next = pane::tableArrowStep(Qt::Key(event->key()), at, model() ? model()->rowCount(rootIndex()) : 0);
    if (next >= 0) support_.selectOnly(model()->index(next, 0, rootIndex()));
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void QXExpandedOutlineView::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  support_.focused();
}

void QXExpandedOutlineView::startDrag(Qt::DropActions) { support_.dragSelectionOut(); }

}  // namespace quova
