// The grid's own press handling runs only on empty space (rubber band, deselection); presses on items
// follow the icon rules.
#include "ui/views/QXIconView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/window/EntryModels.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/ViewActions.h"
#include "platform/IconItemLabel.h"
#include "ui/views/EntryPictures.h"

namespace quova {

// The box is the picture plus 4 pixels on each side, centred across the item. For a 114 x 105 item
// at the origin, x is (114 - 64 - 8) / 2 = 21 and y is 4, a square of 72 that ends where nameRect
// begins, at 76.
QRect IconGridDelegate::pictureRect(const QRect& item) {
  return QRect(item.x() + (item.width() - kPicture - 8) / 2, item.y() + 4, kPicture + 8, kPicture + 8);
}

// Takes what the picture box leaves: in an item of height 105 the label gets 105 - 64 - 12 = 29
// pixels, in a width of 114 - 6 = 108.
QRect IconGridDelegate::nameRect(const QRect& item) {
  return QRect(item.x() + 3, item.y() + kPicture + 12, item.width() - 6, item.height() - kPicture - 12);
}

void IconGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QXZipEntry* entry = entryOfIndex(index);
  if (!entry) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  const bool active = option.state.testFlag(QStyle::State_Active);
  const QRect picture = pictureRect(option.rect);
  const QRect name = nameRect(option.rect);
  // The box uses the inactive highlight whether or not the window is active; only the label below
  // is told of the key window.
  const QColor secondary = option.palette.color(QPalette::Inactive, QPalette::Highlight);
  if (selected) {
    QPainterPath box;
    box.addRoundedRect(picture, 4, 4);
    QColor fill = secondary;
    fill.setAlpha(110);
    painter->fillPath(box, fill);
  }
  const QPixmap pixmap = EntryPictures::picture(*entry, kPicture, index.data(IconNameRole).toString());
  painter->drawPixmap(picture.x() + (picture.width() - pixmap.width()) / 2,
                      picture.y() + (picture.height() - pixmap.height()) / 2, pixmap);
  const QPixmap lock = EntryPictures::padlock(*entry, QSize(12, 14));
  // QRect::bottom() is the last row inside the box. With the box from 4 to 75 the padlock starts
  // at 61, so its 14 rows end at 74, by the left edge.
  if (!lock.isNull()) painter->drawPixmap(picture.x(), picture.bottom() - 14, lock);
  IconLabelState label;
  label.selected = selected;
  // The item view's own Active state follows its focus; the label follows its window.
  label.keyWindow = option.widget ? option.widget->isActiveWindow() : active;
  // The callback may be unset, and calling an empty std::function throws, so it is tested first.
  label.editing = editing && editing(index);
  IconItemLabel::paint(painter, entry->filename(), option.font, name, option.palette, label);
  painter->restore();
}

QXIconView::QXIconView(QXZipArchiveViewController* controller, ViewActions* actions, QWidget* parent)
    : QListView(parent), support_(std::make_unique<ViewSupport>(this, controller, actions)) {
  setViewMode(QListView::IconMode);
  auto* delegate = new IconGridDelegate(this);
  // ViewSupport keeps the edited index at column 0, so the painted index is brought to that column
  // before the two are compared.
  delegate->editing = [this](const QModelIndex& index) {
    return support_->isEditing() && support_->editedIndex() == index.siblingAtColumn(0);
  };
  setItemDelegate(delegate);
  setGridSize(IconGridDelegate::kItemSize);
  setUniformItemSizes(true);
  setResizeMode(QListView::Adjust);
  setMovement(QListView::Static);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);  // rubber bands select whole rows
  // Names are edited by ViewSupport's editor, so the view must not open a delegate editor of its
  // own.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Drags of items start from mouseMoveEvent through ViewSupport; the view's own drag would
  // compete with them.
  setDragEnabled(false);
  setAcceptDrops(true);
  // A static list turns its viewport's drops off, and the viewport is what a drag enters.
  viewport()->setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  // Replaces the whole item rectangle that ViewSupport sets by default. The editor is one text
  // line high, while the painted label area has room for two.
  support_->nameRect = [this](const QModelIndex& index) {
    const QRect name = IconGridDelegate::nameRect(visualRect(index));
    return QRect(name.x(), name.y(), name.width(), fontMetrics().height() + 6);
  };
  // The label brings back the kept name for an empty one.
  support_->commitName = [this](const QModelIndex&, const QString& name) {
    // Once commitName is set, ViewSupport's default commit no longer runs, so the rename must be
    // sent from here.
    if (!name.isEmpty() && support_->actions()) support_->actions()->renameFiles(name);
    return true;
  };
}

// Whole cells only: a viewport of 500 gives 500 / 114 = 4. One narrower than a cell would give 0,
// hence the floor of 1.
int QXIconView::numberOfItemsPerRow() const {
  return std::max(1, viewport()->width() / IconGridDelegate::kItemSize.width());
}

// Off the items only the modifiers, click count and the two rename flags are filled in. On an item
// the whole cell counts as content, and onName tests the full label area rather than the editor's
// single line.
views::PressInput QXIconView::pressInput(const QPoint& pos, Qt::KeyboardModifiers mods, int clicks) const {
  views::PressInput in;
  in.modifiers = mods;
  in.clickCount = clicks;
  in.canRename = support_->canRename();
  in.editing = support_->isEditing();
  const QModelIndex index = indexAt(pos);
  if (!index.isValid()) return in;
  in.onItem = true;
  in.onContent = true;
  in.selected = selectionModel()->isSelected(index);
  in.onName = IconGridDelegate::nameRect(visualRect(index)).contains(pos);
  return in;
}

// beginPress must come first: it drops the state of the last press and commits an open edit, so
// pressInput reads the editing state after that. It returns false for buttons other than the left,
// which go to QListView.
void QXIconView::mousePressEvent(QMouseEvent* event) {
  if (!support_->beginPress(event)) {
    QListView::mousePressEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  const views::PressInput in = pressInput(pos, event->modifiers(), 1);
  const views::PressOutcome out = views::iconPress(in);
  const QModelIndex index = indexAt(pos);
  // A false result means the rules leave the press to the view. It is marked as such before
  // QListView gets it, so that the moves and the release follow it there and the rubber band
  // works.
  if (!support_->apply(out, index, pos)) {
    support_->leavePressToView();
    QListView::mousePressEvent(event);
    if (out.clearSelection) support_->controller()->clearSelection();
    return;
  }
  if (out.action == views::Press::Menu) {
    ViewSupport::openMenuAt(event, [this](QContextMenuEvent* menu) { contextMenuEvent(menu); });
    return;
  }
  if (out.renameNow) {
    support_->beginRename(index);
    return;
  }
  // Reached only when the press opened neither a menu nor the editor, so those two cannot turn
  // into a drag.
  support_->mayDragFrom(pos);
}

void QXIconView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const views::PressInput in = pressInput(pos, event->modifiers(), 2);
  const views::PressOutcome out = views::iconPress(in);
  if (!in.onItem) {
    QListView::mouseDoubleClickEvent(event);
    return;
  }
  support_->apply(out, indexAt(pos), pos);
  // The apply above may change the selection, and an editor that is already open is left alone,
  // since beginning again would restart it with the entry's current name.
  if (out.renameNow && !support_->isEditing()) support_->beginRename(indexAt(pos));
  if (out.reportDoubleClick) {
    // Read after apply, so the selection it has just set decides what opens; with several entries
    // selected only the first one does.
    const auto selected = support_->controller()->selectedObjects();
    if (!selected.isEmpty()) support_->controller()->navigateToObject(selected.first());
  }
}

void QXIconView::mouseMoveEvent(QMouseEvent* event) {
  if (support_->pressIsViewsOwn()) {
    QListView::mouseMoveEvent(event);
    return;
  }
  if (support_->dragBegins(event)) support_->startDrag();
}

void QXIconView::mouseReleaseEvent(QMouseEvent* event) {
  // QListView sees the release only if it also saw the press; endPress reports that and clears the
  // press state either way.
  if (support_->endPress()) QListView::mouseReleaseEvent(event);
}

// Also called directly by mousePressEvent for a press that means a menu. The selection is settled
// before the signal goes out, so a menu built in the slot finds the final one.
void QXIconView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  support_->applyRight(views::iconRightPress(index.isValid(), index.isValid() && selectionModel()->isSelected(index)),
                       index);
  emit customContextMenuRequested(event->pos());
  event->accept();
}

void QXIconView::keyPressEvent(QKeyEvent* event) {
  if (support_->handleKey(event, true)) return;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    const QModelIndexList rows = selectionModel()->selectedRows();
    // With no row or several rows selected Return does nothing, and it still does not reach
    // QListView.
    if (rows.size() == 1) support_->beginRename(rows.first());
    return;
  }
  QListView::keyPressEvent(event);
}

void QXIconView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  support_->focused();
}

void QXIconView::dragEnterEvent(QDragEnterEvent* event) { support_->dragEnter(event); }
// QDragEnterEvent derives from QDragMoveEvent, so one handler answers both, and the action is
// worked out again at each move.
void QXIconView::dragMoveEvent(QDragMoveEvent* event) { support_->dragEnter(event); }
void QXIconView::dropEvent(QDropEvent* event) { support_->drop(event); }

}  // namespace quova
