// The last-window rule: on this desktop a program without a window has no menu bar left to quit from,
// so closing the last window asks to quit once no archive work runs (the work is not cut short). An
// archive still open without a window (a script's) keeps the program, so it can still be shown or
// closed. It is checked after each document goes and whenever the system reports its last window
// closed.
#include "program/controller/ApplicationAssembly.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "base/shell/ShellSettings.h"
#include "core/cloud/RecentCloudFilesStore.h"
#include "core/dff/QXDuplicateFileFinderOperation.h"
#include "core/documents/PictureSteps.h"
#include "core/sharing/PictureStepsInstaller.h"
#include "platform/DesktopNotifications.h"
#include "platform/DesktopPalette.h"
#include "platform/MenuMnemonics.h"
#include "platform/Scheduler.h"
#include "platform/ThemeIcons.h"
#include "program/controller/AppMenuActions.h"
#include "program/controller/FeatureUnavailable.h"
#include "program/controller/ProgramBackupRunnerHost.h"
#include "program/controller/ProgramHosts.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/QXDragNDropWindowController.h"
#include "ui/picker/PickerOwnerForms.h"
#include "ui/preferences/QXPreferencesController.h"
#include "ui/updates/QXUpdateNotificationController.h"
#include "ui/window/ArchiveWindowInstall.h"

namespace quova {

ApplicationAssembly::ApplicationAssembly(ShellHost* hooks) : delegate_(std::make_unique<QXAppDelegate>(hooks)) {
  QXDocumentController* controller = delegate_->documentController();
  // A batch of dropped files that are not archives gets its drop window.
  delegate_->setDragNDropWindowMaker(QXDragNDropWindowController::maker(controller, delegate_.get()));
  // The desktop's conventions: every menu with its mnemonics, every window with the program's icon, and
  // the desktop's colour scheme where no platform theme follows it.
  MenuMnemonics::install();
  QApplication::setWindowIcon(ThemeIcons::applicationIcon());
  DesktopPalette::follow();
  installArchiveWindow();
  // The cloud file tree keeps the recent cloud files record through the application's locked store.
  RecentCloudFilesStore::install();
  pickerSignIn_ = std::make_unique<PickerSignInWindow>();
  SignInWindow::setShared(pickerSignIn_.get());
  pickerFolders_ = std::make_unique<PickerDffFolderPicker>();
  DffFolderPicker::setShared(pickerFolders_.get());
  Scheduler::setDefaultProgram(ShellSettings::scheduledProgram());
  // The add's and the backup runs' picture pre-steps run the real picture tools.
  installPictureSteps();
  delegate_->menuActions()->listenTo(DesktopNotifications::shared());
  // The duplicate finder's runs test the network and find stored cloud folders as the delegate does.
  QXAppDelegate* delegate = delegate_.get();
  DffRunHost::shared().networkUp = [delegate] { return delegate->checkInternetConnectSilently(); };
  DffRunHost::shared().serviceFor = &ProgramBackupRunnerHost::serviceForRecord;
  menuServices_ = std::make_unique<ProgramMenuHost>([this]() -> QXPreferencesController& { return preferences(); },
                                                        *delegate_->updateController());
  delegate_->menuActions()->setServices(menuServices_.get());
  // An archive's window closes with its document; any other last window is the system's to tell.
  // While the delegate goes (its windows closing), nothing is scheduled: a timer without it as context
  // would outlive the assembly.
  const auto check = [this] {
    if (delegate_) QTimer::singleShot(0, delegate_.get(), [this] { quitWhenNoWindowIsLeft(); });
  };
  QObject::connect(controller, &DocumentController::documentRemoved, delegate_.get(), check);
  QObject::connect(qApp, &QGuiApplication::lastWindowClosed, delegate_.get(), check);
}

ApplicationAssembly::~ApplicationAssembly() {
  DffRunHost::shared() = {};
  if (&SignInWindow::shared() == pickerSignIn_.get()) SignInWindow::setShared(nullptr);
  if (&DffFolderPicker::shared() == pickerFolders_.get()) DffFolderPicker::setShared(nullptr);
  delegate_.reset();
  PictureSteps::set({});
}

QXDocumentController& ApplicationAssembly::controller() { return *delegate_->documentController(); }

QXPreferencesController& ApplicationAssembly::preferences() {
  if (preferences_) return *preferences_;
  // The delegate has registered the defaults the window's pages read.
  preferences_ = std::make_unique<QXPreferencesController>();
  AppMenuActions* menus = delegate_->menuActions();
  QObject::connect(preferences_.get(), &QXPreferencesController::checkForUpdateNowRequested, menus, [menus] {
    FeatureUnavailable::alertIfUnavailable([menus] { menus->orderFrontCheckForUpdatesWindow(); });
  });
  return *preferences_;
}

void ApplicationAssembly::launch(const QStringList& files, const QString& url, bool scriptCall) {
  scriptCall_ = scriptCall;
  // A script's instance shows no preferences: it never asks the cloud tools what the window's pages show.
  if (!scriptCall) preferences();
  delegate_->setLaunchedWithOpenDocuments(!files.isEmpty() || scriptCall);
  delegate_->setLaunchedForScript(scriptCall);
  delegate_->openFiles(files);  // held until the launch has finished
  delegate_->applicationDidFinishRestoringWindows();
  delegate_->applicationDidFinishLaunching();
  if (!url.isEmpty()) delegate_->handleOpenURL(url);
  // A launch whose files all failed to open leaves nothing to show.
  QTimer::singleShot(0, delegate_.get(), [this] { quitWhenNoWindowIsLeft(); });
}

void ApplicationAssembly::quitWhenNoWindowIsLeft() {
  if (scriptCall_ || !delegate_) return;
  if (delegate_->hasPendingDrop()) {
    QTimer::singleShot(150, delegate_.get(), [this] { quitWhenNoWindowIsLeft(); });
    return;
  }
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip) return;
  if (!controller().documents().isEmpty()) return;
  delegate_->terminateWhenIdle();
}

}  // namespace quova
