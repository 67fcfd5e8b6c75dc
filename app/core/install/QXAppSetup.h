// The one object that ties the application into the desktop: it copies the app folder to the installed
// location, records which version did the set-up, writes the desktop entry, the MIME package, the
// default handlers and the service menus, answers start-up's questions (install pattern, older edition,
// duplicates), and undoes all of it at Uninstall. A system location (one this user cannot write) goes
// through the administrator helper (AdminHelper). Main thread only.
#pragma once

#include <QString>
#include <functional>

namespace quova {

class QXAppSetup {
 public:
  static QXAppSetup& appSetup();

  QString pathToRunningApp() const;
  // The installed location; its folder name is always "Quova".
  QString pathToAppInApplicationsFolder() const;
  bool isAppInstalledInApplications() const;
  // Whether the installed location is the system place, for every user (through the helper).
  bool installsForEveryUser() const;
  // Items beside the installed location whose names contain "Quova Mac".
  int getNumOfAppDuplicateInstalledInApplications() const;
  bool isAppDuplicateInstalledInApplications() const { return getNumOfAppDuplicateInstalledInApplications() >= 2; }

  QString appVersion() const;
  QString localVersion() const;
  void updateVersion();
  // 0 nothing recorded, 1 same version, 2 this copy is newer, 3 older.
  int appInstallPattern() const;
  // Digit runs compare as numbers: <0, 0, >0.
  static int compareVersions(const QString& a, const QString& b);

  // Copies the running app folder to the installed location; false after an alert (or a cancel).
  bool installInApplications();
  bool installAppInApplicationsFolder(const QString& source);
  // The set-up of this version: defaults, MIME package, desktop entry, service menus, "localVersion".
  // `done` runs once the service menus are in place (at once when nothing is set up).
  void setInstallInfo(std::function<void()> done = {});
  void setupDefaultApplicationForHandledExtensions();
  void installInDock();
  void installContextMenu(std::function<void(bool)> done = {});
  void launchInstalledAppAndTerminate();

  bool uninstallFromApplications();
  void uninstallFromDock();
  void uninstallContextMenu();
  void cleanup();
  // Removes an older edition "Quova Mac" beside the installed location, only when it is one of ours.
  void uninstallQuovaV2();

  // The error alert with the real error text.
  static void showErrorAlert(const QString& description);

  // What launching and quitting do; the program sets them, tests record them.
  using Launcher = std::function<bool(const QString& program, const QStringList& args)>;
  void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
  void setTerminator(std::function<void()> terminate) { terminate_ = std::move(terminate); }
  void setReleaseInstance(std::function<void()> release) { release_ = std::move(release); }

 private:
  QXAppSetup();
  void terminate();
  Launcher launcher_;
  std::function<void()> terminate_;
  std::function<void()> release_;
};

}  // namespace quova
