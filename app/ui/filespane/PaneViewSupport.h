// What the files pane's list, table, column and flow views share: carrying out a click rule's answer on
// the view's selection, a press up to its release (whose it is, whether it may become a drag), the
// half-second select and rename timer, the in-place name editor over a row, telling the pane the view
// type when the view gains the focus, and dragging the pane's selection out as file URLs.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>

#include "core/filespane/PaneClickRules.h"
#include "core/filespane/QXBaseNode.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "platform/ClickTimer.h"

class QAbstractItemView;
class QDrag;
class QMimeData;
class QMouseEvent;

namespace quova {

class NameEditor;

class PaneViewSupport {
 public:
  PaneViewSupport(QAbstractItemView* view, QXFileExpandedViewController* pane);

  QXFileExpandedViewController* pane() const { return pane_; }
  ClickTimer& timer() { return timer_; }
  NameEditor* editor() const { return editor_; }
  QPersistentModelIndex editedIndex() const { return edited_; }

  // The selection the rules act on (the view's unless set).
  std::function<QItemSelectionModel*()> selection;

  // The row's icon and name in its first column (what a press must hit to count as on the row's cell).
  QRect contentRect(const QModelIndex& index) const;
  QRect nameRect(const QModelIndex& index) const;
  // The input of a click rule for a left press at `at`.
  pane::ClickInput clickInput(const QMouseEvent* event) const;

  // Carries the answer out; false when the view's own handling is to run. `menu` shows the context menu.
  bool apply(const pane::ClickAnswer& answer, const QModelIndex& index, bool hit, const std::function<void()>& menu);
  void applyRight(pane::RightClick click, const QModelIndex& index);
  void selectOnly(const QModelIndex& index);
  void toggle(const QModelIndex& index);
  // Rows from the anchor (the current or first selected row) to the row; `replace` drops the others.
  void addRange(const QModelIndex& index, bool replace);

  // One press up to its release: beginPress commits an open editor and forgets the last press.
  void beginPress(const QMouseEvent* event);
  void leavePressToView() { own_ = true; }
  bool pressIsViewsOwn() const { return own_; }
  // The press may become a drag of the selection once the pointer has gone the drag distance.
  void mayDragFrom(const QPoint& at);
  bool dragBegins(const QMouseEvent* event);
  bool endPress();

  // In-place rename of the row's name. `commit` answers whether the editor closes; the default renames
  // a changed, non-empty name and abandons an empty one.
  std::function<bool(const QString&)> commit;
  void beginRename(const QModelIndex& index);
  bool isEditing() const;

  // The view gained the focus: the pane's view type is shown as active.
  void focused();

  // The selection as a drag: the local items' file URLs (text/uri-list), the first item's image at the
  // pointer with the hotspot (16, 16). Answers whether a drag ran.
  bool dragSelectionOut();
  static QMimeData* makeFileDragData(const NodeList& nodes);
  // Runs a drag made ready by dragSelectionOut in place of the drag loop (none: the loop); tests look
  // at the drag there.
  using DragRunner = std::function<void(QDrag* drag)>;
  static void setDragRunnerForTests(DragRunner runner);

 private:
  QAbstractItemView* view_;
  QPointer<QXFileExpandedViewController> pane_;
  ClickTimer timer_;
  NameEditor* editor_;
  QPersistentModelIndex edited_;
  QPoint pressAt_;
  bool mayDrag_ = false;
  bool own_ = false;
};

}  // namespace quova
