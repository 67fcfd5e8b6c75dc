// The application as the program assembles it: the delegate with its document controller, the archive
// window, the menus' notifications, and the rule that
// the program quits (through the quit rules) when its last window closes or a launch leaves no window.
// main.cpp and the tests of the assembled application both start it through this class.
#pragma once

#include <QStringList>
#include <memory>

namespace quova {

class MenuHost;
class PickerDffFolderPicker;
class PickerSignInWindow;
class QXAppDelegate;
class QXDocumentController;
class QXPreferencesController;
class ShellHost;

class ApplicationAssembly {
 public:
  // `hooks` answers for the parts not built yet; not owned.
  explicit ApplicationAssembly(ShellHost* hooks);
  ~ApplicationAssembly();
  ApplicationAssembly(const ApplicationAssembly&) = delete;
  ApplicationAssembly& operator=(const ApplicationAssembly&) = delete;

  // The launch with the command line's files (absolute paths) and URL; a script call opens no
  // untitled archive and keeps the program without a window.
  void launch(const QStringList& files, const QString& url, bool scriptCall);

  QXAppDelegate& delegate() { return *delegate_; }
  QXDocumentController& controller();
  // The preferences window, made during a launch with windows (a script's instance makes it only when
  // asked for it); the menus open it.
  QXPreferencesController& preferences();

 private:
  void quitWhenNoWindowIsLeft();

  std::unique_ptr<QXAppDelegate> delegate_;
  std::unique_ptr<QXPreferencesController> preferences_;
  std::unique_ptr<MenuHost> menuServices_;
  // The cloud picker as the sidebar's sign-in and the duplicate finder's folder choice.
  std::unique_ptr<PickerSignInWindow> pickerSignIn_;
  std::unique_ptr<PickerDffFolderPicker> pickerFolders_;
  bool scriptCall_ = false;
};

}  // namespace quova
