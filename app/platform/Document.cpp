// Windows are held through QPointer: a window closed by the user leaves the list by itself, and the
// document closes when its last window has gone.
#include "platform/Document.h"

#include <QFileInfo>

namespace quova {

QString Document::displayName() const {
  return filePath_.isEmpty() ? QStringLiteral("Untitled") : QFileInfo(filePath_).fileName();
}

bool Document::readFromFile(const QString& path, const QString& type, QString*) {
  filePath_ = path;
  fileType_ = type;
  return true;
}

void Document::makeWindowControllers() {
  if (windowFactory_)
    if (QWidget* w = windowFactory_(this)) addWindow(w);
}

void Document::showWindows() {
  for (QWidget* w : windows()) {
    w->show();
    w->raise();
    w->activateWindow();
  }
}

void Document::addWindow(QWidget* window) {
  window->setAttribute(Qt::WA_DeleteOnClose);
  windows_ << window;
  // A widget announces its end before its QPointers let go of it, so the one going is still listed.
  connect(window, &QObject::destroyed, this, [this](QObject* gone) {
    if (closing_) return;
    for (QWidget* w : windows())
      if (w != gone) return;
    close();
  });
}

QList<QWidget*> Document::windows() const {
  QList<QWidget*> out;
  for (const auto& w : windows_)
    if (w) out << w;
  return out;
}

QWidget* Document::windowForSheet() const {
  const auto w = windows();
  return w.isEmpty() ? nullptr : w.first();
}

void Document::close() {
  if (closing_) return;
  closing_ = true;
  // A shown window that refuses (its archive is busy, say) keeps the document open with it: a window
  // must never outlive its document.
  for (QWidget* w : windows()) {
    if (!w->close() && w->isVisible()) {
      closing_ = false;
      return;
    }
  }
  emit closed(this);
}

}  // namespace quova
