// The application delegate: the order in which the application comes up, the files that arrive while it
// starts (held and opened afterwards) and later (archives open, other files gather into one drop window
// per batch of arrivals at most 0.1 s apart), OAuth redirects, the reopen rules of a bare second start,
// and the rules by which it agrees to quit. Everything runs on the main thread.
#pragma once

#include <QDateTime>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/Clock.h"
#include "program/controller/DragNDropWindow.h"
#include "program/controller/ShellHost.h"

namespace quova {

class AppMenuActions;
class OperationQueue;
class QXDocumentController;
class QXAboutPanel;
class QXUpdateNotificationController;

class QXAppDelegate : public QObject {
  Q_OBJECT

 public:
  enum class TerminateReply { Cancel = 0, Now = 1 };

  // `hooks` answers for the parts not built yet; the delegate does not own it.
  explicit QXAppDelegate(ShellHost* hooks, QObject* parent = nullptr);
  ~QXAppDelegate() override;
  static QXAppDelegate* instance();

  // Launch: window restoration (a plain start shows one new empty archive), then the launch sequence.
  void applicationDidFinishRestoringWindows();
  void applicationDidFinishLaunching();
  void setLaunchedWithOpenDocuments(bool withDocuments) { isLaunchAppWithOpenDocuments_ = withDocuments; }
  // A start for a script command shows no window of its own: no first-use page waits for an answer.
  void setLaunchedForScript(bool forScript) { isLaunchedForScript_ = forScript; }

  // Files the system (the command line, a second start) asks the application to open.
  void openFiles(const QStringList& paths);
  void pushOpenDeferredArchiveURL(const QString& path);
  void pushDragAndDropOperationFilename(const QString& path);
  void performDragAndDropOperation(const QStringList& paths);
  void orderFrontDragAndDropWindowForFilenames(const QStringList& paths);

  // A URL handed to the application (a browser's redirect after a sign-in).
  void handleOpenURL(const QString& url);
  // A bare start while running (a click on the application's launcher).
  bool applicationShouldHandleReopen();

  TerminateReply applicationShouldTerminate();
  // Asks to quit; the quit handler runs when the rules agree.
  void terminateApplication();
  // Asks to quit once no document is busy (nobody is there to answer the busy alert): a signal, or
  // the last window closed.
  void terminateWhenIdle();
  // Hide: every window is minimised.
  void hideApplication();
  // The About window (made when first shown), in front with the application's name.
  void orderFrontAboutPanel();
  QXAboutPanel* aboutPanel() const { return aboutPanel_.get(); }
  void setQuitHandler(std::function<void()> quit) { quit_ = std::move(quit); }

  bool applicationShouldOpenUntitledFile() const { return false; }
  QString appName() const { return appName_; }
  QString productID() const;
  bool productAnalyseInitSuccess() const { return productAnalyseInitSuccess_; }
  QStringList deferredArchives() const { return deferredArchives_; }
  // A batch of dropped files waits for its drop window.
  bool hasPendingDrop() const { return pendingDrop_ != 0; }
  QList<DragNDropWindow*> dragNDropControllers() const;
  // How a batch's drop window is made (the program's window lives above this library).
  void setDragNDropWindowMaker(DragNDropWindowMaker maker) { dropMaker_ = std::move(maker); }
  // About, Hide and Quit; the menu bars show them under Help and File.
  QMenu* applicationMenu() { return &appMenu_; }
  QXDocumentController* documentController() const { return controller_.get(); }
  // The application-wide menu commands and the shared menu model.
  AppMenuActions* menuActions() const { return menuActions_.get(); }
  // The update check, and the queue that runs its fetches (made when first asked for).
  QXUpdateNotificationController* updateController() const { return updates_.get(); }
  OperationQueue& notificationFetchQueue();

  // Shows "No network connection." when the product's web host cannot be reached.
  bool checkInternetConnect();
  bool checkInternetConnectSilently();
  void setReachabilityTest(std::function<bool()> test) { reachable_ = std::move(test); }

 private:
  void step(int n, const char* name);
  void setCloudServiceSDK();
  void retitleApplicationMenu();
  bool isUpdateInstall();
  bool alertForAppIsRunning();
  void clearTempDirectories();
  void trackApplicationLaunched();
  // Stops the analytics library once its last events have left (or `deadline` passed), then ends
  // the application half a second later.
  void releaseAnalyticsWhenSent(const QDateTime& deadline);
  void setLocale();

  ShellHost* hooks_;
  std::unique_ptr<QXDocumentController> controller_;
  std::unique_ptr<AppMenuActions> menuActions_;
  std::unique_ptr<OperationQueue> notificationFetchQueue_;
  std::unique_ptr<QXUpdateNotificationController> updates_;
  std::unique_ptr<QXAboutPanel> aboutPanel_;
  QMenu appMenu_;
  QStringList deferredArchives_;
  QStringList dragAndDropFilenames_;
  QStringList dragAndDropFilesPack_;
  QDateTime lastDragAndDropTime_;
  Clock::TimerId pendingDrop_ = 0;
  // The quit's wait for the last usage event to leave, then the half second after it.
  Clock::TimerId analyticsQuit_ = 0;
  QString appName_;
  bool isApplicationsPath_ = false;
  bool isLaunchAppWithOpenDocuments_ = false;
  bool isLaunchedForScript_ = false;
  bool productAnalyseInitSuccess_ = false;
  bool quitting_ = false;
  bool waitingToQuit_ = false;
  QList<QPointer<DragNDropWindow>> dropWindows_;
  DragNDropWindowMaker dropMaker_;
  std::function<void()> quit_;
  std::function<bool()> reachable_;
};

}  // namespace quova
