// The application as the program assembles it: the delegate with its document controller, the archive
// documents' ties to the controller, the archive window, the menus' notifications, and the rule that
// the program quits (through the quit rules) when its last window closes or a launch leaves no window.
// main.cpp and the tests of the assembled application both start it through this class.
#pragma once

#include <QStringList>
#include <memory>

namespace quova {

class QXAppDelegate;
class QXDocumentController;
class ShellHooks;

class ApplicationAssembly {
 public:
  // `hooks` answers for the parts not built yet; not owned.
  explicit ApplicationAssembly(ShellHooks* hooks);
  ~ApplicationAssembly();
  ApplicationAssembly(const ApplicationAssembly&) = delete;
  ApplicationAssembly& operator=(const ApplicationAssembly&) = delete;

  // The launch with the command line's files (absolute paths) and URL; a script call opens no
  // untitled archive and keeps the program without a window.
  void launch(const QStringList& files, const QString& url, bool scriptCall);

  QXAppDelegate& delegate() { return *delegate_; }
  QXDocumentController& controller();

 private:
  void quitWhenNoWindowIsLeft();

  std::unique_ptr<QXAppDelegate> delegate_;
  bool scriptCall_ = false;
};

}  // namespace quova
