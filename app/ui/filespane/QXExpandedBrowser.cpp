// The columns share the browser's model and the pane's tree selection; a rule's answer selects through
// the column's selection model, and the clicked signal the browser relays tells the pane.
#include "ui/filespane/QXExpandedBrowser.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "core/filespane/NodeDisplay.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "platform/ColumnSettle.h"
#include "platform/NameEditor.h"

namespace quova {

QXExpandedBrowser::QXExpandedBrowser(QXFileExpandedViewController* pane, QWidget* parent)
    : QColumnView(parent), pane_(pane), settle_(new ColumnSettle(this)) {
  setProperty("paneRightPress", true);
  // A row is the item: the pane reads whole selected rows, and each column copies this.
  setSelectionBehavior(SelectRows);
}

void QXExpandedBrowser::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QColumnView::scrollTo(index, hint);
  if (!index.isValid()) return;
  QAbstractItemView* shown = nullptr;
  for (auto* c : viewport()->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
    if (c->rootIndex() == index.parent()) shown = c;
  settle_->scrolledTo(shown);
}

QAbstractItemView* QXExpandedBrowser::createColumn(const QModelIndex& rootIndex) {
  auto* column = new QXFileBrowserMatrix(this, viewport());
  initializeColumn(column);
  // each column is read out under the browser's name
  column->setAccessibleName(accessibleName());
  column->setRootIndex(rootIndex);
  if (model()->canFetchMore(rootIndex)) model()->fetchMore(rootIndex);
  if (columnMade) columnMade(column);
  return column;
}

void QXExpandedBrowser::focusInEvent(QFocusEvent* event) {
  QColumnView::focusInEvent(event);
  if (pane_) pane_->updateSelectedSegmentAndMainMenuViewTypeStateWithType(pane_->viewType());
}

QXFileBrowserMatrix::QXFileBrowserMatrix(QXExpandedBrowser* browser, QWidget* parent)
    : QListView(parent), browser_(browser), support_(this, browser->pane()) {
  setUniformItemSizes(true);
  // A column of many rows is laid out a batch at a time between events.
  setLayoutMode(Batched);
  setBatchSize(500);
  // The browser keeps one selection model of its own for the current column and gives the others
  // stand-ins: the rules select in the browser's (the pane's).
  support_.selection = [this] { return browser_->selectionModel(); };
  setProperty("paneRightPress", true);
  support_.commit = [this](const QString& name) {
    // An empty name keeps the editor open; the same text is asked for once.
    if (name.isEmpty()) return false;
    if (!requests_.request(name)) return false;
    if (support_.pane()) support_.pane()->viaViewInterfaceToRenameFiles(name);
    return true;
  };
}

void QXFileBrowserMatrix::press(QMouseEvent* event) {
  support_.beginPress(event);
  const QPoint at = event->position().toPoint();
  const QModelIndex index = indexAt(at);
  pane::ClickInput in = support_.clickInput(event);
  in.picker = browser_->isCloudPicker();
  if (index.isValid()) {
    const auto* node = static_cast<const QXBaseNode*>(index.data(NodeDisplay::NodeRole).value<void*>());
    in.leaf = node ? node->isLeaf() : false;
  }
  if (event->button() == Qt::RightButton) {
    support_.applyRight(pane::browserRightClick(in.selected, in.hit), index);
    return;
  }
  if (event->button() != Qt::LeftButton) {
    support_.leavePressToView();
    QListView::mousePressEvent(event);
    return;
  }
  const pane::ClickAnswer answer = pane::browserClick(in);
  if (answer.saveAsName && browser_->saveAsName) browser_->saveAsName(index.data(Qt::DisplayRole).toString());
  if (in.clickCount == 2) {
    if (index.isValid()) emit doubleClicked(index);
    return;
  }
  if (!support_.apply(answer, index, in.hit, {})) {
    support_.leavePressToView();
    QListView::mousePressEvent(event);
    // A plain click on a row: the whole row, in the pane's selection.
    if (index.isValid() && answer.action == pane::Click::ViewsOwn && in.hit) support_.selectOnly(index);
    return;
  }
  if (answer.action == pane::Click::DelayedRename) requests_.reset();
  emit clicked(index);
  setFocus();
  if (support_.selection()->hasSelection()) support_.mayDragFrom(at);
}

void QXFileBrowserMatrix::mousePressEvent(QMouseEvent* event) { press(event); }
void QXFileBrowserMatrix::mouseDoubleClickEvent(QMouseEvent* event) { press(event); }

void QXFileBrowserMatrix::mouseMoveEvent(QMouseEvent* event) {
  if (browser_->isCloudPicker()) return;
  if (support_.pressIsViewsOwn()) {
    QListView::mouseMoveEvent(event);
    return;
  }
  if (support_.dragBegins(event) &&
      pane::browserDrag(false, support_.selection()->hasSelection()) == pane::Drag::Selection)
    support_.dragSelectionOut();
}

void QXFileBrowserMatrix::mouseReleaseEvent(QMouseEvent* event) {
  if (support_.endPress()) QListView::mouseReleaseEvent(event);
}

void QXFileBrowserMatrix::keyPressEvent(QKeyEvent* event) {
  if (browser_->isCloudPicker()) {
    QListView::keyPressEvent(event);
    return;
  }
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  QXFileExpandedViewController* pane = support_.pane();
  if (event->key() == Qt::Key_Space && !ctrl) {
    if (browser_->quickLook) browser_->quickLook();
    return;
  }
  if (ctrl && event->key() == Qt::Key_Down) {
    if (pane) pane->performCommandDownKey(false);
    return;
  }
  const QModelIndexList rows = support_.selection()->selectedRows();
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && rows.size() == 1) {
    requests_.reset();
    support_.beginRename(rows.first());
    return;
  }
  if (event->key() == Qt::Key_Right && pane) {
    const NodePtr active = pane->activeNode();
    if (pane::browserRightMovesDown(event->modifiers(), active && active->isFolder(),
                                    int(pane->selectedObjects().size()), false)) {
      // As Down: the next row of this column alone.
      const QModelIndex at = rows.isEmpty() ? QModelIndex() : rows.first();
      const QModelIndex next = at.isValid() ? at.sibling(at.row() + 1, 0) : model()->index(0, 0, rootIndex());
      if (next.isValid()) support_.selectOnly(next);
      return;
    }
  }
  QListView::keyPressEvent(event);
}

void QXFileBrowserMatrix::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  support_.focused();
}

void QXFileBrowserMatrix::startDrag(Qt::DropActions) {
  if (!browser_->isCloudPicker()) support_.dragSelectionOut();
}

}  // namespace quova
