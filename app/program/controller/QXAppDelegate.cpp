// The launch sequence runs its eighteen steps in order and reports each to the hooks as it starts, so a
// test can read the order back. Files that arrive before step 10 wait in deferredArchives_; the drop
// batch is a delayed perform on the clock that each new arrival within 0.1 s cancels and re-arms.
#include "program/controller/QXAppDelegate.h"

#include <clocale>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include "base/analytics/QXTallyportHelper.h"
#include "base/shell/ApplicationValueTransformers.h"
#include "base/shell/QXLogger.h"
#include "base/shell/Reachability.h"
#include "base/shell/RegisteredDefaults.h"
#include "base/shell/ShellSettings.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/CloudValueTransformers.h"
#include "platform/MainThread.h"
#include "platform/MnemonicTitles.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/Prompter.h"
#include "platform/RegularFileReader.h"
#include "platform/StringsTable.h"
#include "platform/ThemeIcons.h"
#include "platform/UserDefaults.h"
#include "program/controller/AppMenuActions.h"
#include "program/controller/FeatureUnavailable.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/QXDraggedFile.h"
#include "stratoline/CloudServiceFactory.h"
#include "ui/about/QXAboutPanel.h"
#include "ui/cloud/CloudSignInDialog.h"
#include "ui/updates/QXUpdateNotificationController.h"

namespace quova {
namespace {

// Set by the constructor; the destructor clears it only while it still points to the object being
// destroyed, so a delegate made later keeps its place.
QXAppDelegate* g_delegate = nullptr;
const QString kCloseAfterSave = QStringLiteral("QXCloseApplicationAfterSaveCompletedNotification");
// How long the quit waits for the analytics library to hand over its last events, and how often it looks.
constexpr std::chrono::milliseconds kAnalyticsSendLimit{5000};
// At one look every 20 ms, the 5000 ms limit allows about 250 looks before the library is released
// regardless.
constexpr std::chrono::milliseconds kAnalyticsSendPoll{20};

// A QXDraggedFile that comes back from an open is owned by the caller and ends here; a null
// pointer or another kind of document passes through untouched.
void dropIfDragged(Document* d) {
  if (qobject_cast<QXDraggedFile*>(d) != nullptr) delete d;
}

// An open the system asked for: a failure is shown with the error the routing gave.
void openOrAlert(QXDocumentController& controller, const QString& path) {
  QString error;
  Document* d = controller.openDocumentWithContentsOfURL(path, true, &error);
  if (d == nullptr) {
    // Fills in a message only when the routing gave none. It names the file without its folder.
    if (error.isEmpty()) error = QString("The document \u201C%1\u201D could not be opened.").arg(QFileInfo(path).fileName());
    Prompter::shared().runAlert({error, QString(), {}, AlertRequest::Style::Critical});
  }
  dropIfDragged(d);
}

}  // namespace

// The order counts: the controller exists before the menu actions that take a reference to it, and
// g_delegate is set first so that instance() already answers while the rest is built.
QXAppDelegate::QXAppDelegate(ShellHost* hooks, QObject* parent) : QObject(parent), hooks_(hooks) {
  g_delegate = this;
  registerApplicationValueTransformers();
  controller_ = std::make_unique<QXDocumentController>();
  // A windowless job run quits only an instance started for work.
  controller_->setBackupQuit([this] { terminateApplication(); }, [this] { return isLaunchAppWithOpenDocuments_; });
  menuActions_ = std::make_unique<AppMenuActions>(*controller_);
  setCloudServiceSDK();
  RegisteredDefaults::registerAll();
  // Both are passed as callables, not values: the queue is made only when first asked for, and the
  // product ID is read anew at each call.
  updates_ = std::make_unique<QXUpdateNotificationController>([this]() -> OperationQueue& { return notificationFetchQueue(); },
                                                              [this] { return productID(); });
  appMenu_.setTitle("Quova");
  QAction* about = appMenu_.addAction(ThemeIcons::icon("help-about"), "About Quova", this, &QXAppDelegate::orderFrontAboutPanel);
  appMenu_.addSeparator();
  QAction* hide = appMenu_.addAction("Hide Quova", this, &QXAppDelegate::hideApplication);
  hide->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  appMenu_.addSeparator();
  QAction* quit = appMenu_.addAction(ThemeIcons::icon("application-exit"), "Quit Quova");
  // The desktop's own quit key, and Ctrl+Q wherever that is another.
  QList<QKeySequence> quitKeys = QKeySequence::keyBindings(QKeySequence::Quit);
  // Ctrl+Q goes to the front when the desktop has no such binding, and a menu shows the first
  // shortcut in the list. If the desktop already lists Ctrl+Q, its list is kept as it is.
  if (!quitKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Q))) quitKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Q));
  quit->setShortcuts(quitKeys);
  connect(quit, &QAction::triggered, this, [this]() { terminateApplication(); });
  menuActions_->setApplicationItems(about, hide, quit);
  // The About item's title follows the application's name whenever a menu holding it opens.
  for (QMenu* menu : {&appMenu_, menuActions_->menuTitled("Help")})
    connect(menu, &QMenu::aboutToShow, this,
            [this, about] { QXAboutPanel::validateMenuItem(about, appName_.isEmpty() ? QString("Quova") : appName_); });
  menuActions_->setQuit([this]() { terminateApplication(); });
  // Queued: a quit decided during the launch (a cancelled update, a duplicate install) comes before the
  // event loop runs, where a direct quit would be lost and leave the program running with no window.
  quit_ = []() { QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection); };
  // The host is read at each check, so a changed setting counts from the next one. Without a host
  // the test is for any internet connection, and a null result counts as unreachable.
  reachable_ = []() {
    const QString host = ShellSettings::webHost();
    const auto r = host.isEmpty() ? Reachability::reachabilityForInternetConnection()
                                  : Reachability::reachabilityWithHostName(host);
    return r && r->currentReachabilityStatus() != 0;
  };
}

QXAppDelegate::~QXAppDelegate() {
  // The save-completed observer and the analytics timer both call back into this object, so they
  // are withdrawn before any member goes.
  NotificationCenter::defaultCenter().removeObserver(this);
  Clock::shared().cancel(analyticsQuit_);
  aboutPanel_.reset();
  // A fetch under way gives up at its next look at the cancel flag.
  updates_.reset();
  // The queue goes after updates_, whose callable would make a fresh one through
  // notificationFetchQueue() if it asked once this one was gone.
  if (notificationFetchQueue_) notificationFetchQueue_->cancelAllOperations();
  notificationFetchQueue_.reset();
  // An entry whose window was destroyed elsewhere reads as null, and deleting null does nothing.
  for (auto& w : dropWindows_) delete w.data();
  if (g_delegate == this) g_delegate = nullptr;
}

QXAppDelegate* QXAppDelegate::instance() { return g_delegate; }

OperationQueue& QXAppDelegate::notificationFetchQueue() {
  if (!notificationFetchQueue_) notificationFetchQueue_ = std::make_unique<OperationQueue>();
  return *notificationFetchQueue_;
}

void QXAppDelegate::setCloudServiceSDK() {
  using Stratoline::CloudKind;
  using Stratoline::CloudServiceFactory;
  CloudServiceFactory::setAppName("Quova");
  CloudServiceFactory::enableService(CloudKind::Dropbox, ShellSettings::dropboxClientId().toStdString(),
                                     ShellSettings::dropboxClientSecret().toStdString());
  CloudServiceFactory::enableService(CloudKind::GoogleDrive, ShellSettings::googleClientId().toStdString(),
                                     ShellSettings::googleClientSecret().toStdString());
  CloudServiceFactory::enableService(CloudKind::OneDrive, ShellSettings::oneDriveClientId().toStdString(),
                                     ShellSettings::oneDriveClientSecret().toStdString());
  installCloudSignInChooser();
  registerCloudValueTransformers();
}

// The report goes out before the step's work, so after an early return the last number reported is
// the step that ended the launch, such as 3 for a duplicate install.
void QXAppDelegate::step(int n, const char* name) { hooks_->launchStep(n, QString::fromLatin1(name)); }

void QXAppDelegate::applicationDidFinishRestoringWindows() {
  // setLaunchedWithOpenDocuments() has to be called before this, or a start with files also gets
  // an empty archive.
  if (!isLaunchAppWithOpenDocuments_) controller_->newDocument();
}

// Steps 3 and 6 can end the launch early. Both come before step 10, so in that case the controller
// is not told it is ready and the deferred files stay unopened.
void QXAppDelegate::applicationDidFinishLaunching() {
  step(1, "open documents event");
  step(2, "uninstall old version");
  hooks_->uninstallOldVersion();
  step(3, "duplicate install check");
  if (hooks_->isAppDuplicateInstalled()) {
    Prompter::shared().runAlert({StringsTable::localized("Error installing application to the applications folder."),
                                 StringsTable::localized("Quova has already been installed in the Applications. It does not support to "
                                 "install another one at the same time."),
                                 {"OK"}});
    terminateApplication();
    return;
  }
  step(4, "install pattern");
  const int pattern = hooks_->appInstallPattern();
  step(5, "applications path");
  // Both paths are cleaned first, so that a trailing slash or a doubled one does not make the same
  // folder look like two.
  isApplicationsPath_ = QDir::cleanPath(ShellSettings::bundlePath()) == QDir::cleanPath(ShellSettings::installedLocation());
  step(6, "update install");
  // The tests run left to right, so the update question appears only for pattern 2 started outside
  // the installed location. Cancel, or another running instance, ends the launch here.
  if (pattern == 2 && !isApplicationsPath_ && !isUpdateInstall()) {
    terminateApplication();
    return;
  }
  step(7, "application name");
  appName_ = "Quova";
  appMenu_.setTitle(appName_);
  step(8, "application menu titles");
  retitleApplicationMenu();
  step(9, "first use and installation");
  // Outside the installed location, patterns 0 and 2 may show the first-use page; inside it, any
  // pattern but 1 records the install. Pattern 1 does neither. For a script start the hook is not
  // even asked, since nobody is there to answer the page.
  if ((pattern == 0 || pattern == 2) && !isApplicationsPath_) {
    if (!isLaunchedForScript_ && hooks_->firstUseAskMeNextTime()) hooks_->presentFirstUse();
  } else if (pattern != 1 && isApplicationsPath_) {
    hooks_->setInstallInfo();
  }
  step(10, "ready to handle archives");
  // Has to come before step 12, whose opens go through this controller.
  controller_->setReadyToHandleArchives(true);
  step(11, "update reminder");
  updates_->scheduleNextReminder();
  step(12, "deferred opens");
  // The list is copied and emptied before the first open, because an open can show an alert and
  // let events run: a path pushed meanwhile then neither changes the list being walked nor is
  // wiped by the clear.
  const QStringList deferred = deferredArchives_;
  deferredArchives_.clear();
  for (const QString& path : deferred) openOrAlert(*controller_, path);
  step(13, "recent backups menu");
  hooks_->updateRecentBackup();
  menuActions_->updateRecentBackup();
  step(14, "clear temporary folders");
  clearTempDirectories();
  step(15, "reopen path after save");
  // Storing an empty map drops whatever an earlier run left under this key.
  UserDefaults::standard().setObject("ReopenPathAfterSave", QVariantMap());
  step(16, "usage analytics launch");
  trackApplicationLaunched();
  step(17, "duplicate finder running list");
  hooks_->clearDuplicateFinderRunningList();
  step(18, "locale");
  setLocale();
}

// True only if the user chose Continue, the first button, and no second instance is running. The
// running check comes after the answer, so Cancel does not lead to a further alert.
bool QXAppDelegate::isUpdateInstall() {
  const int answer = Prompter::shared().runAlert({StringsTable::localized("Update Quova From App Installation?"),
                                                  StringsTable::localized("This will update Quova and overwrite the original one in your computer."),
                                                  {StringsTable::localized("Continue"), StringsTable::localized("Cancel")}});
  return answer == kAlertFirstButton && !alertForAppIsRunning();
}

bool QXAppDelegate::alertForAppIsRunning() {
  if (!hooks_->isAppRunningTwice()) return false;
  QApplication::alert(nullptr);
  Prompter::shared().runAlert({StringsTable::localized("Quova is Open"),
                               StringsTable::localized("Quova must be closed to processed with the installation. Please quit Quova to try again."),
                               {"OK"}});
  return true;
}

void QXAppDelegate::retitleApplicationMenu() {
  const QList<QAction*> items = appMenu_.actions();
  // Walks from the end, where the constructor put Quit, and stops at the first match. Titles are
  // compared without their mnemonic marks, which would otherwise break up the text.
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (MnemonicTitles::plain((*it)->text()).contains("Quit Quova")) {
      (*it)->setText(QString("Quit %1").arg(appName_));
      break;
    }
  }
  for (QAction* a : items)
    if (MnemonicTitles::plain(a->text()) == "Hide Quova") a->setText(QString("Hide %1").arg(appName_));
}

void QXAppDelegate::clearTempDirectories() { TemporaryFolders::clearRecorded(); }

// Puts a per-user copy of the configuration in place before the library is initialised. Without a
// system file the copy becomes empty, so settings from an earlier run do not linger.
void QXAppDelegate::trackApplicationLaunched() {
  const QString source = ShellSettings::systemConfigFolder() + "/tallyport.ini";
  const QString copy =
      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Vantu/Tallyport/tallyport.ini";
  QDir().mkpath(QFileInfo(copy).path());
  if (QFileInfo::exists(source)) {
    const QByteArray text = QString::fromUtf8(readRegularFile(source, 1 << 20).bytes).toUtf8();
    QSaveFile out(copy);
    // QSaveFile replaces the old copy only on commit, so a short write leaves it intact. Returning
    // here keeps productAnalyseInitSuccess_ false: no event is sent and the quit does not wait for
    // the library.
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) return;
  } else {
    QSaveFile out(copy);
    if (out.open(QIODevice::WriteOnly)) out.commit();
  }
  QXTallyportHelper& analytics = QXTallyportHelper::sharedQXTallyportHelper();
  productAnalyseInitSuccess_ = analytics.initialize();
  if (productAnalyseInitSuccess_) {
    const QString id = productID();
    analytics.trackEvent("application.launched", {{"vid", id}, {"x-at", id}});
  }
}

void QXAppDelegate::setLocale() {
  // setlocale returns null and changes nothing when the locale is not installed, hence the second
  // try. If that fails too, the locale in force stays.
  if (std::setlocale(LC_ALL, "en_US.UTF-8") == nullptr) std::setlocale(LC_ALL, "C.UTF-8");
}

// The file is read at each call and its text returned as it stands; any failed read gives the
// fallback ID.
QString QXAppDelegate::productID() const {
  const RegularFileRead read = readRegularFile(ShellSettings::bundlePath() + "/share/quova/productID.txt", 4096);
  return read.ok() ? QString::fromUtf8(read.bytes) : QString("SGY3");
}

void QXAppDelegate::openFiles(const QStringList& paths) {
  // One file's failure shows its alert and the loop goes on to the next path.
  for (const QString& p : paths) openOrAlert(*controller_, p);
}

// Order and duplicates are kept until step 12 of the launch opens them.
void QXAppDelegate::pushOpenDeferredArchiveURL(const QString& path) { deferredArchives_ << path; }

void QXAppDelegate::pushDragAndDropOperationFilename(const QString& path) {
  Clock& clock = Clock::shared();
  // Drops at 0, 60 and 150 ms have gaps of 60 and 90 ms, so they form one batch that opens at
  // about 250 ms. A drop at 400 ms comes 250 ms after the last and starts a new batch; a gap of
  // exactly 100 ms still joins.
  const QDateTime now = clock.now();
  if (!lastDragAndDropTime_.isValid()) {
    clock.cancel(pendingDrop_);
  } else if (lastDragAndDropTime_.msecsTo(now) > 100) {
    dragAndDropFilenames_.clear();  // a new batch; the previous one's request stays
  } else {
    clock.cancel(pendingDrop_);
  }
  lastDragAndDropTime_ = now;
  dragAndDropFilenames_ << path;
  dragAndDropFilesPack_ = dragAndDropFilenames_;
  // The request holds its own copy, so clearing the gathered names for a new batch does not empty
  // one already armed.
  const QStringList pack = dragAndDropFilesPack_;
  pendingDrop_ = clock.performAfter(std::chrono::milliseconds(100), [this, pack]() {
    // Cleared before the window is made, so hasPendingDrop() is already false while the batch is
    // being opened.
    pendingDrop_ = 0;
    performDragAndDropOperation(pack);
  });
}

void QXAppDelegate::performDragAndDropOperation(const QStringList& paths) { orderFrontDragAndDropWindowForFilenames(paths); }

void QXAppDelegate::orderFrontDragAndDropWindowForFilenames(const QStringList& paths) {
  for (const QString& p : paths) QXLog_(QString("%1 (Line: %2) Dragged and opening: %3").arg(Q_FUNC_INFO).arg(__LINE__).arg(p));
  if (!dropMaker_) {
    FeatureUnavailable::alertIfUnavailable([] { FeatureUnavailable::raise("Drop window"); });
    return;
  }
  DragNDropWindow* w = dropMaker_(paths);
  // The maker may decline by returning null; there is then nothing to track or show.
  if (w == nullptr) return;
  dropWindows_ << w;
  // The guard turns null if the window is destroyed elsewhere. deleteLater is needed because
  // closed is emitted by the window itself, and deleting it at once would destroy the sender in
  // the middle of its own signal.
  QPointer<DragNDropWindow> guarded(w);
  connect(w, &DragNDropWindow::closed, this, [this, guarded] {
    dropWindows_.removeAll(guarded);
    if (guarded) guarded->deleteLater();
  });
  // Shown last, so that a window closed during this call is already listed and connected.
  w->showDialogWithView(0);
}

QList<DragNDropWindow*> QXAppDelegate::dragNDropControllers() const {
  QList<DragNDropWindow*> out;
  for (const auto& w : dropWindows_)
    if (w) out << w;
  return out;
}

void QXAppDelegate::handleOpenURL(const QString& url) {
  const QString scheme = QUrl(url).scheme();
  if (scheme.isEmpty()) return;
  for (const QString& registered : {ShellSettings::dropboxRedirectScheme(), ShellSettings::googleRedirectScheme()}) {
    // QUrl lowercases the scheme it parses while a registered one may hold capitals, hence the
    // comparison without case. A service with no scheme set is skipped, and a URL that matches
    // neither is dropped silently.
    if (!registered.isEmpty() && scheme.compare(registered, Qt::CaseInsensitive) == 0) {
      hooks_->handleOpenURL(url);
      return;
    }
  }
}

bool QXAppDelegate::applicationShouldHandleReopen() {
  // A shown archive window, or a save panel, is enough; otherwise a minimised window comes back.
  if (!controller_->displayedArchiveWindows().isEmpty()) return false;
  QWidget* miniaturised = nullptr;
  // The first minimised window is only remembered here, since a visible save panel further down
  // the list still ends the search and leaves it minimised.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && !w->isMinimized()) {
      auto* panel = qobject_cast<QFileDialog*>(w);
      if (panel && panel->acceptMode() == QFileDialog::AcceptSave) return false;
    } else if (miniaturised == nullptr && w->isMinimized()) {
      miniaturised = w;
    }
  }
  if (miniaturised != nullptr) {
    miniaturised->showNormal();
    miniaturised->raise();
    miniaturised->activateWindow();
  } else {
    controller_->newDocument();
  }
  return false;
}

void QXAppDelegate::hideApplication() {
  // Hidden windows are left out because showMinimized would make them visible in the taskbar;
  // popups are passed over as well.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isWindow() && !w->isMinimized() && w->windowType() != Qt::Popup) w->showMinimized();
}

void QXAppDelegate::orderFrontAboutPanel() {
  if (!aboutPanel_) aboutPanel_ = std::make_unique<QXAboutPanel>();
  aboutPanel_->orderFront(appName_.isEmpty() ? QString("Quova") : appName_);
}

// Looks again every 100 ms while a document is busy. waitingToQuit_ keeps repeated requests down
// to one timer, and quitting_ turns requests away once the quit has been agreed.
void QXAppDelegate::terminateWhenIdle() {
  if (waitingToQuit_ || quitting_) return;
  if (controller_->isBusy()) {
    waitingToQuit_ = true;
    QTimer::singleShot(100, this, [this]() {
      // Has to be cleared before the call below, which would otherwise return at once and end the
      // wait.
      waitingToQuit_ = false;
      terminateWhenIdle();
    });
    return;
  }
  terminateApplication();
}

// Cancel often means "not yet". With analytics running, the first agreed pass sends the closing
// event and returns Cancel; the timers then call terminateApplication() again, and that second
// pass, with the library released, can return Now.
QXAppDelegate::TerminateReply QXAppDelegate::applicationShouldTerminate() {
  // The quit already waits for the analytics library's last event to leave.
  if (analyticsQuit_ != 0) return TerminateReply::Cancel;
  if (controller_->isBusy()) {
    Prompter::shared().runAlert({StringsTable::localized("Warning"),
                                 StringsTable::localized("Quova is currently busy. Please wait until all operations have finished or cancel "
                                 "them to quit the application."),
                                 {}});
    return TerminateReply::Cancel;
  }
  NotificationCenter& center = NotificationCenter::defaultCenter();
  // Drops the observer of an earlier refused quit, so repeated attempts do not pile up and one
  // save does not set off several quits.
  center.removeObserver(this);
  if (!controller_->tryCloseAllWindows()) {
    // The save that posts it may still be finishing on its archive's queue: the quit goes on once
    // that work has ended, rather than stopping at the busy alert.
    center.addObserver(kCloseAfterSave, [this](const Notification&) {
      // Posted so that the quit runs on the main thread, whichever thread the save posts its
      // notification from.
      MainThread::post([this]() { terminateWhenIdle(); });
    }, this);
    return TerminateReply::Cancel;
  }
  controller_->closeAllDocuments();
  const QString temp = TemporaryFolders::directory();
  // An empty folder would turn the path into one at the root of the file system, so nothing is
  // removed then.
  if (!temp.isEmpty()) QDir(temp + "/QuovaNewZipTempSubFolder").removeRecursively();
  if (productAnalyseInitSuccess_) {
    QXTallyportHelper::sharedQXTallyportHelper().trackEvent("application.closed");
    // The deadline is fixed once and handed from look to look, so the five seconds count from here
    // and do not start over.
    releaseAnalyticsWhenSent(Clock::shared().now().addMSecs(kAnalyticsSendLimit.count()));
    return TerminateReply::Cancel;
  }
  return TerminateReply::Now;
}

// Releasing the library stops its hand-over, so an event still queued or with the page then would
// never leave; the half second after the release is for the page's own sending.
void QXAppDelegate::releaseAnalyticsWhenSent(const QDateTime& deadline) {
  QXTallyportHelper& analytics = QXTallyportHelper::sharedQXTallyportHelper();
  Clock& clock = Clock::shared();
  // If the events take 45 ms to leave, the looks fall at about 0, 20, 40 and 60 ms, the release at
  // 60 and the new quit at 560. With nothing pending, the first look releases at once.
  if (analytics.pendingEvents() > 0 && clock.now() < deadline) {
    analyticsQuit_ = clock.performAfter(kAnalyticsSendPoll, [this, deadline]() { releaseAnalyticsWhenSent(deadline); });
    return;
  }
  analytics.uninitialize();
  analyticsQuit_ = clock.performAfter(std::chrono::milliseconds(500), [this]() {
    // Both resets are needed before quitting again: a nonzero timer ID makes
    // applicationShouldTerminate() refuse, and a true flag would send the closing event a second
    // time and start the wait over.
    analyticsQuit_ = 0;
    productAnalyseInitSuccess_ = false;
    terminateApplication();
  });
}

void QXAppDelegate::terminateApplication() {
  if (applicationShouldTerminate() != TerminateReply::Now) return;
  // Walks a copy, because cancelling can close a window and the closed handler then removes it
  // from dropWindows_.
  for (const auto& w : QList(dropWindows_))
    if (w) w->cancelPressed();
  quitting_ = true;
  if (quit_) quit_();
}

// With no test set, the connection is taken to be there, so a missing test does not block the
// user.
bool QXAppDelegate::checkInternetConnectSilently() { return reachable_ ? reachable_() : true; }

bool QXAppDelegate::checkInternetConnect() {
  if (checkInternetConnectSilently()) return true;
  Prompter::shared().runAlert({"Quova", "No network connection.", {}});
  return false;
}

}  // namespace quova
