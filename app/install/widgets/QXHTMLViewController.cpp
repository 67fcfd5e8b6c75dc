// A missing page shows an empty view; a missing size keeps the window's own.
#include "install/widgets/QXHTMLViewController.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "install/HTMLViewBundle.h"
#include "install/widgets/QXHTMLWindow.h"

namespace quova {

// Shows a local HTML page in a modal window: presentModalWindow builds the window, prepareWindow
// fills, sizes and centres it, and the result of runModal is returned.
QString QXHTMLViewController::htmlContent() const {
  const QUrl url = contentURL();
  if (!url.isLocalFile()) return {};
  QFile f(url.toLocalFile());
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

int QXHTMLViewController::presentModalWindow() {
  auto window = std::make_unique<QXHTMLWindow>();
  // window_ is a borrowed pointer, valid only while the modal loop runs; it is cleared before the
  // unique_ptr destroys the window.
  window_ = window.get();
  window->setObjectName(dialogName());
  window->setAccessoryView(makeAccessoryView());
  prepareWindow(window.get());
  const int result = window->runModal();
  window_ = nullptr;
  return result;
}

void QXHTMLViewController::prepareWindow(QXHTMLWindow* window) {
  window->setHtml(htmlContent(), HTMLViewBundle::baseURL(htmlPath()));
  if (auto size = HTMLViewBundle::webViewSize(htmlPath())) window->setWebViewSize(*size);
  // Centring follows the sizing because it uses the window's current rect.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace quova
