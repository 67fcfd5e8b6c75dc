// A column's rename remembers its last sent name only for the edit in progress: a later edit, of any
// entry, may send the same name again.
#include "ui/views/QXBrowser.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

#include "core/window/EntryModels.h"
#include "core/window/EntryObjectController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/ViewActions.h"
#include "platform/ColumnSettle.h"
#include "ui/views/EntryPictures.h"

namespace quova {

// ---- the rows ----

void BrowserDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QXZipEntry* entry = entryOfIndex(index);
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  opt.text.clear();
  opt.icon = QIcon();
  opt.features &= ~QStyleOptionViewItem::HasDecoration;
  const QWidget* widget = option.widget;
  (widget ? widget->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  if (!entry) return;
  const QRect r = option.rect;
  const QPixmap lock = EntryPictures::padlock(*entry, QSize(9, 10));
  if (!lock.isNull()) painter->drawPixmap(r.x() + 8, r.y() + (r.height() - 10) / 2, lock);
  painter->drawPixmap(r.x() + 24, r.y() + (r.height() - 16) / 2, EntryPictures::icon(*entry, 16, index.data(IconNameRole).toString()));
  const QRect text(r.x() + 44, r.y(), r.width() - 60, r.height());
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(entry->filename(), Qt::ElideMiddle, text.width()));
  if (entry->isFolder() && !entry->isBundle()) {
    painter->drawText(QRect(r.right() - 14, r.y(), 12, r.height()), Qt::AlignCenter, QStringLiteral("\u25B8"));
  }
}

QSize BrowserDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  return QSize(size.width() + 28, std::max(19, option.fontMetrics.height() + 4));
}

int BrowserDelegate::hitTest(const QRect& cell, const QPoint& pos, const QString& name, const QFontMetrics& metrics) {
  if (!cell.contains(pos)) return 0;
  if (QRect(cell.x() + 8, cell.y() + 2, 28, 16).contains(pos) && pos.x() < cell.x() + 40) return 1;
  const QRect text(cell.x() + 44, cell.y(), metrics.horizontalAdvance(name) + 4, cell.height());
  return text.contains(pos) ? 5 : 0;
}

// ---- a column ----

QXBrowserMatrix::QXBrowserMatrix(QXBrowser* browser, QWidget* parent)
    : QListView(parent), browser_(browser),
      support_(std::make_unique<ViewSupport>(this, browser->controller(), browser->actions())) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);
  setAcceptDrops(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The rows have several columns; a selected row is selected whole.
  setSelectionBehavior(QAbstractItemView::SelectRows);
  support_->nameRect = [this](const QModelIndex& index) {
    const QRect cell = visualRect(index);
    return QRect(cell.x() + 40, cell.y(), std::max(60, cell.width() - 44), cell.height());
  };
  support_->commitName = [this](const QModelIndex&, const QString& name) {
    if (name.isEmpty()) return false;  // the editor stays open
    if (sentThisEdit_ && name == editStringBefore_) return false;
    sentThisEdit_ = true;
    editStringBefore_ = name;
    if (support_->actions()) support_->actions()->renameFiles(name);
    return true;
  };
}

views::PressInput QXBrowserMatrix::pressInput(const QPoint& pos, Qt::KeyboardModifiers mods, int clicks) const {
  views::PressInput in;
  in.modifiers = mods;
  in.clickCount = clicks;
  in.canRename = support_->canRename();
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return in;
  in.onItem = true;
  in.selected = selectionModel()->isSelected(index);
  QXZipEntry* entry = entryOfIndex(index);
  const int hit = BrowserDelegate::hitTest(visualRect(index), pos, entry ? entry->filename() : QString(), fontMetrics());
  in.onContent = hit & 1;
  in.onName = hit == 5;
  return in;
}

void QXBrowserMatrix::mousePressEvent(QMouseEvent* event) {
  if (!support_->beginPress(event)) {
    QListView::mousePressEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  const views::PressInput in = pressInput(pos, event->modifiers(), 1);
  const views::PressOutcome out = views::browserPress(in);
  const QModelIndex index = indexAt(pos);
  if (out.action == views::Press::StartRenameTimer) {
    sentThisEdit_ = false;
    editStringBefore_.clear();
  }
  if (!support_->apply(out, index, pos)) {
    support_->leavePressToView();
    QListView::mousePressEvent(event);
    // A plain press on an unselected row selects that row alone, all of it.
    if (index.isValid() && in.modifiers == Qt::NoModifier) support_->selectOnly(index);
    wholeRows();
    return;
  }
  browser_->controller()->treeViewClicked();
  setFocus(Qt::MouseFocusReason);
  support_->mayDragFrom(pos);
}

void QXBrowserMatrix::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid()) {
    QListView::mouseDoubleClickEvent(event);
    return;
  }
  browser_->controller()->gotoChildFolderOrOpenChildFile();
}

void QXBrowserMatrix::mouseMoveEvent(QMouseEvent* event) {
  if (support_->pressIsViewsOwn()) {
    QListView::mouseMoveEvent(event);
    return;
  }
  if (support_->dragBegins(event) && selectionModel()->hasSelection()) support_->startDrag();
}

void QXBrowserMatrix::mouseReleaseEvent(QMouseEvent* event) {
  if (support_->endPress()) {
    QListView::mouseReleaseEvent(event);
    // The column view's click handling narrows the selection to the name column again.
    wholeRows();
    browser_->controller()->treeViewClicked();
  }
}

void QXBrowserMatrix::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  const views::PressInput in = pressInput(event->pos(), event->modifiers(), 1);
  support_->applyRight(views::browserRightPress(in.selected, in.onContent), index);
  emit browser_->customContextMenuRequested(event->pos());
  event->accept();
}

void QXBrowserMatrix::keyPressEvent(QKeyEvent* event) {
  if (support_->handleKey(event, false)) return;
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const QModelIndexList rows = selectionModel()->selectedRows();
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && rows.size() == 1 && support_->canRename()) {
    sentThisEdit_ = false;
    editStringBefore_.clear();
    support_->beginRename(rows.first());
    return;
  }
  if (event->key() == Qt::Key_Right && !(mods & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))) {
    QXZipEntry* active = browser_->controller()->activeEntry();
    if (active && !(active->isFolder() && !active->isBundle()) && browser_->controller()->selectedObjects().size() <= 1) {
      QKeyEvent down(event->type(), Qt::Key_Down, event->modifiers(), QString(), event->isAutoRepeat());
      QListView::keyPressEvent(&down);
      wholeRows();
      return;
    }
  }
  QListView::keyPressEvent(event);
  wholeRows();
}

void QXBrowserMatrix::wholeRows() {
  // The column view's own handling selects the name column alone; the controllers read whole rows.
  const QModelIndex current = currentIndex();
  if (!current.isValid() || selectionModel()->isRowSelected(current.row(), current.parent())) return;
  if (selectionModel()->isSelected(current)) support_->selectOnly(current);
}

void QXBrowserMatrix::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  support_->focused();
}

namespace {
// A column's selection until the column view clears it, which it does right after showing the column.
class SelectionUntilCleared : public QItemSelectionModel {
 public:
  SelectionUntilCleared(QAbstractItemModel* model, QObject* parent, std::function<void()> cleared)
      : QItemSelectionModel(model, parent), cleared_(std::move(cleared)) {}
  void clear() override {
    QItemSelectionModel::clear();
    if (auto cleared = std::exchange(cleared_, nullptr)) cleared();
  }

 private:
  std::function<void()> cleared_;
};
}  // namespace

void QXBrowserMatrix::shareSelectionOnceShown() {
  QItemSelectionModel* made = selectionModel();
  ownSelection_ = new SelectionUntilCleared(model(), this, [this] { shareSelectionIfShown(); });
  setSelectionModel(ownSelection_);
  if (made && made->parent() == this) made->deleteLater();
}

void QXBrowserMatrix::shareSelectionIfShown() {
  if (!ownSelection_ || isHidden()) return;
  // Unless the column view has given the column a selection of its own meanwhile.
  QPointer<QItemSelectionModel> own = std::exchange(ownSelection_, nullptr);
  if (selectionModel() == own && browser_->selectionModel()) {
    setSelectionModel(browser_->selectionModel());
    own->deleteLater();
  }
}

void QXBrowserMatrix::showEvent(QShowEvent* event) {
  QListView::showEvent(event);
  // After the column view's clearing, which follows the showing.
  if (ownSelection_) QMetaObject::invokeMethod(this, &QXBrowserMatrix::shareSelectionIfShown, Qt::QueuedConnection);
}

void QXBrowserMatrix::dragEnterEvent(QDragEnterEvent* event) { support_->dragEnter(event); }
void QXBrowserMatrix::dragMoveEvent(QDragMoveEvent* event) { support_->dragEnter(event); }
void QXBrowserMatrix::dropEvent(QDropEvent* event) { support_->drop(event); }

// ---- the browser ----

QXBrowser::QXBrowser(QXZipArchiveViewController* controller, ViewActions* actions, QWidget* parent)
    : QColumnView(parent), controller_(controller), actions_(actions) {
  setItemDelegate(new BrowserDelegate(this));
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAcceptDrops(true);
  settle_ = new ColumnSettle(this);
}

void QXBrowser::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QColumnView::scrollTo(index, hint);
  // Without a scroll the column view has shown the new column already, and cleared it.
  for (QXBrowserMatrix* m : matrices()) m->shareSelectionIfShown();
  if (!index.isValid()) return;
  QXBrowserMatrix* shown = nullptr;
  for (QXBrowserMatrix* m : matrices())
    if (m->rootIndex() == index.parent()) shown = m;
  settle_->scrolledTo(shown);
}

QAbstractItemView* QXBrowser::createColumn(const QModelIndex& rootIndex) {
  auto* matrix = new QXBrowserMatrix(this, viewport());
  initializeColumn(matrix);
  // each column is read out under the browser's name
  matrix->setAccessibleName(accessibleName());
  matrix->setRootIndex(rootIndex);
  // Every column shares the browser's selection, which is the tree controller's; the column of the
  // current folder's entries only once it is shown, as the column view clears that column's selection.
  if (selectionModel()) {
    if (rootIndex.isValid() && rootIndex == currentIndex())
      matrix->shareSelectionOnceShown();
    else
      matrix->setSelectionModel(selectionModel());
  }
  return matrix;
}

// The column view deletes (later) the selection a column had when it makes that column current or
// the root column, taking it for the column's own; ours is the tree controller's, shared by every
// column, so its deferred deletion is dropped here and the controller keeps it.
void QXBrowser::setSelectionModel(QItemSelectionModel* selectionModel) {
  if (QItemSelectionModel* old = this->selectionModel()) old->removeEventFilter(this);
  QColumnView::setSelectionModel(selectionModel);
  if (selectionModel) selectionModel->installEventFilter(this);
}

bool QXBrowser::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::DeferredDelete && watched == selectionModel()) return true;
  return QColumnView::eventFilter(watched, event);
}

QList<QXBrowserMatrix*> QXBrowser::matrices() const {
  QList<QXBrowserMatrix*> out;
  for (QXBrowserMatrix* m : viewport()->findChildren<QXBrowserMatrix*>(Qt::FindDirectChildrenOnly))
    if (!m->isHidden()) out << m;
  std::sort(out.begin(), out.end(), [](QXBrowserMatrix* a, QXBrowserMatrix* b) { return a->x() < b->x(); });
  return out;
}

void QXBrowser::selectionRollbackWithTreeController(EntryObjectController* tree) {
  const QModelIndexList rows = selectionModel()->selectedRows();
  const QModelIndex current = rows.isEmpty() ? currentIndex() : rows.first();
  if (!current.isValid()) return;
  // The selected column: 0 for a row of the first column.
  const QModelIndex parent = current.parent();
  if (!parent.isValid() || parent == rootIndex()) return;
  selectionModel()->setCurrentIndex(parent, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (tree) tree->setSelectedObjects({entryOfIndex(parent)});
}

void QXBrowser::focusInEvent(QFocusEvent* event) {
  QColumnView::focusInEvent(event);
  controller_->updateSelectedSegmentAndMainMenuViewTypeStateWithType(controller_->viewType());
}

}  // namespace quova
