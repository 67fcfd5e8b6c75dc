// The welcome window: a page of the recent archives (at most four) and the main commands, rebuilt each
// time it shows. Its links start the document controller's commands; a recent link that no longer
// matches the list says so and rebuilds the page. Its check box clears "prefsShowWelcomeOnStart".
#pragma once

#include <QPointer>
#include <QUrl>

#include "ui/common/QXHTMLWindow.h"
#include "ui/install/QXHTMLViewController.h"

namespace quova {

class QXWelcomeController : public QXHTMLViewController {
 public:
  static QXWelcomeController& welcomeController();

  QString htmlPath() const override { return "Welcome"; }
  QString dialogName() const override { return "welcome"; }
  QString htmlContent() const override;
  QWidget* makeAccessoryView() override;
  void prepareWindow(QXHTMLWindow* window) override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isVisible() const;
  // Shows a fresh window unless one shows or the window is disabled.
  void presentModelessWindow();
  void forceWebViewReload();
  void closeWindow();
  static bool shouldShowWelcomeWindowOnStartup();

  // The navigation policy: every link is handled here and the page stays.
  void linkClicked(const QUrl& url);
  void openRecentArchiveAtIndex(int index, const QString& name);
  QXHTMLWindow* window() const { return current_; }

 private:
  QXWelcomeController() = default;
  QPointer<QXHTMLWindow> current_;
  bool enabled_ = true;
};

}  // namespace quova
