// The files pane's icon grid and image flow: list views whose drag carries the pane's selection out as
// files, and which make their view type the active one when they gain the focus. The flow drags only
// from its focused (current) cover; a press elsewhere is the view's own.
#pragma once

#include <QListView>

#include "ui/filespane/PaneViewSupport.h"

namespace quova {

class PaneListView : public QListView {
  Q_OBJECT
 public:
  PaneListView(QXFileExpandedViewController* pane, QWidget* parent, bool flow);
  PaneViewSupport& support() { return support_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  PaneViewSupport support_;
  bool flow_;
  int pressedRow_ = -1;
};

}  // namespace quova
