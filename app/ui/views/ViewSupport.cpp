// Ranges walk the rows as the view shows them (indexBelow in an outline), so a range across folders of
// the list takes the rows between as they appear.
#include "ui/views/ViewSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>

#include "core/window/EntryModels.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/ViewActions.h"

namespace quova {

// The editor is made on the viewport, because visualRect, and so nameRect, gives viewport
// coordinates. Views may replace nameRect and commitName after construction; a commitName takes
// over the whole commit, empty names included.
ViewSupport::ViewSupport(QAbstractItemView* view, QXZipArchiveViewController* controller, ViewActions* actions)
    : view_(view), controller_(controller), actions_(actions), editor_(new NameEditor(view->viewport())) {
  editor_->commit = [this](const QString& name) {
    const QModelIndex index = edited_;
    if (commitName) return commitName(index, name);
    if (name.isEmpty()) return true;  // abandons: the old name stays
    if (actions_) actions_->renameFiles(name);
    return true;
  };
  editor_->ended = [this] {
    // Cleared so that no row counts as edited any more; the focus then goes back to the view and
    // the keys act on the rows again.
    edited_ = QPersistentModelIndex();
    view_->setFocus(Qt::OtherFocusReason);
  };
  nameRect = [this](const QModelIndex& index) { return view_->visualRect(index); };
}

bool ViewSupport::canRename() const { return actions_ && actions_->canRename(); }

EntryList ViewSupport::selectedEntries() const {
  EntryList out;
  if (!view_->selectionModel()) return out;
  QModelIndexList rows = view_->selectionModel()->selectedRows();
  // selectedRows follows the order in which ranges were selected; sorted, rows picked as 5 and
  // then 2 come out as 2, 5.
  std::sort(rows.begin(), rows.end());
  for (const QModelIndex& i : rows)
    if (QXZipEntry* e = entryOfIndex(i)) out << e->shared_from_this();
  return out;
}

void ViewSupport::selectOnly(const QModelIndex& index) {
  if (!index.isValid()) return;
  view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The row becomes current even when the toggle deselects it, which is why addRange checks that its
// anchor is still selected.
void ViewSupport::toggle(const QModelIndex& index) {
  if (!index.isValid()) return;
  view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
}

// The range runs from the current row to the pressed one, which then becomes current. So the next
// range starts there: with row 2 current, a press on 5 takes 2 to 5, and a replacing press on 3
// then leaves 3 to 5.
void ViewSupport::addRange(const QModelIndex& index, bool replace) {
  QItemSelectionModel* sm = view_->selectionModel();
  QModelIndex anchor = sm->currentIndex();
  if (!anchor.isValid() || !sm->isSelected(anchor.siblingAtColumn(0))) {
    const QModelIndexList rows = sm->selectedRows();
    // Without a selected current row the range starts at the first selected row, or is just the
    // pressed row when nothing is selected.
    anchor = rows.isEmpty() ? index : rows.first();
  }
  anchor = anchor.siblingAtColumn(0);
  const QModelIndex target = index.siblingAtColumn(0);
  QItemSelection range;
  if (auto* tree = qobject_cast<QTreeView*>(view_)) {
    // Row numbers count within a parent, so they cannot order rows of different folders; the
    // height on screen does. The walk starts at the upper row, since indexBelow only goes down.
    const bool down = tree->visualRect(anchor).top() <= tree->visualRect(target).top();
    QModelIndex at = down ? anchor : target;
    const QModelIndex end = down ? target : anchor;
    // Ends at the far row, at the last shown row or at the guard, whichever comes first, so the
    // loop is bounded even if the far row is not met.
    for (int guard = 0; at.isValid() && guard < 1000000; ++guard) {
      range.select(at, at);
      if (at == end) break;
      at = tree->indexBelow(at);
    }
  } else {
    const int a = anchor.row(), b = target.row();
    // Both ends are siblings of the target, put in order first: anchor 6 and target 2 give rows 2
    // to 6.
    range.select(target.sibling(std::min(a, b), 0), target.sibling(std::max(a, b), 0));
  }
  sm->select(range, (replace ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                        QItemSelectionModel::Rows);
  // Moves the current row after the selection is made and without touching it; the anchor has been
  // read by then.
  sm->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
}

void ViewSupport::startSelectTimer(const QModelIndex& index) {
  // Rows can move or go before the timer fires. The persistent index follows its row and turns
  // invalid if the row is removed, in which case nothing happens.
  const QPersistentModelIndex row(index);
  timer_.start([this, row] {
    if (row.isValid()) selectOnly(row);
  });
}

void ViewSupport::startRenameTimer(const QModelIndex& index) {
  const QPersistentModelIndex row(index);
  timer_.start([this, row] {
    if (row.isValid()) beginRename(row);
  });
}

void ViewSupport::beginRename(const QModelIndex& index) {
  QXZipEntry* entry = entryOfIndex(index);
  // Checked before selecting, so a refused rename leaves the selection as it was. A rename timer
  // comes through here too, so the check holds at the time it fires.
  if (!entry || !canRename()) return;
  selectOnly(index);
  // Kept at column 0 whichever column was pressed, and set before the editor opens, since the
  // commit takes its row from here.
  edited_ = index.siblingAtColumn(0);
  editor_->begin(nameRect(edited_), entry->filename());
}

// Any button ends the last press and commits an open edit; only the left one goes on to the press
// rules, which the return value tells the view.
bool ViewSupport::beginPress(const QMouseEvent* event) {
  press_ = Press();
  if (isEditing()) editor_->commitEdit();
  return event->button() == Qt::LeftButton;
}

void ViewSupport::mayDragFrom(const QPoint& at) {
  press_.at = at;
  press_.mayDrag = true;
}

bool ViewSupport::dragBegins(const QMouseEvent* event) {
  if (!press_.mayDrag || !(event->buttons() & Qt::LeftButton)) return false;
  // The distance is the sum of both axes: with a start distance of 10, a move of 4 and 5 is not
  // enough, one of 6 and 5 is.
  if ((event->position().toPoint() - press_.at).manhattanLength() < QApplication::startDragDistance()) return false;
  // Lets a press start one drag at most.
  press_.mayDrag = false;
  return true;
}

bool ViewSupport::endPress() {
  // Read before the reset on the next line, which clears it.
  const bool own = press_.own;
  press_ = Press();
  return own;
}

// The event lives on the stack and the handler is called directly, so it must not keep the pointer
// after it returns.
void ViewSupport::openMenuAt(const QMouseEvent* press, const std::function<void(QContextMenuEvent*)>& menu) {
  QContextMenuEvent event(QContextMenuEvent::Mouse, press->position().toPoint(), press->globalPosition().toPoint(),
                          press->modifiers());
  menu(&event);
}

// Returns false only for PassThrough, and the caller must then hand the event to the view's base
// class. The timer is cancelled before that, so a press left to the view can stop a pending select
// or rename too.
bool ViewSupport::apply(const views::PressOutcome& out, const QModelIndex& index, const QPoint&) {
  using views::Press;
  if (out.cancelTimer) timer_.cancel();
  switch (out.action) {
    case Press::PassThrough: return false;
    case Press::SelectOnly: selectOnly(index); break;
    case Press::Toggle: toggle(index); break;
    case Press::AddRange: addRange(index, false); break;
    case Press::SetRange: addRange(index, true); break;
    // Leaves the selection alone but makes the row current, and thus the start of the next range.
    case Press::Keep: view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate); break;
    case Press::StartSelectTimer: startSelectTimer(index); break;
    case Press::StartRenameTimer: startRenameTimer(index); break;
    case Press::Menu:
      // A menu on a row that is already selected keeps a multiple selection whole.
      if (out.selectBeforeMenu && !view_->selectionModel()->isSelected(index)) selectOnly(index);
      break;
    case Press::Ignore: break;
  }
  return true;
}

void ViewSupport::applyRight(views::RightPress press, const QModelIndex& index) {
  // Otherwise a select or rename still waiting from an earlier press could fire while the menu is
  // open.
  timer_.cancel();
  switch (press) {
    case views::RightPress::Keep: break;
    case views::RightPress::SelectOnly: selectOnly(index); break;
    case views::RightPress::DeselectAll: view_->selectionModel()->clearSelection(); break;
  }
}

// True means the key is used up, even where it had no effect, such as F2 with several rows
// selected or Space without actions.
bool ViewSupport::handleKey(QKeyEvent* event, bool enterFolders) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Space && mods == Qt::NoModifier) {
    if (actions_) actions_->togglePreviewPanelShown();
    return true;
  }
  if (event->key() == Qt::Key_Down && mods == Qt::ControlModifier) {
    controller_->performCommandDownKey(enterFolders);
    return true;
  }
  if (event->key() == Qt::Key_F2 && mods == Qt::NoModifier) {
    const QModelIndexList rows = view_->selectionModel() ? view_->selectionModel()->selectedRows() : QModelIndexList();
    if (rows.size() == 1) beginRename(rows.first());
    return true;
  }
  return false;
}

void ViewSupport::focused() { controller_->updateSelectedSegmentAndMainMenuViewTypeStateWithType(controller_->viewType()); }

std::unique_ptr<EntryDrag> ViewSupport::makeDrag() const {
  // A view can set dragEntries to drag something other than its selected rows.
  const EntryList entries = dragEntries ? dragEntries() : selectedEntries();
  return std::make_unique<EntryDrag>(controller_->zipArchive(), actions_, entries);
}

void ViewSupport::startDrag() {
  // A press on a name may have started a timer; it must not change the selection or open the
  // editor once the drag is under way.
  timer_.cancel();
  auto drag = makeDrag();
  drag->exec(view_);
}

void ViewSupport::dragEnter(QDragMoveEvent* event) {
  const Qt::DropAction action =
      actions_ ? actions_->draggingEntered(event->mimeData(), event->possibleActions()) : Qt::IgnoreAction;
  if (action != Qt::IgnoreAction) {
    event->setDropAction(action);
    event->accept();
  } else {
    event->ignore();
  }
}

void ViewSupport::drop(QDropEvent* event) {
  const Qt::DropAction action =
      actions_ ? actions_->draggingEntered(event->mimeData(), event->possibleActions()) : Qt::IgnoreAction;
  // The action is asked for again at the drop, not remembered from the last move. Anything but
  // IgnoreAction means actions_ is set, so the call is reached only with a valid pointer.
  if (action != Qt::IgnoreAction && actions_->performDragOperation(event->mimeData())) {
    event->setDropAction(action);
    event->accept();
  } else {
    event->ignore();
  }
}

}  // namespace quova
