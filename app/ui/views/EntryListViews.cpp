// A press the rules take never reaches QTreeView's own handling (which would change the selection);
// one they pass on does, with its release, so rubber bands, double clicks and the expand arrows work as
// the tree view has them. The rename editor lies over the name part of the name column.
#include "ui/views/EntryListViews.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/window/EntryModels.h"
#include "core/window/EntryObjectController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/ViewActions.h"
#include "ui/views/EntryPictures.h"

namespace quova {

// ---- the name column ----

QRect ListNameDelegate::iconRect(const QRect& cell) {
  // The +1 makes the division round up, so an odd spare pixel goes above the icon: a 21-pixel cell
  // leaves 3 rows above and 2 below, a 20-pixel cell 2 and 2.
  return QRect(cell.x() + 8, cell.y() + (cell.height() - 16 + 1) / 2, 16, 16);
}

QRect ListNameDelegate::textRect(const QRect& cell, const QString& text, const QFontMetrics& metrics) {
  // The hit area ends 4 pixels after the name or at the cell's edge, whichever comes first: a
  // 90-pixel name in a 100-pixel cell gets 72, not 94. A column narrower than 28 gives width 0,
  // which contains no point, so no press there counts as on the name.
  const int width = std::min(metrics.horizontalAdvance(text) + 4, std::max(0, cell.width() - 28));
  return QRect(cell.x() + 28, cell.y(), width, cell.height());
}

void ListNameDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QXZipEntry* entry = entryOfIndex(index);
  // Cells without an entry, and columns other than the first, keep the standard painting.
  if (index.column() != 0 || !entry) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // With text and icon taken out, the style draws just the background, the selection and the focus
  // look; the icon, padlock and name are then painted over it at the positions the hit test uses.
  opt.text.clear();
  opt.icon = QIcon();
  opt.features &= ~QStyleOptionViewItem::HasDecoration;
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
  painter->drawPixmap(iconRect(option.rect), EntryPictures::icon(*entry, 16, index.data(IconNameRole).toString()));
  const QPixmap lock = EntryPictures::padlock(*entry, QSize(8, 9));
  // The 8-pixel padlock covers columns 20 to 27 of the cell, so it overlaps the icon's lower right
  // corner (the icon ends at 23) and stops just before the name at 28.
  if (!lock.isNull()) painter->drawPixmap(option.rect.x() + 20, option.rect.bottom() - 9, lock);
  const QRect text(option.rect.x() + 28, option.rect.y(), option.rect.width() - 30, option.rect.height());
  const bool selected = option.state.testFlag(QStyle::State_Selected);
  // The pen follows the window's active state, so the name stays readable on the paler highlight
  // many styles use for an inactive window.
  const QPalette::ColorGroup group = option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
  painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(entry->filename(), Qt::ElideMiddle, text.width()));
}

QSize ListNameDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // 20 pixels leave the 16-pixel icon 2 above and 2 below, even with a small font.
  size.setHeight(std::max(size.height(), 20));
  if (index.column() == 0) size.setWidth(size.width() + 12);
  return size;
}

// ---- the other columns ----

QSize ColumnTextDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // A size the model gives itself wins and is not kept, since it may differ between rows with the
  // same text.
  if (index.data(Qt::SizeHintRole).isValid()) return QStyledItemDelegate::sizeHint(option, index);
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // Only a line of text that does not wrap: its size is the text's in its font, whatever the cell.
  const auto plain = QStyleOptionViewItem::ViewItemFeatures(QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::Alternate);
  // An icon, a check box or wrapping would make the size depend on things the key does not hold,
  // so such cells are measured each time.
  if ((opt.features & ~plain) != 0) return QStyledItemDelegate::sizeHint(option, index);
  const QWidget* widget = option.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  // The cell's shape (style, features, state, alignment and font) is the same over most rows: its part
  // of the key is made again only when it differs from the row before.
  if (style != shapeStyle_ || opt.features != shapeFeatures_ || opt.state != shapeState_ ||
      opt.displayAlignment != shapeAlignment_ || opt.font != shapeFont_ || shapeKey_.isEmpty()) {
    shapeStyle_ = style;
    shapeFeatures_ = opt.features;
    shapeState_ = opt.state;
    shapeAlignment_ = opt.displayAlignment;
    shapeFont_ = opt.font;
    // The newline closes the shape part, so the cell text added after it cannot run into the font
    // key. An empty shapeKey_, as forgetSizes() leaves it, forces this rebuild.
    shapeKey_ = QString("%1 %2 %3 %4 %5\n")
                    .arg(quintptr(style))
                    .arg(int(opt.features))
                    .arg(int(opt.state))
                    .arg(int(opt.displayAlignment))
                    .arg(opt.font.key());
  }
  const QString key = shapeKey_ + opt.text;
  if (const auto it = sizes_.constFind(key); it != sizes_.constEnd()) return *it;
  const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &opt, QSize(), widget);
  // The cache is emptied whole at 4096 sizes rather than growing with every distinct text; texts
  // still in use are simply measured once more.
  if (sizes_.size() >= 4096) sizes_.clear();
  sizes_.insert(key, size);
  return size;
}

// ---- the header ----

BoldSortHeader::BoldSortHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  // bold_ follows clicks alone, and stays at -1, with no section bold, until the first one. The
  // whole viewport is repainted because two sections change: the one losing bold and the one
  // gaining it.
  connect(this, &QHeaderView::sectionClicked, this, [this](int section) {
    bold_ = section;
    viewport()->update();
  });
}

void BoldSortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  QFont font = painter->font();
  // Bold is switched off as well as on, so a section never depends on the font the painter arrives
  // with.
  font.setBold(logicalIndex == bold_);
  painter->setFont(font);
  QHeaderView::paintSection(painter, rect, logicalIndex);
}

// ---- the views ----

EntryListView::EntryListView(Kind kind, QXZipArchiveViewController* controller, ViewActions* actions, QWidget* parent)
    : QTreeView(parent), kind_(kind), support_(std::make_unique<ViewSupport>(this, controller, actions)) {
  setHeader(new BoldSortHeader(this));
  columnText_ = new ColumnTextDelegate(this);
  setItemDelegate(columnText_);
  // The column delegate takes precedence over the view's delegate, so columnText_ serves columns 1
  // and up. The pointer to it is kept for changeEvent().
  setItemDelegateForColumn(0, new ListNameDelegate(this));
  setRootIsDecorated(kind == Kind::Outline);
  setItemsExpandable(kind == Kind::Outline);
  // The tree view measures one row and uses its height for all, which spares long lists but
  // requires every row to be equally high.
  setUniformRowHeights(true);
  setAlternatingRowColors(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(false);  // drags are ours
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  // The editor starts 4 pixels before the drawn name and is at least 80 wide, so in a 60-pixel
  // column it reaches past the cell. Any column's index leads to the name cell.
  support_->nameRect = [this](const QModelIndex& index) {
    const QRect cell = visualRect(index.siblingAtColumn(0));
    return QRect(cell.x() + 24, cell.y(), std::max(80, cell.width() - 24), cell.height());
  };
  // The lambda reads stored_ when it is called, so mouseMoveEvent() must fill it before
  // startDrag().
  if (kind == Kind::Table) support_->dragEntries = [this] { return stored_; };
}

void EntryListView::setModel(QAbstractItemModel* model) {
  QTreeView::setModel(model);
  header()->setSectionsClickable(true);
}

views::PressInput EntryListView::pressInput(const QPoint& pos, Qt::KeyboardModifiers mods, int clicks) const {
  views::PressInput in;
  in.modifiers = mods;
  in.clickCount = clicks;
  in.canRename = support_->canRename();
  const QModelIndex index = indexAt(pos);
  // Over empty space just the modifiers, click count and rename state are set; the rest keeps its
  // defaults.
  if (!index.isValid()) return in;
  in.onItem = true;
  in.selected = selectionModel()->isRowSelected(index.row(), index.parent());
  const QRect cell = visualRect(index);
  // The name cell's rectangle begins after the indentation, while indexAt() also finds the row
  // left of it. A press there on a row with children is therefore on the expand arrow.
  if (index.column() == 0 && pos.x() < cell.x() && model()->hasChildren(index)) in.onDisclosure = true;
  const QString text = index.column() == 0 && entryOfIndex(index) ? entryOfIndex(index)->filename()
                                                                    : index.data(Qt::DisplayRole).toString();
  if (index.column() == 0) {
    const bool onIcon = ListNameDelegate::iconRect(cell).contains(pos);
    const bool onText = ListNameDelegate::textRect(cell, text, fontMetrics()).contains(pos);
    in.onContent = onIcon || onText;
    in.onName = onText;
  } else {
    // Only the text's own width plus 8 counts as content, on the side it is aligned to. In a cell
    // from 100 to 179, a 40-pixel text covers 100 to 147, or 131 to 178 when right-aligned.
    const int width = fontMetrics().horizontalAdvance(text) + 8;
    const bool right = index.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight;
    const QRect textPart = right ? QRect(cell.right() - width, cell.y(), width, cell.height())
                                 : QRect(cell.x(), cell.y(), width, cell.height());
    in.onContent = !text.isEmpty() && textPart.contains(pos);
    in.onName = false;  // only the name column renames
  }
  return in;
}

void EntryListView::mousePressEvent(QMouseEvent* event) {
  if (!support_->beginPress(event)) {
    QTreeView::mousePressEvent(event);
    return;
  }
  const QPoint pos = event->position().toPoint();
  const views::PressInput in = pressInput(pos, event->modifiers(), 1);
  views::PressOutcome out = kind_ == Kind::Outline ? views::outlinePress(in) : views::tablePress(in);
  // Only the name opens the editor; elsewhere in a selected row the click selects.
  if (out.action == views::Press::StartRenameTimer && !in.onName) out.action = views::Press::StartSelectTimer;
  const QModelIndex index = indexAt(pos).siblingAtColumn(0);
  // When apply() declines, the press is marked as the view's before QTreeView gets it, so that the
  // moves and the release that follow go to QTreeView too.
  if (!support_->apply(out, index, pos)) {
    support_->leavePressToView();
    QTreeView::mousePressEvent(event);
    return;
  }
  // The menu case returns before mayDragFrom(), so a press that opens a menu does not also arm a
  // drag.
  if (out.action == views::Press::Menu) {
    ViewSupport::openMenuAt(event, [this](QContextMenuEvent* menu) { contextMenuEvent(menu); });
    return;
  }
  // A drag can start from an icon or text, or anywhere in a selected row, but not from the blank
  // part of an unselected one.
  if (in.onContent || in.selected) support_->mayDragFrom(pos);
}

void EntryListView::mouseDoubleClickEvent(QMouseEvent* event) {
  const views::PressInput in = pressInput(event->position().toPoint(), event->modifiers(), 2);
  const views::PressOutcome out = kind_ == Kind::Outline ? views::outlinePress(in) : views::tablePress(in);
  // The first click may have started a timer; it is cancelled before the entry opens. Of the
  // outcome only this flag is used here.
  if (out.cancelTimer) support_->timer().cancel();
  // Double clicks on the expand arrow or on empty space go on to QTreeView.
  if (in.onItem && !in.onDisclosure) {
    support_->controller()->gotoChildFolderOrOpenChildFile();
    return;
  }
  QTreeView::mouseDoubleClickEvent(event);
}

void EntryListView::mouseMoveEvent(QMouseEvent* event) {
  if (support_->pressIsViewsOwn()) {
    QTreeView::mouseMoveEvent(event);
    return;
  }
  if (!support_->dragBegins(event)) return;
  // The copy is taken before startDrag(), which keeps the dragged entries fixed if the selection
  // changes later.
  if (kind_ == Kind::Table) stored_ = support_->selectedEntries();
  support_->startDrag();
}

void EntryListView::mouseReleaseEvent(QMouseEvent* event) {
  if (support_->endPress()) QTreeView::mouseReleaseEvent(event);
  // The outline reports the click after every release, including those QTreeView did not get, and
  // after QTreeView has handled its own.
  if (kind_ == Kind::Outline) support_->controller()->listViewClicked();
}

void EntryListView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  const views::PressInput in = pressInput(event->pos(), event->modifiers(), 1);
  // The selection is adjusted before the signal goes out, so a menu built in a directly connected
  // slot sees the resulting selection.
  support_->applyRight(views::listRightPress(in.selected, in.onContent), index.siblingAtColumn(0));
  emit customContextMenuRequested(event->pos());
  event->accept();
}

void EntryListView::keyPressEvent(QKeyEvent* event) {
  if (support_->handleKey(event, true)) return;
  if (stepsArray_ && kind_ == Kind::Table && event->modifiers() == Qt::NoModifier &&
      (event->key() == Qt::Key_Right || event->key() == Qt::Key_Left)) {
    EntryObjectController* array = support_->controller()->zipArchiveArrayController();
    const QModelIndexList rows = array->selectionModel()->selectedRows();
    const int count = array->arrangedModel()->rowCount();
    // The step goes from the first selected row and stops at the ends: with 5 rows, Right on row 4
    // selects row 4 again. With nothing selected the key is still consumed.
    if (!rows.isEmpty()) {
      int row = rows.first().row();
      if (event->key() == Qt::Key_Right && row < count - 1) ++row;
      if (event->key() == Qt::Key_Left && row > 0) --row;
      support_->selectOnly(array->arrangedModel()->index(row, 0));
      scrollTo(currentIndex());
    }
    return;
  }
  QTreeView::keyPressEvent(event);
}

void EntryListView::focusInEvent(QFocusEvent* event) {
  QTreeView::focusInEvent(event);
  support_->focused();
}

void EntryListView::dragEnterEvent(QDragEnterEvent* event) { support_->dragEnter(event); }
// Each move is judged by the same code as the entry.
void EntryListView::dragMoveEvent(QDragMoveEvent* event) { support_->dragEnter(event); }
void EntryListView::dropEvent(QDropEvent* event) { support_->drop(event); }

void EntryListView::changeEvent(QEvent* event) {
  // The sizes go before QTreeView reacts, so a layout it starts measures with the new style or
  // font.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) columnText_->forgetSizes();
  QTreeView::changeEvent(event);
}

}  // namespace quova
