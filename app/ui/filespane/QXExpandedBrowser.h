// The files pane's column browser: a column view whose columns (QXFileBrowserMatrix) lay out their rows
// at one height, with no preview column and a scroll that settles on whole columns. A second click on
// the name of a selected row opens it for renaming after half a second (on its icon: selects it alone);
// Ctrl selects the row alone, Shift a range; a drag carries the selection out as files; Return renames;
// Right on a file moves down; Space is Quick Look; Ctrl+Down opens. In the cloud picker no rename and
// no drag start, and a click on a file gives its name to the picker's save-as field.
#pragma once

#include <QColumnView>
#include <QListView>
#include <functional>

#include "ui/filespane/PaneViewSupport.h"

namespace quova {

class ColumnSettle;
class QXFileExpandedViewController;

class QXExpandedBrowser : public QColumnView {
  Q_OBJECT
 public:
  QXExpandedBrowser(QXFileExpandedViewController* pane, QWidget* parent);
  QXFileExpandedViewController* pane() const { return pane_; }
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

  // The picker's column browser: no rename, no drag; `saveAsName` hears a clicked file's name.
  bool isCloudPicker() const { return cloudPicker_; }
  void setCloudPicker(bool picker) { cloudPicker_ = picker; }
  std::function<void(const QString&)> saveAsName;
  // Space: the preview of the selection.
  std::function<void()> quickLook;
  // Each new column, for the owner's event filters.
  std::function<void(QAbstractItemView*)> columnMade;

 protected:
  QAbstractItemView* createColumn(const QModelIndex& rootIndex) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  QXFileExpandedViewController* pane_;
  ColumnSettle* settle_;
  bool cloudPicker_ = false;
};

class QXFileBrowserMatrix : public QListView {
  Q_OBJECT
 public:
  QXFileBrowserMatrix(QXExpandedBrowser* browser, QWidget* parent);
  PaneViewSupport& support() { return support_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  void press(QMouseEvent* event);
  QXExpandedBrowser* browser_;
  PaneViewSupport support_;
  pane::RenameRequests requests_;
};

}  // namespace quova
