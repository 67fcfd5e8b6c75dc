// The files pane's row views: the list with expandable folders (QXExpandedOutlineView) and the flat
// tables (QXFileExpandedTableView: the flat list and the list under the flow). A click on a selected
// row selects it alone or opens its name after half a second, a second click, a context click or a
// drag cancelling that; Shift adds a range, Ctrl toggles, Meta (Control) is a context click; a drag
// carries the pane's selection out as files; the view gaining the focus makes its type the active one.
#pragma once

#include <QTreeView>

#include "ui/filespane/PaneViewSupport.h"

namespace quova {

class QXFileExpandedViewController;

class QXExpandedOutlineView : public QTreeView {
  Q_OBJECT
 public:
  QXExpandedOutlineView(QXFileExpandedViewController* pane, QWidget* parent, bool table = false);
  PaneViewSupport& support() { return support_; }
  bool isTable() const { return table_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  void press(QMouseEvent* event);
  void contextClick(const QPoint& at);
  PaneViewSupport support_;
  bool table_;
};

class QXFileExpandedTableView : public QXExpandedOutlineView {
  Q_OBJECT
 public:
  QXFileExpandedTableView(QXFileExpandedViewController* pane, QWidget* parent)
      : QXExpandedOutlineView(pane, parent, true) {}
};

}  // namespace quova
