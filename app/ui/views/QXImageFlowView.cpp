// The view follows its model's signals itself (rows, data, resets), so a thumbnail's version bump
// redraws it; a cover's reflection is a faded copy below it.
#include "ui/views/QXImageFlowView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include "core/window/EntryModels.h"
#include "core/window/EntryObjectController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/ViewActions.h"
#include "ui/views/EntryPictures.h"

namespace quova {

// The model and the selection are those of the folder's array controller, taken once here and
// shared with it; this view holds plain pointers and keeps no rows of its own.
QXImageFlowView::QXImageFlowView(QXZipArchiveViewController* controller, ViewActions* actions, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      actions_(actions),
      model_(controller->zipArchiveArrayController()->arrangedModel()),
      selection_(controller->zipArchiveArrayController()->selectionModel()) {
  setObjectName("flowView");
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  setMinimumHeight(160);
  setAutoFillBackground(true);
  connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { reloadData(); });
  // The covers are kept by the entry's address: once entries may have gone, a new one could take an
  // old address (and version), so the covers are drawn afresh.
  const auto redraw = [this] {
    freeCache();
    reloadData();
  };
  connect(model_, &QAbstractItemModel::rowsRemoved, this, redraw);
  connect(model_, &QAbstractItemModel::modelReset, this, redraw);
  connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { reloadData(); });
  // A repaint is enough: coverOf compares image versions while painting and remakes only the
  // covers that changed.
  connect(model_, &QAbstractItemModel::dataChanged, this, [this] { update(); });
  connect(selection_, &QItemSelectionModel::selectionChanged, this, [this] { followSelection(); });
  connect(controller, &QXZipArchiveViewController::flowReloadRequested, this, [this] { reloadData(); });
}

int QXImageFlowView::numberOfItems() const { return model_->rowCount(); }

// Returns null outside the rows, so callers may pass a focus of 0 in an empty folder or a cell of
// -1.
QXZipEntry* QXImageFlowView::itemAtIndex(int index) const {
  return index >= 0 && index < numberOfItems() ? entryOfIndex(model_->index(index, 0)) : nullptr;
}

// Built afresh at each call from the size, the count and the focus, so there is no stored layout
// to keep up to date after a resize or a reload.
views::CoverFlowGeometry QXImageFlowView::geometryNow() const {
  return views::CoverFlowGeometry(size(), numberOfItems(), focused_);
}

void QXImageFlowView::reloadData() {
  // Pulls the focus back into the rows: with 3 left, a focus of 7 becomes 2. In an empty folder
  // the inner max gives 0 instead of -1, as std::clamp needs an upper bound no lower than the
  // lower one.
  focused_ = std::clamp(focused_, 0, std::max(0, numberOfItems() - 1));
  followSelection();
  update();
}

void QXImageFlowView::followSelection() {
  const QModelIndexList rows = selection_->selectedRows();
  // Only a single selected row moves the focus; with none or several the focused cover stays where
  // it is.
  if (rows.size() == 1) focused_ = rows.first().row();
  update();
}

// Indexes outside the rows are ignored, which also covers each key press in an empty folder. The
// focus is set here and not left to followSelection, because selecting a row that is already the
// only one selected sends no selectionChanged.
void QXImageFlowView::setSelectedIndex(int index) {
  if (index < 0 || index >= numberOfItems()) return;
  focused_ = index;
  selection_->setCurrentIndex(model_->index(index, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  update();
}

// A cover is remade when it is missing, its entry's image version has moved on or the side has
// changed. The shaded copy is dropped with it, since it was made from the old picture.
QPixmap QXImageFlowView::coverOf(QXZipEntry* entry, int side) {
  Cached& c = cache_[entry];
  if (c.pixmap.isNull() || c.version != entry->imageVersion() || c.side != side) {
    c.version = entry->imageVersion();
    c.side = side;
    c.pixmap = EntryPictures::picture(*entry, side);
    c.shaded = QPixmap();
  }
  return c.pixmap;
}

QPixmap QXImageFlowView::shadedCoverOf(QXZipEntry* entry, int side, double shade, bool dark) {
  // Comes before the lookup below: it clears an outdated shaded copy, and its insertion may move
  // the hash's values, which would leave an earlier reference dangling.
  const QPixmap cover = coverOf(entry, side);
  Cached& c = cache_[entry];
  if (c.shaded.isNull() || c.shade != shade || c.dark != dark) {
    // The shade lies over the cover's own pixels only: over its transparent parts it drew a box of its
    // colour, which showed as a dark box around every side cover in the dark look.
    QColor colour = dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
    // A shade of 0.5 gives an opacity of 0.4, and even a full shade of 1 lets a fifth of the cover
    // show through.
    colour.setAlphaF(float(shade * 0.8));
    // The copy shares its pixels until the painter opens on it and detaches it, so the plain cover
    // in the cache stays unshaded.
    c.shaded = cover;
    QPainter sp(&c.shaded);
    sp.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    // The painter works in logical units: a pixmap of 128 pixels at a device ratio of 2 is 64 wide
    // here.
    sp.fillRect(QRectF(QPointF(0, 0), c.shaded.deviceIndependentSize()), colour);
    sp.end();
    c.shade = shade;
    c.dark = dark;
  }
  return c.shaded;
}

qint64 QXImageFlowView::shadedCoverKey(int index) const {
  // An index outside the rows looks up a null entry, which is not in the cache, and so gives 0.
  const auto it = cache_.constFind(itemAtIndex(index));
  return it == cache_.constEnd() || it->shaded.isNull() ? 0 : it->shaded.cacheKey();
}

void QXImageFlowView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const views::CoverFlowGeometry g = geometryNow();
  const QColor base = palette().color(QPalette::Base);
  p.fillRect(rect(), base);
  const bool dark = base.lightness() < 128;
  // Covers overlap, and a later one lies over those before it, so the order given by the geometry
  // must be kept.
  for (const views::CoverPlace& place : g.paintOrder()) {
    QXZipEntry* entry = itemAtIndex(place.index);
    if (!entry) continue;
    const QRectF r = place.rect;
    // Side covers are also made at the focused size and scaled down when drawn. One cached picture
    // thus serves both places, and moving the focus makes no new ones.
    const QPixmap cover = place.shade > 0 ? shadedCoverOf(entry, int(g.focusedSide()), place.shade, dark)
                                          : coverOf(entry, int(g.focusedSide()));
    // Fits the cover into its place, centred across and standing on the bottom edge: a 64 x 32
    // cover in a 100 x 100 place becomes 100 x 50 and starts 50 down.
    const QSizeF fit = QSizeF(cover.size()).scaled(r.size(), Qt::KeepAspectRatio);
    const QRectF target(r.x() + (r.width() - fit.width()) / 2, r.bottom() - fit.height(), fit.width(), fit.height());
    // Clears the area first, so that the covers painted earlier do not show through the
    // transparent parts of this one.
    p.fillRect(target, base);
    p.drawPixmap(target, cover, QRectF(cover.rect()));
  }
  if (QXZipEntry* focused = itemAtIndex(g.focused())) {
    p.setPen(palette().color(QPalette::Text));
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(g.titleRect(), Qt::AlignCenter, focused->filename());
    p.setFont(font());
    // The kind in a tone between text and background: the placeholder colour is too faint on dark.
    const QColor text = palette().color(QPalette::Text);
    // Three parts text to two parts background: white on black gives 255 * 3 / 5 = 153, black on
    // white 255 * 2 / 5 = 102.
    p.setPen(QColor((text.red() * 3 + base.red() * 2) / 5, (text.green() * 3 + base.green() * 2) / 5,
                    (text.blue() * 3 + base.blue() * 2) / 5));
    p.drawText(g.subtitleRect(), Qt::AlignCenter, focused->kind());
  }
}

// A press on a side cover only brings it into focus. A drag is armed only by a press on the cover
// already focused, so it takes a second press to drag a side cover.
void QXImageFlowView::mousePressEvent(QMouseEvent* event) {
  mayDrag_ = false;
  if (event->button() != Qt::LeftButton) return;
  const int cell = cellIndexAtLocation(event->position());
  if (cell >= 0 && cell != focused_) {
    setSelectedIndex(cell);
    return;
  }
  pressAt_ = event->position().toPoint();
  mayDrag_ = cell >= 0 && cell == focused_;
}

void QXImageFlowView::mouseDoubleClickEvent(QMouseEvent* event) {
  const int cell = cellIndexAtLocation(event->position());
  // The first press may have moved the focus and with it the covers, so the cell is looked up
  // again, and only the focused cover opens.
  if (cell >= 0 && cell == focused_) {
    const QList<QXZipEntry*> all = controller_->allObjects();
    if (cell < all.size()) controller_->navigateToObject(all[cell]);
  }
}

// The entry goes in as a shared pointer, so the list keeps it alive even if the model lets go of
// it. With nothing in focus the list is empty.
std::unique_ptr<EntryDrag> QXImageFlowView::makeDrag() const {
  EntryList entries;
  if (QXZipEntry* e = itemAtIndex(focused_)) entries << e->shared_from_this();
  return std::make_unique<EntryDrag>(controller_->zipArchive(), actions_, entries);
}

void QXImageFlowView::mouseMoveEvent(QMouseEvent* event) {
  if (!mayDrag_ || !(event->buttons() & Qt::LeftButton)) return;
  if ((event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
  // Cleared before the drag runs, so that later moves of the same press cannot start a second one.
  mayDrag_ = false;
  makeDrag()->exec(this);
}

void QXImageFlowView::keyPressEvent(QKeyEvent* event) {
  using K = views::CoverFlowGeometry::Key;
  // The keypad flag is masked out so that Ctrl with the keypad's Down counts too. The four focus
  // keys below look at no modifiers: Shift+Right moves like Right.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Space && mods == Qt::NoModifier) {
    if (actions_) actions_->togglePreviewPanelShown();
    return;
  }
  if (event->key() == Qt::Key_Down && mods == Qt::ControlModifier) {
    controller_->performCommandDownKey(true);
    return;
  }
  int key = -1;
  switch (event->key()) {
    case Qt::Key_Left: key = int(K::Left); break;
    case Qt::Key_Right: key = int(K::Right); break;
    case Qt::Key_Home: key = int(K::Home); break;
    case Qt::Key_End: key = int(K::End); break;
    default: QWidget::keyPressEvent(event); return;
  }
  setSelectedIndex(views::CoverFlowGeometry::focusAfterKey(focused_, numberOfItems(), K(key)));
}

void QXImageFlowView::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  controller_->updateSelectedSegmentAndMainMenuViewTypeStateWithType(controller_->viewType());
}

void QXImageFlowView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }
// Moving over the view is answered as entering it.
void QXImageFlowView::dragMoveEvent(QDragMoveEvent* event) {
  const Qt::DropAction action =
      actions_ ? actions_->draggingEntered(event->mimeData(), event->possibleActions()) : Qt::IgnoreAction;
  if (action == Qt::IgnoreAction) return event->ignore();
  event->setDropAction(action);
  event->accept();
}
void QXImageFlowView::dropEvent(QDropEvent* event) {
  const Qt::DropAction action =
      actions_ ? actions_->draggingEntered(event->mimeData(), event->possibleActions()) : Qt::IgnoreAction;
  // A usable action implies that actions_ is set, so the call after the || cannot meet a null
  // pointer. A failed operation is reported to the drag source as ignored.
  if (action == Qt::IgnoreAction || !actions_->performDragOperation(event->mimeData())) return event->ignore();
  event->setDropAction(action);
  event->accept();
}

}  // namespace quova
