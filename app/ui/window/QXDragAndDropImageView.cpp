// Only file URLs count as dragged files; a drag without any is passed on to nobody.
#include "ui/window/QXDragAndDropImageView.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace quova {

QXDragAndDropImageView::QXDragAndDropImageView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

Qt::DropAction QXDragAndDropImageView::ask(Step step, const QDropEvent* event) {
  if (!handler_ || !event->mimeData()) return Qt::IgnoreAction;
  return handler_(step, event->mimeData(), event->possibleActions());
}

void QXDragAndDropImageView::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

void QXDragAndDropImageView::dragMoveEvent(QDragMoveEvent* event) {
  const Qt::DropAction action = ask(event->type() == QEvent::DragEnter ? Step::Entered : Step::Updated, event);
  if (action == Qt::IgnoreAction) return event->ignore();
  event->setDropAction(action);
  event->accept();
}

void QXDragAndDropImageView::dropEvent(QDropEvent* event) {
  if (ask(Step::Prepare, event) != Qt::IgnoreAction) ask(Step::Perform, event);
  // The window took the files itself: the source hears of no drop.
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

}  // namespace quova
