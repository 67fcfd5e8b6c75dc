// The document's window: the one makeWindow makes (the program's archive class makes the archive
// window; this class makes none). The frame is restored from "zip Archive window"; from the second
// window on, each cascades from the saved frame's top-left point.
#include "core/documents/QXZipArchive.h"
#include "platform/UserDefaults.h"

namespace quova {

namespace {
const char kFrameKey[] = "NSWindow Frame zip Archive window";
const QPoint kCascadeStep(22, 22);
}  // namespace

QWidget* QXZipArchive::makeWindow() { return nullptr; }

void QXZipArchive::makeWindowControllers() {
  QWidget* window = makeWindow();
  // Without a window of its class the document has none; its load starts all the same.
  if (!window) {
    awakeFromNib();
    return;
  }
  window->setAttribute(Qt::WA_DeleteOnClose);
  increaseNumberOfWindow();
  const QVariant saved = UserDefaults::standard().object(kFrameKey);
  QRect frame = saved.toRect();
  if (frame.isValid()) window->setGeometry(frame);
  else if (!window->testAttribute(Qt::WA_Resized)) window->resize(640, 420);  // one that chose no size of its own
  if (getNumberOfWindow() >= 2) window->move(window->pos() + kCascadeStep * (getNumberOfWindow() - 1));
  addWindow(window);
  awakeFromNib();
}

}  // namespace quova
