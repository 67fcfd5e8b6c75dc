// The application-wide menu commands that belong to no window, and the shared menu model that holds
// them: File (New, Open, Open Recent, the cloud opens, then Hide and Quit), Tools (the job commands
// with Run Recent, the deletion schedule, the duplicate finder, secure sharing, the settings and
// Preferences) and Help (updates, the knowledge base, feedback, uninstalling, About). Every archive window's menu bar is one bar of File, View, Tools
// and Help, each once: the window's own File items sit between the shared ones and Hide and Quit. Run
// Recent and Open Recent are rebuilt from the defaults; their separators and "Clear Menu" stay. A click
// on a duplicate finder's desktop notification opens that task's results. Main thread only.
#pragma once

#include <QMenu>
#include <QObject>
#include <QUrl>
#include <functional>
#include <memory>

#include "program/controller/MenuHost.h"

class QAction;
class QMainWindow;
class QMessageBox;
class QPushButton;

namespace quova {

class DesktopNotifications;
class QXDocumentController;

class AppMenuActions : public QObject {
  Q_OBJECT

 public:
  explicit AppMenuActions(QXDocumentController& controller, QObject* parent = nullptr);
  ~AppMenuActions() override;

  // The shared menu model; windows add its menus to their menu bars.
  QMenu* mainMenu() { return &mainMenu_; }
  // A menu of the model by its title (null when none).
  QMenu* menuTitled(const QString& title) const;
  // The application menu's items, placed as this desktop places them: Hide and Quit end File, About
  // ends Help. Called once by the delegate.
  void setApplicationItems(QAction* about, QAction* hide, QAction* quit);
  // Makes the window's menu bar the application's: File (the shared items, the window's own, Hide and
  // Quit), the window's other menus, Tools and Help, each title once.
  void installMenuBar(QMainWindow* window);

  void openPreferences();
  void openWatermarkSetting();
  void openFilterSetting();
  void orderFrontCheckForUpdatesWindow();
  // Asks (Return cancels), then removes the application and asks to quit (the quit rules apply).
  void uninstall();
  void openKnowledgeBase();
  void sendFeedback();
  void runBackupWithRecentMenuItem(QAction* item);
  // Rebuilds Tools > Run Recent from "RecentBackupFiles", newest first.
  void updateRecentBackup();
  // Rebuilds File > Open Recent from the recent documents, newest first.
  void updateOpenRecent();
  // Forgets "localVersion".
  void cleanup();

  // The uninstall question; the caller owns it. Its default button is "Cancel".
  static QMessageBox* makeUninstallAlert(QPushButton** uninstallButton);
  static QUrl knowledgeBaseURL();
  // The keys of Tools > Preferences...: the desktop's own and Ctrl+,.
  static QList<QKeySequence> preferencesKeys();
  static QUrl feedbackURL();

  // Desktop notifications: a click on one (its default action) is handled here.
  void listenTo(DesktopNotifications& notifications);
  void didActivateNotification(const QString& identifier);

  // The parts built elsewhere, not owned; unset, their commands do nothing.
  void setServices(MenuHost* services) { services_ = services; }
  void setUrlOpener(std::function<bool(const QUrl&)> open) { openUrl_ = std::move(open); }
  // How uninstalling asks to quit (the delegate's quit rules).
  void setQuit(std::function<void()> quit) { quit_ = std::move(quit); }

 private:
  void buildMenus();
  void prepareFileMenu();
  // Shows the Help items whose web pages or update host this build has.
  void prepareHelpMenu();

  QXDocumentController& controller_;
  QMenu mainMenu_;
  MenuHost* services_ = nullptr;
  std::function<bool(const QUrl&)> openUrl_;
  std::function<void()> quit_;
  DesktopNotifications* notifications_ = nullptr;
  // The shared File items above Hide and Quit, and those two.
  QList<QAction*> fileHead_;
  QList<QAction*> fileTail_;
  QList<QAction*> clouds_;
  QAction* cloudDrive_ = nullptr;
  QAction* checkForUpdates_ = nullptr;
  QAction* knowledgeBase_ = nullptr;
  QAction* feedback_ = nullptr;
};

}  // namespace quova
