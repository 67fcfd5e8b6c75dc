// The base of the HTML dialogs: a subclass names its folder under HTMLView, its page and its accessory
// view; the base makes the window, sizes it from the folder's Info.plist and runs it modally.
#pragma once

#include <QString>
#include <QUrl>

class QWidget;

namespace quova {

class QXHTMLWindow;

class QXHTMLViewController {
 public:
  virtual ~QXHTMLViewController() = default;

  virtual QString htmlPath() const { return {}; }
  // The page: a file of the folder, or built in memory (htmlContent).
  virtual QUrl contentURL() const { return {}; }
  virtual QString htmlContent() const;
  // The accessory view, made for each window; the window owns it.
  virtual QWidget* makeAccessoryView() { return nullptr; }
  // The window's object name (how the prompter knows it).
  virtual QString dialogName() const { return "htmlWindow"; }

  QXHTMLWindow* htmlWindow() const { return window_; }
  // Makes the window and runs it modally; the answer is the dialog's result.
  int presentModalWindow();
  // Loads the page, applies the folder's web view size, centres the window.
  virtual void prepareWindow(QXHTMLWindow* window);

 protected:
  QXHTMLWindow* window_ = nullptr;
};

}  // namespace quova
