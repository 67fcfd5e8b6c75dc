// Menus are found by their titles, as the commands that rebuild them expect; a missing menu makes a
// rebuild do nothing. The web addresses are built from settings (the product's host and the knowledge
// base's location), with the query values percent-encoded; without a host their items are not shown.
#include "program/controller/AppMenuActions.h"

#include "program/controller/QXWelcomeController.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QUrlQuery>

#include "base/shell/ShellSettings.h"
#include "base/shell/TextUtilities.h"
#include "core/updates/UpdateSettings.h"
#include "platform/DesktopNotifications.h"
#include "platform/MnemonicTitles.h"
#include "platform/Prompter.h"
#include "platform/StringsTable.h"
#include "platform/ThemeIcons.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/FeatureUnavailable.h"
#include "program/controller/ProgramHosts.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/ToolHost.h"

namespace quova {
namespace {

// Builds one shared set of File, Tools and Help menus and puts them into the menu bars of windows,
// so the same actions serve several windows. Commands go to the document controller or, for
// preferences, updates and uninstalling, to services_, without which they do nothing. The two
// recent submenus are emptied down to their fixed layout and refilled when the controller reports
// a change. setApplicationItems has to run before installMenuBar for a window with its own File
// menu, since the closing items are copied into that menu at that moment.
QString localized(const char* english) { return StringsTable::localized(QString::fromUtf8(english)); }

// Titles are compared as they read: the menus carry mnemonics.
QAction* childTitled(const QMenu* menu, const QString& title) {
  // Accepting null lets callers chain lookups and test only the final result.
  if (menu == nullptr) return nullptr;
  for (QAction* a : menu->actions())
    if (MnemonicTitles::plain(a->text()) == title) return a;
  return nullptr;
}

// Drops every item but the separators (empty titles) and "Clear Menu".
void keepLayoutOnly(QMenu* menu) {
  // Walks a copy of the list, since removeAction changes the menu's own list during the loop.
  for (QAction* a : QList<QAction*>(menu->actions())) {
    if (a->text().isEmpty() || MnemonicTitles::plain(a->text()) == "Clear Menu") continue;
    menu->removeAction(a);
    // Deletion waits for the event loop because a refill can start inside the triggered signal of
    // one of these entries, for instance when opening a recent document leads to documentAdded.
    a->deleteLater();
  }
}

// A menu command: a part this build lacks that it reaches says so in an alert.
template <class F>
auto guarded(F command) {
  // The lambda holds its own copy of the command, so the connection can outlive the caller's
  // temporary.
  return [command] { FeatureUnavailable::alertIfUnavailable(command); };
}

}  // namespace

AppMenuActions::AppMenuActions(QXDocumentController& controller, QObject* parent)
    : QObject(parent),
      controller_(controller),
      openUrl_(&Workspace::openUrl),
      quit_([] { QApplication::quit(); }) {
  // The menus come before the connections, so the update slots have submenus to find.
  buildMenus();
  connect(&controller_, &QXDocumentController::recentBackupsChanged, this, &AppMenuActions::updateRecentBackup);
  connect(&controller_, &QXDocumentController::recentDocumentsCleared, this, &AppMenuActions::updateOpenRecent);
  connect(&controller_, &DocumentController::documentAdded, this, &AppMenuActions::updateOpenRecent);
}

AppMenuActions::~AppMenuActions() = default;



// Looks at the top level only. The result is null both for an unknown title and for an item that
// has no submenu.
QMenu* AppMenuActions::menuTitled(const QString& title) const {
  QAction* a = childTitled(&mainMenu_, title);
  return a != nullptr ? a->menu() : nullptr;
}

void AppMenuActions::buildMenus() {
  mainMenu_.setTitle("Main Menu");
  QMenu* file = mainMenu_.addMenu("File");
  file->addAction(ThemeIcons::icon("document-new"), "New", this, guarded([this] { controller_.newDocument(); }))
      ->setShortcut(QKeySequence::New);
  file->addAction(ThemeIcons::icon("document-open"), "Open...", this, guarded([this] { controller_.openDocument(); }))
      ->setShortcut(QKeySequence::Open);
  QMenu* openRecent = file->addMenu(ThemeIcons::icon("document-open-recent"), "Open Recent");
  // The separator and Clear Menu are the fixed layout that keepLayoutOnly spares; recent entries
  // are inserted above them.
  openRecent->addSeparator();
  openRecent->addAction("Clear Menu", this, guarded([this] { controller_.clearRecentDocuments(); }));
  connect(openRecent, &QMenu::aboutToShow, this, &AppMenuActions::updateOpenRecent);
  file->addSeparator();
  // The cloud open commands; a cloud with several accounts gets a submenu of them when the menu opens.
  QList<QAction*> clouds;
  for (const QString& cloud : CloudArchives::cloudNames()) {
    QAction* a = file->addAction("Open from " + cloud + (cloud == "Linkora" ? "..." : ""));
    // Spaces are dropped for the object name: a cloud called "My Cloud" gives
    // openDocumentFromMyCloud.
    a->setObjectName("openDocumentFrom" + QString(cloud).remove(' '));
    // Keeps the bare cloud name, which prepareFileMenu needs and the visible title no longer holds
    // by itself.
    a->setProperty("cloudName", cloud);
    // The action's data is read when the item is triggered, so a value set after the menu was
    // built is the one used.
    connect(a, &QAction::triggered, this, guarded([this, a, cloud] {
      controller_.cloud().openDocumentFromCloud(cloud, a->data().toString());
    }));
    clouds << a;
  }
  cloudDrive_ = file->addAction("Open from iCloud Drive...", this, guarded([this] { controller_.openDocumentFromICloudDrive(); }));
  clouds_ = clouds;
  // Snapshot of the items from New to the cloud drive, taken before setApplicationItems appends
  // Hide and Quit. installMenuBar inserts these same action objects into other File menus, so
  // hiding one here hides it in all of them.
  fileHead_ = file->actions();
  connect(file, &QMenu::aboutToShow, this, &AppMenuActions::prepareFileMenu);

  using Sender = QXDocumentController::Sender;
  QMenu* tools = mainMenu_.addMenu("Tools");
  tools->addAction("Create Quova Job...", this, guarded([this] { controller_.presentPanelToCreateBackupJob(Sender::MenuItem); }));
  tools->addAction("Run Quova Job...", this, guarded([this] { controller_.presentPanelToRunBackupJob(Sender::MenuItem); }));
  tools->addAction("Edit Quova Job...", this, guarded([this] { controller_.presentPanelToEditBackupJob(Sender::MenuItem); }));
  QMenu* runRecent = tools->addMenu("Run Recent");
  runRecent->addSeparator();
  runRecent->addAction("Clear Menu", this, guarded([this] { controller_.clearRecentBackup(); }));
  tools->addSeparator();
  tools->addAction("Deletion Schedule...", this, guarded([this] { controller_.presentPanelToEditScheduleForDeletion(); }));
  tools->addAction("Duplicate File Finder...", this, guarded([this] { controller_.presentPanelToDuplicateFileFinder(); }));
  tools->addAction(ThemeIcons::icon("document-send"), "Send Securely...", this,
                   guarded([this] { controller_.presentPanelToRunVaultsend(); }));
  tools->addSeparator();
  tools->addAction("Watermark Settings...", this, guarded([this] { openWatermarkSetting(); }));
  tools->addAction("Filter Settings...", this, guarded([this] { openFilterSetting(); }));
  // Preferences end the Tools menu, as on Linux desktops where a window has no Edit menu: the desktop's
  // own key for them and Ctrl+, (the key of the program's other home) both open them.
  tools->addSeparator();
  QAction* preferences = tools->addAction(ThemeIcons::icon("preferences-system"), "Preferences...", this,
                                          guarded([this] { openPreferences(); }));
  preferences->setObjectName("openPreferences");
  preferences->setShortcuts(preferencesKeys());

  QMenu* help = mainMenu_.addMenu("Help");
  checkForUpdates_ = help->addAction(ThemeIcons::icon("system-software-update"), "Check for Updates...", this,
                                     guarded([this] { orderFrontCheckForUpdatesWindow(); }));
  help->addSeparator();
  help->addAction("Welcome to Quova", this, guarded([] { QXWelcomeController::welcomeController().presentModelessWindow(); }));
  knowledgeBase_ = help->addAction(ThemeIcons::icon("help-contents"), "Quova Knowledge Base", this,
                                   guarded([this] { openKnowledgeBase(); }));
  knowledgeBase_->setShortcut(QKeySequence::HelpContents);
  feedback_ = help->addAction("Send Feedback", this, guarded([this] { sendFeedback(); }));
  connect(help, &QMenu::aboutToShow, this, &AppMenuActions::prepareHelpMenu);
  // Called once now as well as on each opening: Qt disables the shortcut of a hidden action, so
  // the help key is right even before the Help menu has been opened.
  prepareHelpMenu();
  help->addSeparator();
  help->addAction("Uninstall Quova...", this, guarded([this] { uninstall(); }));
  // Needs the Tools menu to exist already. It fills Run Recent and greys it out when there are no
  // recent jobs.
  updateRecentBackup();
}

// Runs each time a File menu is about to open, so account changes and the library folder are
// picked up without rebuilding the menu. Linkora is skipped and keeps its plain item.
void AppMenuActions::prepareFileMenu() {
  for (QAction* a : std::as_const(clouds_))
    if (a->property("cloudName").toString() != "Linkora")
      controller_.cloud().configMenuItemWithMultiAccountSupport(a, a->property("cloudName").toString());
  // The cloud drive lives in the Library folder; without one it is not offered.
  if (cloudDrive_ != nullptr) cloudDrive_->setVisible(!ShellSettings::libraryFolder().isEmpty());
}

void AppMenuActions::prepareHelpMenu() {
  // A build without the product's web host has no update host, knowledge base or feedback page.
  const bool web = !ShellSettings::webHost().isEmpty();
  // This item follows the update host and not the web host, so it can be visible while the two
  // below are hidden, or the reverse.
  if (checkForUpdates_ != nullptr) checkForUpdates_->setVisible(UpdateSettings::hasUpdateHost());
  if (knowledgeBase_ != nullptr) knowledgeBase_->setVisible(web);
  if (feedback_ != nullptr) feedback_->setVisible(web);
}

// The desktop's own bindings stay first, and Qt shows the first shortcut in the menu. Ctrl+, is
// added only if missing; with no desktop binding it is the sole key.
QList<QKeySequence> AppMenuActions::preferencesKeys() {
  QList<QKeySequence> keys = QKeySequence::keyBindings(QKeySequence::Preferences);
  const QKeySequence comma(Qt::CTRL | Qt::Key_Comma);
  if (!keys.contains(comma)) keys << comma;
  return keys;
}

// Meant to be called once: a further call would add more separators and a second About entry. The
// menus from buildMenus must be in place, as the lookups are used without a null test.
void AppMenuActions::setApplicationItems(QAction* about, QAction* hide, QAction* quit) {
  QMenu* file = menuTitled("File");
  file->addSeparator();
  fileTail_ = {hide, quit};
  file->addActions(fileTail_);
  QMenu* help = menuTitled("Help");
  help->addSeparator();
  help->addAction(about);
}

// A window without a File menu gets the shared one itself; a window with its own gets the shared
// actions merged into it. Call it once per window, because a second call would find the File menu
// in place and merge again, adding separators.
void AppMenuActions::installMenuBar(QMainWindow* window) {
  QMenuBar* bar = window->menuBar();
  QMenu* own = nullptr;
  for (QAction* a : bar->actions())
    if (a->menu() != nullptr && a->text().remove('&') == "File") own = a->menu();
  if (own == nullptr) {
    own = menuTitled("File");
  } else {
    // The shared items first, then the window's own, then Hide and Quit.
    const QList<QAction*> mine = own->actions();
    // Null when the window's menu is empty; Qt then appends instead of inserting, so the order
    // still holds.
    QAction* first = mine.isEmpty() ? nullptr : mine.first();
    own->insertActions(first, fileHead_);
    own->insertSeparator(first);
    if (!fileTail_.isEmpty()) {
      own->addSeparator();
      own->addActions(fileTail_);
    }
    connect(own, &QMenu::aboutToShow, this, &AppMenuActions::prepareFileMenu);
  }
  // Taking File out and inserting it before the first remaining entry puts it at the front: Edit,
  // File, View becomes File, Edit, View. For the shared menu, not yet in the bar, the removal does
  // nothing.
  bar->removeAction(own->menuAction());
  const QList<QAction*> rest = bar->actions();
  bar->insertMenu(rest.isEmpty() ? nullptr : rest.first(), own);
  // Tools and Help go to the end of the bar. A window's own menu with either title is kept as it
  // is, and the shared one is then not added.
  for (const char* title : {"Tools", "Help"}) {
    bool present = false;
    for (QAction* a : bar->actions()) present = present || a->text().remove('&') == title;
    if (!present) bar->addMenu(menuTitled(title));
  }
}

void AppMenuActions::openPreferences() {
  if (services_ != nullptr) services_->showPreferences();
}

void AppMenuActions::openWatermarkSetting() {
  if (services_ != nullptr) services_->showWatermarkSetting();
}

void AppMenuActions::openFilterSetting() {
  if (services_ == nullptr) return;
  // Opening has to come first: the preferences window starts on General when shown, and its
  // showFilterSetting only changes the page. In the reverse order the user would end up on
  // General.
  services_->showPreferences();
  services_->showFilterSetting();
}

void AppMenuActions::orderFrontCheckForUpdatesWindow() {
  if (services_ != nullptr) services_->checkForUpdates();
}

// The box has no parent, so the caller owns it and must delete it. The button handed back belongs
// to the box and is valid only as long as the box is; pass null if it is not needed.
QMessageBox* AppMenuActions::makeUninstallAlert(QPushButton** uninstallButton) {
  auto* box = new QMessageBox;
  box->setObjectName("uninstallAlert");
  box->setIcon(QMessageBox::Warning);
  box->setWindowTitle("Quova");
  box->setText(localized("Uninstall Quova?"));
  box->setInformativeText(localized("This will quit Quova and remove it from your computer."));
  QPushButton* remove = box->addButton(localized("Uninstall"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box->addButton(localized("Cancel"), QMessageBox::RejectRole);
  box->setDefaultButton(cancel);  // Return cancels
  box->setEscapeButton(cancel);
  if (uninstallButton != nullptr) *uninstallButton = remove;
  return box;
}

// Asks first, and declining changes nothing. The later steps run only if services_ exists and
// removing the application succeeded; otherwise the Dock entry, context menu and stored settings
// remain and the program keeps running. Quitting comes last, after all the cleanup.
void AppMenuActions::uninstall() {
  QPushButton* remove = nullptr;
  std::unique_ptr<QMessageBox> box(makeUninstallAlert(&remove));
  const int answer = Prompter::shared().runDialog(box.get());
  // A scripted answer accepts without a click; a real one is the button clicked.
  const bool confirmed = box->clickedButton() != nullptr ? box->clickedButton() == remove : answer == QDialog::Accepted;
  if (!confirmed) return;
  if (services_ == nullptr || !services_->uninstallFromApplications()) return;
  services_->uninstallFromDock();
  services_->uninstallContextMenu();
  services_->cleanupInstallation();
  cleanup();
  // Through the quit rules: a busy archive keeps the program, and every window is asked to close.
  quit_();
}

// Removes just the localVersion value; other stored defaults are not touched here.
void AppMenuActions::cleanup() {
  UserDefaults::standard().removeObject("localVersion");
  UserDefaults::standard().synchronize();
}

QUrl AppMenuActions::knowledgeBaseURL() {
  QUrl url;
  url.setScheme("http");
  url.setHost(ShellSettings::webHost());
  url.setPath("/qvgate.cgi");
  QUrlQuery query;
  // Encoding each value keeps characters such as & and = from splitting the query: a location of
  // "a&b" is sent as url=a%26b.
  const auto encode = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
  query.setQueryItems({{"lang", "EN"}, {"prod", "QM"}, {"url", encode(ShellSettings::knowledgeBaseLocation())}});
  // The query string is already fully encoded, so it is parsed strictly and not run through the
  // tolerant mode's corrections.
  url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
  return url;
}

QUrl AppMenuActions::feedbackURL() {
  QUrl url;
  url.setScheme("https");
  url.setHost(ShellSettings::webHost());
  url.setPath("/en/support/");
  return url;
}

void AppMenuActions::openKnowledgeBase() { openUrl_(knowledgeBaseURL()); }
void AppMenuActions::sendFeedback() { openUrl_(feedbackURL()); }

void AppMenuActions::runBackupWithRecentMenuItem(QAction* item) {
  // The path is copied out before leaving full screen, because a refill of the menu may delete the
  // item before the callback runs. The callback holds the controller's address, so the controller
  // must still exist by then.
  const QString path = item->data().toString();
  controller_.leaveFullScreenThen([c = &controller_, path] {
    c->runBackup(path, true, QXDocumentController::kSourceToolsMenu);
  });
}

// Rebuilds the submenu from the stored list. A missing Tools menu or Run Recent item ends it early
// through the null results of the lookups.
void AppMenuActions::updateRecentBackup() {
  QMenu* tools = menuTitled("Tools");
  QAction* runRecentItem = childTitled(tools, "Run Recent");
  QMenu* runRecent = runRecentItem != nullptr ? runRecentItem->menu() : nullptr;
  if (runRecent == nullptr) return;
  keepLayoutOnly(runRecent);
  const QStringList list = QXDocumentController::recentBackups();
  runRecentItem->setEnabled(!list.isEmpty());
  for (const QString& path : list) {
    // The title is escaped so that an & in a path is not taken for a mnemonic; the data keeps the
    // raw path, which is what gets run.
    auto* a = new QAction(MnemonicTitles::escaped(path), runRecent);
    a->setData(path);
    connect(a, &QAction::triggered, this, [this, a] { runBackupWithRecentMenuItem(a); });
    // The first action is looked up again on each pass, so each path lands on top and the list
    // appears reversed: A, B in the list reads B, A in the menu.
    const QList<QAction*> now = runRecent->actions();
    runRecent->insertAction(now.isEmpty() ? nullptr : now.first(), a);
  }
}

void AppMenuActions::updateOpenRecent() {
  QMenu* file = menuTitled("File");
  QAction* item = childTitled(file, "Open Recent");
  QMenu* openRecent = item != nullptr ? item->menu() : nullptr;
  if (openRecent == nullptr) return;
  keepLayoutOnly(openRecent);
  const QStringList list = controller_.recentDocuments();  // newest first
  // After the clearing this is the separator. It stays fixed during the loop, so entries keep the
  // list's order, unlike in updateRecentBackup: A, B reads A, B.
  QAction* before = openRecent->actions().isEmpty() ? nullptr : openRecent->actions().first();
  for (const QString& path : list) {
    // Only the file name is shown, so files of the same name in different folders look alike; the
    // tooltip tells them apart by full path.
    auto* a = new QAction(MnemonicTitles::escaped(QFileInfo(path).fileName()), openRecent);
    a->setData(path);
    a->setToolTip(TextUtilities::plainToolTip(path));
    // Captures the path and not the action, as a refill during opening may schedule the action for
    // deletion. A null document means failure, and the error text filled in by the controller is
    // shown.
    connect(a, &QAction::triggered, this, [this, path] {
      QString error;
      Document* d = controller_.openDocumentWithContentsOfURL(path, true, &error);
      if (d == nullptr) Prompter::shared().runAlert({error, QString(), {}, AlertRequest::Style::Critical});
    });
    openRecent->insertAction(before, a);
  }
}

void AppMenuActions::listenTo(DesktopNotifications& notifications) {
  // Drops the earlier connections to this object, so that listening again, even to the same
  // source, does not handle one click twice. A source must therefore stay alive until it is
  // replaced.
  if (notifications_ != nullptr) disconnect(notifications_, nullptr, this, nullptr);
  notifications_ = &notifications;
  connect(&notifications, &DesktopNotifications::actionInvoked, this,
          [this](const QString& identifier, const QString&) { didActivateNotification(identifier); });
}

// The identifier is a file path, optionally followed by + and a suffix. Cutting at the last +
// keeps earlier ones in the path: "/tmp/a+b.x+7" gives "/tmp/a+b.x". The notification is withdrawn
// by its full identifier even if the file is gone or there are no results to show.
void AppMenuActions::didActivateNotification(const QString& identifier) {
  const qsizetype plus = identifier.lastIndexOf('+');
  const QString path = plus >= 0 ? identifier.left(plus) : identifier;
  if (QFileInfo(path).isFile()) {
    ToolHost& tools = ToolHost::shared();
    // The results window opens only if the task has at least one group of duplicates, so a click
    // never brings up an empty one.
    if (tools.duplicateGroupsOfTask(path) >= 1) tools.showDuplicateFileFinderResults(path);
  }
  (notifications_ != nullptr ? *notifications_ : DesktopNotifications::shared()).withdraw(identifier);
}

}  // namespace quova
