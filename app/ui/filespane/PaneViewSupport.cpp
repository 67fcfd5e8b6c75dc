// The views keep their selection in the pane's selection models, so what one view selects the pane
// reads at once; a delayed answer acts on a persistent index and does nothing once its row has gone.
#include "ui/filespane/PaneViewSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTreeView>

#include "core/filespane/NodeDisplay.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "platform/NameEditor.h"

namespace quova {

// Turns the answers of the click rules into selection changes, renames and drags for one item
// view. A press is described by clickInput(), judged by a rule elsewhere, and its answer is
// carried out by apply(), at once or through the one timer that delayed selects and renames share.
// The press state runs from beginPress() over mayDragFrom() and dragBegins() to endPress().
// Renames open the editor over the row and end in the commit callback; drags take their nodes from
// the pane, not from the view.
PaneViewSupport::PaneViewSupport(QAbstractItemView* view, QXFileExpandedViewController* pane)
    : view_(view), pane_(pane), editor_(new NameEditor(view->viewport())) {
  selection = [this] { return view_->selectionModel(); };
  commit = [this](const QString& name) {
    // An empty or unchanged name brings the old one back: nothing is renamed.
    if (pane_ && !name.isEmpty() && name != edited_.data(Qt::DisplayRole).toString())
      pane_->viaViewInterfaceToRenameFiles(name);
    return true;
  };
  // Looks the member up at each call instead of copying it, so a view that sets its own commit
  // after construction is still obeyed.
  editor_->commit = [this](const QString& name) { return commit(name); };
  editor_->ended = [this] {
    edited_ = QPersistentModelIndex();
    view_->setFocus();
  };
}

QRect PaneViewSupport::contentRect(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  const QModelIndex name = index.siblingAtColumn(0);
  const QRect cell = view_->visualRect(name);
  const int icon = view_->iconSize().isValid() ? view_->iconSize().width() : 16;
  const int text = view_->fontMetrics().horizontalAdvance(name.data(Qt::DisplayRole).toString());
  // Empty space right of the name does not count as the row's content: with a 16 pixel icon and a
  // 100 pixel name the width is 16 + 8 + 100 + 8 = 132, or the cell's width if that is smaller.
  return QRect(cell.x(), cell.y(), std::min(cell.width(), icon + 8 + text + 8), cell.height());
}

QRect PaneViewSupport::nameRect(const QModelIndex& index) const {
  const QRect cell = view_->visualRect(index.siblingAtColumn(0));
  const int icon = view_->iconSize().isValid() ? view_->iconSize().width() : 16;
  // At least 80 pixels wide to leave the editor room, so it can reach past a narrow cell: a 60
  // pixel cell with a 16 pixel icon leaves 38, which becomes 80.
  return QRect(cell.x() + icon + 6, cell.y(), std::max(80, cell.width() - icon - 6), cell.height());
}

pane::ClickInput PaneViewSupport::clickInput(const QMouseEvent* event) const {
  const QPoint at = event->position().toPoint();
  const QModelIndex index = view_->indexAt(at);
  pane::ClickInput in;
  in.onRow = index.isValid();
  in.hit = in.onRow && contentRect(index).contains(at);
  // The name rectangle runs on to the cell's end and may pass it, so the press must also lie
  // within the icon and text.
  in.onName = in.onRow && nameRect(index).contains(at) && in.hit;
  in.selected = in.onRow && selection()->isSelected(index.siblingAtColumn(0));
  in.anySelected = selection()->hasSelection();
  in.modifiers = event->modifiers();
  in.clickCount = event->type() == QEvent::MouseButtonDblClick ? 2 : 1;
  if (auto* tree = qobject_cast<QTreeView*>(view_); tree && in.onRow && tree->rootIsDecorated()) {
    // The expand arrow lies left of the row's indented cell.
    const QRect cell = view_->visualRect(index.siblingAtColumn(0));
    // With a cell starting at x = 40 and an indentation of 20, x from 20 to 39 is the arrow;
    // further left belongs to the outer levels.
    in.onDisclosure = at.x() < cell.x() && at.x() >= cell.x() - tree->indentation();
  }
  return in;
}

bool PaneViewSupport::apply(const pane::ClickAnswer& answer, const QModelIndex& index, bool hit,
                            const std::function<void()>& menu) {
  using pane::Click;
  // Comes before the switch, since the answer itself may start the timer anew.
  if (answer.cancelTimer) timer_.cancel();
  switch (answer.action) {
    case Click::ViewsOwn: return false;
    case Click::Nothing: return true;
    case Click::SelectOnly: selectOnly(index); return true;
    case Click::ClearSelection: selection()->clearSelection(); return true;
    case Click::Toggle: toggle(index); return true;
    case Click::AddRange: addRange(index, false); return true;
    case Click::SetRange: addRange(index, true); return true;
    case Click::DelayedSelect: {
      const QPersistentModelIndex row(index);
      timer_.start([this, row] {
        if (row.isValid()) selectOnly(row);
      });
      return true;
    }
    case Click::DelayedRename: {
      const QPersistentModelIndex row(index);
      timer_.start([this, row] {
        if (row.isValid()) beginRename(row);
      });
      return true;
    }
    case Click::ContextMenu:
      // The selection is settled before the menu opens, because the menu is made for the current
      // selection.
      applyRight(pane::rightClick(index.isValid() && selection()->isSelected(index.siblingAtColumn(0)),
                                  index.isValid() && hit),
                 index);
      if (menu) menu();
      return true;
    case Click::SelectThenMenu:
      selectOnly(index);
      if (menu) menu();
      return true;
  }
  return false;
}

void PaneViewSupport::applyRight(pane::RightClick click, const QModelIndex& index) {
  timer_.cancel();
  if (click == pane::RightClick::SelectOnly) selectOnly(index);
  else if (click == pane::RightClick::DeselectAll) selection()->clearSelection();
}

void PaneViewSupport::selectOnly(const QModelIndex& index) {
  if (!index.isValid()) return;
  // NoUpdate moves only the current index; the selection changes in the next call, which covers
  // the full row. The current index matters later as the anchor of addRange().
  selection()->setCurrentIndex(index.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
  selection()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void PaneViewSupport::toggle(const QModelIndex& index) {
  if (!index.isValid()) return;
  // The row becomes current even when the toggle deselects it; addRange() therefore checks that
  // its anchor is still selected.
  selection()->setCurrentIndex(index.siblingAtColumn(0), QItemSelectionModel::NoUpdate);
  selection()->select(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

void PaneViewSupport::addRange(const QModelIndex& index, bool replace) {
  if (!index.isValid()) return;
  QItemSelectionModel* sel = selection();
  QModelIndex anchor = sel->currentIndex();
  if (!anchor.isValid() || !sel->isSelected(anchor.siblingAtColumn(0))) {
    const QModelIndexList rows = sel->selectedRows();
    // Without a selected current row the first selected row is the anchor; with nothing selected
    // the range is just the clicked row.
    anchor = rows.isEmpty() ? index : rows.first();
  }
  // Rows in the view's order (an outline's rows may have different parents).
  const QRect a = view_->visualRect(anchor), b = view_->visualRect(index);
  // The walk goes from the anchor towards the row, both included: anchor 5 and row 2 take 5, 4, 3,
  // 2. A tree is walked by what is visible, so children of collapsed folders stay out.
  const bool down = a.y() <= b.y();
  QItemSelection range;
  QModelIndex at = anchor.siblingAtColumn(0);
  auto* tree = qobject_cast<QTreeView*>(view_);
  for (int guard = 0; at.isValid() && guard < 1'000'000; ++guard) {
    range.select(at, at);
    if (at == index.siblingAtColumn(0)) break;
    at = tree ? (down ? tree->indexBelow(at) : tree->indexAbove(at))
              : at.sibling(at.row() + (down ? 1 : -1), 0);
  }
  // The current index is left alone, so a following range starts from the same anchor: with anchor
  // 3, replacing ranges to 6 and then to 1 give 3 to 6, then 1 to 3.
  sel->select(range, (replace ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                         QItemSelectionModel::Rows);
}

void PaneViewSupport::beginPress(const QMouseEvent* event) {
  if (editor_->isEditing()) editor_->commitEdit();
  pressAt_ = event->position().toPoint();
  mayDrag_ = false;
  own_ = false;
}

void PaneViewSupport::mayDragFrom(const QPoint& at) {
  pressAt_ = at;
  mayDrag_ = true;
}

bool PaneViewSupport::dragBegins(const QMouseEvent* event) {
  if (!mayDrag_ || !(event->buttons() & Qt::LeftButton)) return false;
  // Horizontal and vertical travel are added: with a drag distance of 10, a move of 6 across and 4
  // down is enough.
  if ((event->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return false;
  // Cleared so that further moves of the same press do not start a second drag.
  mayDrag_ = false;
  return true;
}

bool PaneViewSupport::endPress() {
  mayDrag_ = false;
  const bool own = own_;
  own_ = false;
  return own;
}

void PaneViewSupport::beginRename(const QModelIndex& index) {
  if (!index.isValid() || editor_->isEditing() || !pane_) return;
  // The pane's rename call receives only the new name, not the row, so the row is made the sole
  // selection first.
  selectOnly(index);
  // Set before the editor opens, since the default commit compares the typed name with this row's.
  edited_ = index.siblingAtColumn(0);
  editor_->begin(nameRect(index), edited_.data(Qt::DisplayRole).toString());
}

bool PaneViewSupport::isEditing() const { return editor_->isEditing(); }

void PaneViewSupport::focused() {
  if (pane_) pane_->updateSelectedSegmentAndMainMenuViewTypeStateWithType(pane_->viewType());
}

namespace {
PaneViewSupport::DragRunner& dragRunner() {
  static PaneViewSupport::DragRunner runner;
  return runner;
}
}  // namespace

// Cloud items and nodes without a local path are left out; null means nothing is left to drag.
// Otherwise the caller owns the result.
QMimeData* PaneViewSupport::makeFileDragData(const NodeList& nodes) {
  QList<QUrl> urls;
  for (const NodePtr& n : nodes)
    if (!n->isCloudItem() && !n->localPath().isEmpty()) urls << n->URL();  // every byte of the name
  if (urls.isEmpty()) return nullptr;
  auto* data = new QMimeData;
  data->setUrls(urls);
  return data;
}

bool PaneViewSupport::dragSelectionOut() {
  // A select or rename still waiting from the press would otherwise change the selection or open
  // the editor after the drag.
  timer_.cancel();
  if (!pane_) return false;
  const NodeList nodes = pane_->selectedObjects();
  QMimeData* data = makeFileDragData(nodes);
  if (!data) return false;
  auto* drag = new QDrag(view_);
  // The drag owns the data from here on. Data exists only if some node gave a URL, so
  // nodes.first() below has an element.
  drag->setMimeData(data);
  QImage image = nodes.first()->dragImage();
  QPixmap pixmap = image.isNull() ? NodeDisplay::typeIcon(*nodes.first()).pixmap(32, 32) : QPixmap::fromImage(image);
  if (!pixmap.isNull()) drag->setPixmap(pixmap);
  drag->setHotSpot(QPoint(16, 16));
  if (dragRunner()) dragRunner()(drag);
  else drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
  return true;
}

void PaneViewSupport::setDragRunnerForTests(DragRunner runner) { dragRunner() = std::move(runner); }

}  // namespace quova
