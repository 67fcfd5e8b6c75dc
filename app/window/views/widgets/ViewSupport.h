// What every content view shares: carrying out a click rule's answer on the view's selection, the
// half-second select and rename timers, the in-place name editor and where its name goes, the keys
// every view takes (Space for Quick Look, Ctrl+Down to open, F2 to rename), telling the controller the
// view type when the view gains the focus, dragging the selection out, and handing drops to the pane.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <functional>
#include <memory>

#include "window/views/ClickRules.h"
#include "window/views/ClickTimer.h"
#include "window/views/widgets/EntryDrag.h"
#include "window/views/widgets/NameEditor.h"

class QAbstractItemView;
class QDragMoveEvent;
class QDropEvent;
class QKeyEvent;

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
  views::ClickTimer& timer() { return timer_; }
  bool canRename() const;

  // Carries out a press rule's answer on the row; false when the view's own handling is to run.
  bool apply(const views::PressOutcome& outcome, const QModelIndex& index, const QPoint& pos);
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
  views::ClickTimer timer_;
  NameEditor* editor_;
  QPersistentModelIndex edited_;
};

}  // namespace quova
