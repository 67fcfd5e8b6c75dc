// A missing page shows an empty view; a missing size keeps the window's own.
#include "ui/install/QXHTMLViewController.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "core/install/HTMLViewBundle.h"
#include "platform/RegularFileReader.h"
#include "ui/common/QXHTMLWindow.h"

namespace quova {

QString QXHTMLViewController::htmlContent() const {
  const QUrl url = contentURL();
  if (!url.isLocalFile()) return {};
  // A page is small: anything but a regular file of at most 8 MiB shows as an empty page.
  return QString::fromUtf8(readRegularFile(url.toLocalFile(), 8 << 20).bytes);
}

int QXHTMLViewController::presentModalWindow() {
  auto window = std::make_unique<QXHTMLWindow>();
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
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window->move(screen->availableGeometry().center() - window->rect().center());
}

}  // namespace quova
