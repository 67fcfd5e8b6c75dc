// The application-wide menu commands: Run Recent and Open Recent rebuilt from the defaults with their
// kept items, a recent job run after leaving full screen, uninstalling (asked, Return cancels, the
// removal's steps in order, a system copy's removal decided by the administrator helper's answer), the
// web links, and a click on a duplicate finder's notification.
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "core/install/AppFolder.h"
#include "platform/DesktopNotifications.h"
#include "program/controller/AppMenuActions.h"
#include "program/controller/ProgramHosts.h"
#include "program/controller/tests/ShellFixture.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingDesktopNotifications.h"
#include "testsupport/doubles/RecordingMenuHost.h"
#include "testsupport/doubles/RecordingToolHost.h"
#include "ui/preferences/QXPreferencesController.h"

using namespace quova;
using namespace std::chrono_literals;

namespace {

// Runs the application's menu commands on a delegate that has finished its launch and reads their
// effects from recording doubles. SetUp launches first and then hands the menu actions their
// services, quit callback and link opener, so a test sees which calls, quits and addresses a
// command produced. Items are looked up by menu and title and triggered, or the command is called
// directly. Jobs and duplicate results go through the shared ToolHost, which is set before the
// launch and cleared after the base teardown.
class MenuActions : public qvtest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    ToolHost::setShared(&tools);
    makeDelegate();
    delegate->setLaunchedWithOpenDocuments(true);
    delegate->applicationDidFinishLaunching();
    actions().setServices(&services);
    actions().setQuit([this] { ++quitCalls; });
    // The comma operator stores the address and then returns true, so the caller takes the link as
    // opened.
    actions().setUrlOpener([this](const QUrl& u) { return opened << u, true; });
  }
  // The base teardown runs while the shared tool host is still set. The pointer is cleared
  // afterwards because the double is a member and dies with the fixture.
  void TearDown() override {
    ShellFixture::TearDown();
    ToolHost::setShared(nullptr);
  }
  AppMenuActions& actions() { return *delegate->menuActions(); }
  // Returns the submenu of the first item whose text matches exactly. Null means that no item
  // matched or that the item has no submenu, so callers assert on it before use.
  QMenu* submenu(const QString& menu, const QString& item) {
    for (QAction* a : actions().menuTitled(menu)->actions())
      if (a->text() == item) return a->menu();
    return nullptr;
  }
  // Finds the item itself rather than its submenu, for checks on its enabled or visible state;
  // null when no title matches.
  QAction* item(const QString& menu, const QString& title) {
    for (QAction* a : actions().menuTitled(menu)->actions())
      if (a->text() == title) return a;
    return nullptr;
  }
  // Separators become "---" so that one comparison covers the layout as well as the titles.
  static QStringList titles(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << (a->isSeparator() ? QString("---") : a->text());
    return out;
  }

  RecordingToolHost tools;
  RecordingMenuHost services;
  RecordingDesktopNotifications notifications;
  QList<QUrl> opened;
  int quitCalls = 0;
};

}  // namespace

TEST_F(MenuActions, RunRecentListsNewestFirstAndKeepsItsLayout) {
  QMenu* runRecent = submenu("Tools", "Run Recent");
  ASSERT_NE(runRecent, nullptr);
  // With no recent jobs the parent item is disabled, while the separator and Clear Menu stay
  // inside.
  EXPECT_FALSE(item("Tools", "Run Recent")->isEnabled());
  EXPECT_EQ(titles(runRecent), (QStringList{"---", "Clear Menu"}));

  tools.runJobs = false;
  const QString a = makeFile("a.qjf", "{}"), b = makeFile("b.qjf", "{}");
  controller().runBackup(a, true, "ToolsMenu");
  controller().runBackup(b, true, "ToolsMenu");
  EXPECT_EQ(titles(runRecent), (QStringList{"---", "Clear Menu"}));  // rebuilt a second later
  clock.advance(1s);
  EXPECT_TRUE(item("Tools", "Run Recent")->isEnabled());
  EXPECT_EQ(titles(runRecent), (QStringList{b, a, "---", "Clear Menu"}));
  // The menu is never popped up, so it is given its preferred size for the picture.
  runRecent->resize(runRecent->sizeHint());
  qvtest::SaveScreens(runRecent, "menu-run-recent");

  // Choosing one while a window is in full screen leaves it first and runs the job half a second later.
  QMainWindow window;
  window.showFullScreen();
  QApplication::setActiveWindow(&window);
  // The list reads b, a, so index 1 is the older job a.
  runRecent->actions().at(1)->trigger();
  EXPECT_FALSE(window.isFullScreen());
  EXPECT_FALSE(tools.calls.contains("runBackup " + a + " YES ToolsMenu") && tools.calls.count() > 2);
  // Job a already ran above with the same arguments, so the calls are counted first to prove that
  // the one checked below is new.
  const qsizetype before = tools.calls.size();
  clock.advance(500ms);
  ASSERT_EQ(tools.calls.size(), before + 1);
  EXPECT_EQ(tools.calls.last(), "runBackup " + a + " YES ToolsMenu");

  // "Clear Menu" empties the list at once.
  runRecent->actions().last()->trigger();
  EXPECT_EQ(titles(runRecent), (QStringList{"---", "Clear Menu"}));
  EXPECT_FALSE(item("Tools", "Run Recent")->isEnabled());
}

TEST_F(MenuActions, OpenRecentListsRecentDocumentsThenClearMenu) {
  const QString x = makeZip("x.zip"), y = makeZip("y.zip");
  controller().openDocumentWithContentsOfURL(x, true, nullptr);
  controller().openDocumentWithContentsOfURL(y, true, nullptr);
  QMenu* openRecent = submenu("File", "Open Recent");
  ASSERT_NE(openRecent, nullptr);
  actions().updateOpenRecent();
  // Entries show the file name, not the full path as in Run Recent, and y comes first because it
  // was opened last.
  EXPECT_EQ(titles(openRecent), (QStringList{"y.zip", "x.zip", "---", "Clear Menu"}));
  openRecent->actions().last()->trigger();
  // The list is already empty without another updateOpenRecent.
  EXPECT_EQ(titles(openRecent), (QStringList{"---", "Clear Menu"}));
}

// Three passes: the alert is rejected, it is accepted but the removal fails, and it is accepted
// and the removal works.
TEST_F(MenuActions, UninstallAsksThenRemovesInOrderAndQuits) {
  prompter.expect({"dialog", "uninstallAlert", "reject", {}});
  actions().uninstall();
  EXPECT_TRUE(services.calls.isEmpty());

  // When the first removal step fails, the later ones and the quit must not follow, or a program
  // that is still installed would lose its dock entry and settings.
  services.removes = false;
  prompter.expect({"dialog", "uninstallAlert", "accept", {}});
  actions().uninstall();
  EXPECT_EQ(services.calls, QStringList{"uninstallFromApplications"});
  EXPECT_EQ(quitCalls, 0);

  services.calls.clear();
  services.removes = true;
  // Stored beforehand so that its disappearance can be put down to the uninstall.
  UserDefaults::standard().setObject("localVersion", "1.0");
  prompter.expect({"dialog", "uninstallAlert", "accept", {}});
  actions().uninstall();
  EXPECT_EQ(services.calls, (QStringList{"uninstallFromApplications", "uninstallFromDock", "uninstallContextMenu",
                                         "appSetup cleanup"}));
  EXPECT_FALSE(UserDefaults::standard().hasUserValue("localVersion"));
  EXPECT_EQ(quitCalls, 1);
}

TEST_F(MenuActions, UninstallingASystemCopyFollowsTheAdministratorHelpersAnswer) {
  // The program's own removal, with pkexec on PATH a stand-in that answers as each case says; the
  // system copy is a marked folder of the test's.
  QXPreferencesController preferences;
  ProgramMenuHost program([&]() -> QXPreferencesController& { return preferences; }, *delegate->updateController());
  // Swaps the recording double for the program's own host, so the real removal code runs. The host
  // is local to this test, which is why the double is put back at the end.
  actions().setServices(&program);
  const QString home = QDir::homePath();
  const QString system = home + "/system/Quova";
  UserDefaults::standard().setObject("QuovaSystemLocation", system);
  // Both settings name the same folder, which makes the installed copy the system copy and sends
  // the removal through pkexec.
  UserDefaults::standard().setObject("QuovaInstalledLocation", system);
  const QString bin = home + "/fakebin";
  QDir().mkpath(bin);
  const QByteArray path = qgetenv("PATH");
  // The stub's folder goes first so that it is found ahead of a real pkexec; the old entries stay
  // because the stub needs rm.
  qputenv("PATH", (bin + ":" + QString::fromLocal8Bit(path)).toLocal8Bit());
  // pkexec exits with 126 when the user dismisses the password dialog, which counts as a cancel
  // and shows no alert. Exit 1 is a failure whose printed text must reach the user. The last stub
  // deletes the folder only if its second argument is remove, so a wrong command line leaves the
  // folder there and fails the case.
  const struct {
    const char* name;
    const char* pkexec;
    const char* alert;  // nothing: no alert
    bool quits;
  } cases[] = {
      {"cancelled", "exit 126", nullptr, false},
      {"failed", "echo 'error: the folder is busy'; exit 1", "the folder is busy", false},
      {"removed", "[ \"$2\" = remove ] && rm -rf \"$HOME/system/Quova\" && echo ok", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QFile stub(bin + "/pkexec");
    ASSERT_TRUE(stub.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stub.write(QByteArray("#!/bin/sh\n") + c.pkexec + "\n");
    // Closing writes out the buffered script before anything runs it.
    stub.close();
    stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(system + "/share/quova");
    // The folder and its marker are written anew for each case, so each one starts from an
    // installed copy.
    QFile marker(AppFolder::markerPath(system));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("com.quova.Quova-Mac\n2.9\n");
    marker.close();
    UserDefaults::standard().setObject("localVersion", "2.9");
    prompter.expect({"dialog", "uninstallAlert", "accept", {}});
    if (c.alert != nullptr) prompter.expectAlert("Error installing application", "OK");
    // The log keeps growing over the cases, so its size is noted to search only the lines this
    // case adds.
    const int logged = int(prompter.log().size());
    actions().uninstall();
    // Both ways of going wrong are caught: a prompt that was expected but not shown is left over
    // here.
    EXPECT_EQ(prompter.remaining(), 0u);
    const QString shown = prompter.log().mid(logged).join("\n");
    if (c.alert != nullptr) {
      EXPECT_TRUE(shown.contains(c.alert)) << shown.toStdString();
    }
    // The count is not reset between cases, so the one case that quits has to stay last in the
    // table.
    EXPECT_EQ(quitCalls, c.quits ? 1 : 0);
    // The program stays installed and running unless the helper removed it.
    EXPECT_EQ(AppFolder::isMarked(system), !c.quits);
    EXPECT_EQ(UserDefaults::standard().hasUserValue("localVersion"), !c.quits);
  }
  qputenv("PATH", path);
  actions().setServices(&services);
}

TEST_F(MenuActions, ReturnInTheRealUninstallAlertCancels) {
  QPushButton* remove = nullptr;
  // The caller owns the box, while the remove button handed back through the pointer belongs to
  // the box and must not be deleted separately.
  std::unique_ptr<QMessageBox> box(AppMenuActions::makeUninstallAlert(&remove));
  EXPECT_EQ(box->text(), "Uninstall Quova?");
  EXPECT_EQ(box->informativeText(), "This will quit Quova and remove it from your computer.");
  box->show();
  // The key press needs a window that is really on screen, so the test waits for it.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
  qvtest::SaveScreens(box.get(), "menu-uninstall-alert");
  QTest::keyClick(box.get(), Qt::Key_Return);
  // Shows that Return did press a button, before the next checks tell which one.
  ASSERT_NE(box->clickedButton(), nullptr);
  EXPECT_NE(box->clickedButton(), remove);
  EXPECT_EQ(box->clickedButton()->text(), "Cancel");
}

TEST_F(MenuActions, WebLinksUseTheHostSettingWithEncodedQueryValues) {
  UserDefaults::standard().setObject("QuovaWebHost", "www.example.test");
  UserDefaults::standard().setObject("QuovaKnowledgeBaseLocation", "kb/mac help&topic=1");
  actions().openKnowledgeBase();
  actions().sendFeedback();
  ASSERT_EQ(opened.size(), 2);
  // The slash becomes %2F, the space %20, the ampersand %26 and the equals sign %3D. With a bare
  // ampersand, topic=1 would turn into a parameter of its own. FullyEncoded is needed because the
  // default form shows the space decoded.
  EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded),
            "http://www.example.test/qvgate.cgi?lang=EN&prod=QM&url=kb%2Fmac%20help%26topic%3D1");
  EXPECT_EQ(opened[1].toString(), "https://www.example.test/en/support/");

  actions().openPreferences();
  actions().openFilterSetting();
  actions().openWatermarkSetting();
  actions().orderFrontCheckForUpdatesWindow();
  // Four commands leave five calls, since showWindow is recorded twice.
  EXPECT_EQ(services.calls, (QStringList{"prefsController showWindow", "prefsController showWindow",
                                         "prefsController showFilterSetting", "prefsController showWatermarkSetting",
                                         "updateController checkForUpdates"}));
}

TEST_F(MenuActions, ANotificationClickOpensItsTasksResults) {
  actions().listenTo(notifications);
  // The folder name holds "+3" on purpose. The notification's id is the path, a plus and a number,
  // so cutting at the first plus instead of the last would give a wrong path.
  const QString task = makeFile("a+3/t.qdff", "task");
  const QString empty = makeFile("e.qdff", "task");
  tools.duplicateGroups[task] = 2;
  notifications.invoke(task + "+3", "default");
  EXPECT_EQ(tools.calls, (QStringList{"duplicateFinder initWithBgtFile " + task,
                                      "duplicateFinderResults initWithOperation " + task + " beginModalSession"}));
  // A task without duplicates, and a deleted task, open nothing; each notification goes.
  tools.calls.clear();
  notifications.invoke(empty + "+1", "default");
  // The task is loaded, but with no duplicate groups the results window does not follow.
  EXPECT_EQ(tools.calls, QStringList{"duplicateFinder initWithBgtFile " + empty});
  QFile::remove(task);
  tools.calls.clear();
  notifications.invoke(task + "+4", "default");
  // With the file gone, not even the finder is created.
  EXPECT_TRUE(tools.calls.isEmpty());
  // All three notifications are withdrawn, including the two clicks that opened no results.
  EXPECT_EQ(notifications.withdrawn(), (QStringList{task + "+3", empty + "+1", task + "+4"}));
}

TEST_F(MenuActions, CloudDriveIsOfferedOnlyWithALibraryFolder) {
  QMenu* file = actions().menuTitled("File");
  QAction* drive = item("File", "Open from iCloud Drive...");
  ASSERT_NE(drive, nullptr);
  // The item's visibility is settled as the menu is about to show, so the signal is sent by hand
  // instead of opening the menu.
  emit file->aboutToShow();
  EXPECT_FALSE(drive->isVisible());
  UserDefaults::standard().setObject("QuovaLibraryFolder", qvtest::TestRoot() + "/Library");
  // The second signal makes the same action follow the new setting, without a restart or a rebuilt
  // menu.
  emit file->aboutToShow();
  EXPECT_TRUE(drive->isVisible());
  // The other services need only be present; their items do not depend on the library folder.
  for (const char* title : {"Open from Linkora...", "Open from Dropbox", "Open from Google Drive", "Open from OneDrive"})
    EXPECT_NE(item("File", title), nullptr) << title;
}
