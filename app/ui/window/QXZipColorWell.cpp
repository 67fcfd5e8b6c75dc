// A drop asks "prepare" and, when taken, "perform"; the event carries the action the handler gave.
#include "ui/window/QXZipColorWell.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

namespace quova {


// Fills a frame with one colour and turns drag events into questions for a single handler. Enter
// and move ask once each, a drop can ask twice, and the action that comes back decides whether the
// event is accepted or ignored. Without a handler every step is refused.
QXZipColorWell::QXZipColorWell(QWidget* parent) : QFrame(parent) {
  setObjectName("zipColorWell");
  setAcceptDrops(true);
  setFrameShape(QFrame::NoFrame);
}

void QXZipColorWell::setColor(const QColor& color) {
  color_ = color;
  update();
}

Qt::DropAction QXZipColorWell::ask(Step step, const QDropEvent* event) {
  return handler_ ? handler_(step, event->mimeData(), event->possibleActions()) : Qt::IgnoreAction;
}

namespace {
void answer(QDropEvent* event, Qt::DropAction action) {
  if (action == Qt::IgnoreAction) return event->ignore();
  event->setDropAction(action);
  event->accept();
}
}  // namespace

void QXZipColorWell::dragEnterEvent(QDragEnterEvent* event) { answer(event, ask(Step::Entered, event)); }

void QXZipColorWell::dragMoveEvent(QDragMoveEvent* event) { answer(event, ask(Step::Updated, event)); }

void QXZipColorWell::dropEvent(QDropEvent* event) {
  const Qt::DropAction action = ask(Step::Prepare, event);
  // Perform is asked only after Prepare gave an action, and the answer to Perform is the one
  // reported, so the handler can still refuse here.
  answer(event, action == Qt::IgnoreAction ? action : ask(Step::Perform, event));
}

void QXZipColorWell::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // Until setColor gives a valid colour, the palette's Base stands in.
  p.fillRect(rect(), color_.isValid() ? color_ : palette().color(QPalette::Base));
  QFrame::paintEvent(event);
}

}  // namespace quova
