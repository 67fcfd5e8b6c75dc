// Only drags that carry local files reach the handler; a drop asks "prepare" and, when taken, "perform".
#include "window/widgets/QXZipColorWell.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace quova {

namespace {
// Paints a plain coloured frame and turns Qt's drag events into yes-or-no questions for the
// handler. Each event goes through ask, which gathers the local paths here and refuses when there
// are none, as with null data. A drag of two files and one web link yields two paths.
QStringList filesOf(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  return files;
}
}  // namespace

QXZipColorWell::QXZipColorWell(QWidget* parent) : QFrame(parent) {
  setObjectName("zipColorWell");
  setAcceptDrops(true);
  setFrameShape(QFrame::NoFrame);
}

void QXZipColorWell::setColor(const QColor& color) {
  color_ = color;
  update();
}

bool QXZipColorWell::ask(Step step, const QMimeData* data) {
  const QStringList files = filesOf(data);
  // The handler is tested before the call because calling an empty std::function throws.
  return !files.isEmpty() && handler_ && handler_(step, files);
}

void QXZipColorWell::dragEnterEvent(QDragEnterEvent* event) {
  if (ask(Step::Entered, event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void QXZipColorWell::dragMoveEvent(QDragMoveEvent* event) {
  if (ask(Step::Updated, event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void QXZipColorWell::dropEvent(QDropEvent* event) {
  // Perform is asked only after Prepare is taken, and the drop is accepted only when both are.
  if (ask(Step::Prepare, event->mimeData()) && ask(Step::Perform, event->mimeData())) event->acceptProposedAction();
  else event->ignore();
}

void QXZipColorWell::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  // A colour never set is invalid, so the palette's base colour fills in.
  p.fillRect(rect(), color_.isValid() ? color_ : palette().color(QPalette::Base));
  QFrame::paintEvent(event);
}

}  // namespace quova
