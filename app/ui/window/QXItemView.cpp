// A press that hits no item is swallowed along with its release, so the list view's own clearing of
// the selection on empty space never runs.
#include "ui/window/QXItemView.h"

#include <QMouseEvent>

namespace quova {

QXItemView::QXItemView(QWidget* parent) : QListView(parent) {
  setViewMode(QListView::IconMode);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void QXItemView::mousePressEvent(QMouseEvent* event) {
  ignoring_ = !viewAtPoint(event->position().toPoint()).isValid();
  if (ignoring_) {
    event->accept();
    return;
  }
  QListView::mousePressEvent(event);
}

void QXItemView::mouseReleaseEvent(QMouseEvent* event) {
  if (ignoring_) {
    ignoring_ = false;
    event->accept();
    return;
  }
  QListView::mouseReleaseEvent(event);
}

}  // namespace quova
