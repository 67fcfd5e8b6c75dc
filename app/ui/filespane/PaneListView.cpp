#include "ui/filespane/PaneListView.h"

#include <QMouseEvent>

namespace quova {

PaneListView::PaneListView(QXFileExpandedViewController* pane, QWidget* parent, bool flow)
    : QListView(parent), support_(this, pane), flow_(flow) {}

void PaneListView::mousePressEvent(QMouseEvent* event) {
  // The cover that was focused before the press (a press moves the focus to the one it hits).
  pressedRow_ = indexAt(event->position().toPoint()).row();
  const int focused = currentIndex().isValid() ? currentIndex().row() : -1;
  if (flow_ && pane::flowDrag(focused, pressedRow_) != pane::Drag::Selection) pressedRow_ = -1;
  QListView::mousePressEvent(event);
}

void PaneListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  support_.focused();
}

void PaneListView::startDrag(Qt::DropActions supportedActions) {
  (void)supportedActions;
  // A drag from a cover that was not focused carries nothing.
  if (flow_ && pressedRow_ < 0) return;
  support_.dragSelectionOut();
}

}  // namespace quova
