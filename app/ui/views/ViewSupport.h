// What every content view shares: carrying out a click rule's answer on the view's selection, the
// course of a left press up to its release (whose it is, whether it may become a drag), the
// half-second select and rename timers, the in-place name editor and where its name goes, the keys
// every view takes (Space for Quick Look, Ctrl+Down to open, F2 to rename), telling the controller the
// view type when the view gains the focus, dragging the selection out, and handing drops to the pane.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/viewrules/ClickRules.h"
#include "platform/ClickTimer.h"
#include "platform/NameEditor.h"
#include "ui/views/EntryDrag.h"

class QAbstractItemView;
class QContextMenuEvent;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;

namespace quova {

class EntryObjectController;
class QXZipArchiveViewController;
class ViewActions;

class ViewSupport {
 public:
  ViewSupport(QAbstractItemView* view, QXZipArchiveViewController* controller, ViewActions* actions);

  QXZipArchiveViewController* controller() const { return controller_; }
  ViewActions* actions() const { return actions_; }
  NameEditor* editor() const { return editor_; }
  ClickTimer& timer() { return timer_; }
  bool canRename() const;

  // Carries out a press rule's answer on the row; false when the view's own handling is to run.
  bool apply(const views::PressOutcome& outcome, const QModelIndex& index, const QPoint& pos);

  // One press, up to its release. beginPress commits an open name editor and forgets the last press;
  // false for a button other than the left one, whose press the view's own handling takes.
  bool beginPress(const QMouseEvent* event);
  // The press, up to its release, goes to the view's own handling.
  void leavePressToView() { press_.own = true; }
  bool pressIsViewsOwn() const { return press_.own; }
  // The press may become a drag once the mouse has gone the drag distance from `at`.
  void mayDragFrom(const QPoint& at);
  // A move of the press: true once, when the left button has gone far enough for the drag to begin.
  bool dragBegins(const QMouseEvent* event);
  // Ends the press; true when it was the view's own.
  bool endPress();
  // A rule's Menu answer: the view's context menu (`menu`, the view's handler) at the press.
  static void openMenuAt(const QMouseEvent* press, const std::function<void(QContextMenuEvent*)>& menu);
  void applyRight(views::RightPress press, const QModelIndex& index);
  void selectOnly(const QModelIndex& index);
  void toggle(const QModelIndex& index);
  // Rows from the anchor (the current or first selected row) to the row, both included.
  void addRange(const QModelIndex& index, bool replace);
  void startSelectTimer(const QModelIndex& index);
  void startRenameTimer(const QModelIndex& index);

  // The rename: where the editor lies over the row and what a commit does.
  std::function<QRect(const QModelIndex&)> nameRect;
  // The name typed for the entry; true closes the editor. The default renames (empty: abandons).
  std::function<bool(const QModelIndex&, const QString&)> commitName;
  // Begins editing the row's name (the row becomes the only selected one).
  void beginRename(const QModelIndex& index);
  bool isEditing() const { return editor_->isEditing(); }
  QPersistentModelIndex editedIndex() const { return edited_; }

  // Keys every view takes; true when taken. `enterFolders`: what Ctrl+Down does with one folder.
  bool handleKey(QKeyEvent* event, bool enterFolders);
  void focused();

  // Drag out: the entries the view's drag carries (the controller's selection by default).
  std::function<EntryList()> dragEntries;
  EntryList selectedEntries() const;
  std::unique_ptr<EntryDrag> makeDrag() const;
  void startDrag();
  // Drops: the pane's answers.
  void dragEnter(QDragMoveEvent* event);
  void drop(QDropEvent* event);

 private:
  QAbstractItemView* view_;
  QXZipArchiveViewController* controller_;
  ViewActions* actions_;
  ClickTimer timer_;
  NameEditor* editor_;
  QPersistentModelIndex edited_;
  struct Press {
    QPoint at;
    bool mayDrag = false;
    bool own = false;
  } press_;
};

}  // namespace quova
