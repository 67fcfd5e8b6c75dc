// Only file URLs count as dragged files; a drag without any is passed on to nobody.
#include "window/widgets/QXDragAndDropImageView.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace quova {

QXDragAndDropImageView::QXDragAndDropImageView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

bool QXDragAndDropImageView::ask(Step step, const QMimeData* data) {
  if (!handler_ || !data) return false;
  QStringList files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return !files.isEmpty() && handler_(step, files);
}

void QXDragAndDropImageView::dragEnterEvent(QDragEnterEvent* event) {
  if (ask(Step::Entered, event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void QXDragAndDropImageView::dragMoveEvent(QDragMoveEvent* event) {
  if (ask(Step::Updated, event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void QXDragAndDropImageView::dropEvent(QDropEvent* event) {
  if (ask(Step::Prepare, event->mimeData())) ask(Step::Perform, event->mimeData());
  // The window took the files itself: the source hears of no drop.
  event->setDropAction(Qt::IgnoreAction);
  event->ignore();
}

}  // namespace quova
