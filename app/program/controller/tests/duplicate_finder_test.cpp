// The duplicate finder in the assembled application: a task run through the document controller keeps
// it busy until the scan's notification, and a click on that notification opens the task's results
// window and withdraws it; the runs take the delegate's network test (no network: that notice, no
// results); the Tools command opens the task manager with its default tasks; the task editor's cloud
// items open the cloud picker; the launch empties the running list.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTest>

#include "core/dff/DffTaskFile.h"
#include "core/dff/QXDFFHelper.h"
#include "core/dff/QXDuplicateFileFinderOperation.h"
#include "core/documents/DocumentStrings.h"
#include "platform/DesktopNotifications.h"
#include "platform/UserDefaults.h"
#include "program/controller/AppMenuActions.h"
#include "program/controller/ApplicationAssembly.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/ShellHost.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/RecordingDesktopNotifications.h"
#include "testsupport/doubles/RecordingScheduler.h"
#include "testsupport/doubles/RecordingShellHost.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/dff/QXDuplicateFileFinderController.h"
#include "ui/dff/QXDuplicateFileFinderEditController.h"
#include "ui/dff/QXDuplicateFileFinderResultController.h"

using namespace quova;

namespace {

// Runs duplicate searches through a whole ApplicationAssembly, with doubles in place of prompts,
// notifications, the scheduler and the shell. A run test writes files and a task file, hands the
// task's path to the document controller and waits for a posted notification, because the scan
// goes on after the call returns. The doubles are installed before the application is built and
// withdrawn after it is destroyed, so it can reach them during its whole life. Other tests look
// for the finder's windows among the top-level widgets, or use the task editor and the real
// ShellHost directly.
class DuplicateFinder : public ::testing::Test {
 protected:
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
    // Passes a failure reported by the scripted prompter on to the test framework, so that it
    // fails the running test.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
    DesktopNotifications::setShared(&notes);
    Scheduler::setShared(&scheduler);
    installEngineHooks();
    app = std::make_unique<ApplicationAssembly>(&hooks);
    // An empty handler keeps a quit request from ending the test process.
    app->delegate().setQuitHandler([] {});
    work = qvtest::TestRoot() + "/cwd";
  }
  void TearDown() override {
    // A scan still running would use the application and the doubles that are taken down below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
    for (QWidget* w : QApplication::topLevelWidgets())
      if (qobject_cast<QXDuplicateFileFinderResultController*>(w) || qobject_cast<QXDuplicateFileFinderController*>(w)) w->close();
    // Deletions asked for with deleteLater() wait for the event loop, which does not run here, so
    // they are carried out by hand while the application still exists. The second pass after
    // app.reset() handles those posted during its destruction.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    app.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DesktopNotifications::setShared(nullptr);
    Scheduler::setShared(nullptr);
    Prompter::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  // Creates the parent folders first. A failed ASSERT leaves only this helper and marks the test
  // as failed; the caller runs on.
  void Write(const QString& relative, const QByteArray& data) {
    QDir().mkpath(QFileInfo(work + "/" + relative).path());
    QFile f(work + "/" + relative);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
  }
  // Writes a task named Docs that searches work/docs with its subfolders and returns the path of
  // the task file. Without an argument the task has no cloud folders and stays local.
  QString Task(const QList<CloudFileRecord>& cloud = {}) {
    DffTaskFields t;
    t.name = "Docs";
    t.frequency = 7;
    t.recurse = true;
    t.targetFolders = {work + "/docs"};
    t.cloudFolders = cloud;
    const QString p = work + "/tasks/1/1.bgt";
    Write("tasks/1/1.bgt", DffTaskFile::write(t));
    return p;
  }
  // Returns the first visible results window or null. Hidden ones are passed over, since a closed
  // window can still be among the top-level widgets until it is deleted.
  QXDuplicateFileFinderResultController* ResultsWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* r = qobject_cast<QXDuplicateFileFinderResultController*>(w); r && r->isVisible()) return r;
    return nullptr;
  }

  ScriptedPrompter prompter;
  RecordingScheduler scheduler;
  RecordingDesktopNotifications notes;
  RecordingShellHost hooks;
  // Declared after the doubles, so it is destroyed before them even without the reset in
  // TearDown(); it holds a pointer to hooks.
  std::unique_ptr<ApplicationAssembly> app;
  QString work;
};

TEST_F(DuplicateFinder, ARunsNotificationOpensItsResults) {
  Write("docs/a", "same bytes");
  Write("docs/b", "same bytes");
  const QString task = Task();
  app->controller().runDuplicateFileFinder(task);
  // Checked before events are processed: the controller must be busy from the call itself and not
  // only once the scan gets going.
  EXPECT_TRUE(app->controller().isBusy());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notes.posted().isEmpty(); }, 20000));
  EXPECT_EQ(notes.posted().last().body, "Clean up 2 duplicate files in your 'Docs' search.");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
  // Copied before the click, which withdraws the notification.
  const QString id = notes.posted().last().identifier;
  notes.invoke(id, "default");
  QXDuplicateFileFinderResultController* w = ResultsWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Docs");
  // The result counts groups and the message counts files: a and b hold the same ten bytes and
  // form one group of two.
  EXPECT_EQ(w->session().result.size(), 1);
  EXPECT_EQ(notes.withdrawn(), QStringList{id});
}

TEST_F(DuplicateFinder, RunsTakeTheDelegatesNetworkTest) {
  Write("docs/a", "same bytes");
  Write("docs/b", "same bytes");
  // Must be set before the run starts, because the run asks it.
  app->delegate().setReachabilityTest([] { return false; });
  // The cloud folder makes this run depend on the network. The two equal local files would be a
  // find by themselves, yet without a network the run reports none.
  const QString task = Task({{"id", "", "Dropbox", "acct", "Dropbox(a@b.c)/photos"}});
  app->controller().runDuplicateFileFinder(task);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !notes.posted().isEmpty(); }, 20000));
  EXPECT_EQ(notes.posted().last().body, "No files found in your 'Docs' search. No network connection.");
  // This operation is built only to learn where the result would be stored and is not run.
  EXPECT_FALSE(QFile::exists(QXDuplicateFileFinderOperation(task).resultPath()));
}

TEST_F(DuplicateFinder, TheToolsCommandOpensTheTaskManager) {
  app->controller().presentPanelToDuplicateFileFinder();
  QXDuplicateFileFinderController* manager = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QXDuplicateFileFinderController*>(w); m && m->isVisible()) manager = m;
  ASSERT_NE(manager, nullptr);
  ASSERT_GE(manager->list().operations.size(), 2);
  EXPECT_EQ(manager->list().operations[0]->name, "Documents");
  EXPECT_EQ(manager->list().operations[1]->name, "Downloads");
  int loads = 0;
  // Only the calls that load a finder job are counted, one for each of the two default tasks.
  for (const QString& c : scheduler.calls()) loads += c.startsWith("load QuovaDFF/") ? 1 : 0;
  EXPECT_EQ(loads, 2);
  // A second command brings the same window to the front.
  app->controller().presentPanelToDuplicateFileFinder();
  // Only visible managers count; a second window would make this 2.
  int shown = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QXDuplicateFileFinderController*>(w) && w->isVisible()) ++shown;
  EXPECT_EQ(shown, 1);
}

// The editor's cloud folders come from the program's cloud picker, on the account the menu chose.
TEST_F(DuplicateFinder, TheEditorsCloudItemsOpenTheCloudPicker) {
  QXDuplicateFileFinderEditController editor(QStringList{});
  QAction* linkora = nullptr;
  for (QAction* a : editor.addFolderMenu()->actions())
    if (a->text() == "Linkora...") linkora = a;
  ASSERT_NE(linkora, nullptr);
  // The picker is ended with result 0, so no folder is chosen and the editor's list must stay
  // empty.
  prompter.expect({"dialog", "PickerWindow", "0", {}});
  linkora->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));
  EXPECT_TRUE(editor.targetFolders.isEmpty());
  // The picker must really have been opened, with no message in the log that it is not available.
  EXPECT_FALSE(prompter.log().join("\n").contains("not available")) << prompter.log().join("\n").toStdString();
}

TEST_F(DuplicateFinder, TheLaunchEmptiesTheRunningList) {
  // The real host is used here, because the fixture's recording double stands in for the code
  // under test.
  ShellHost plain;
  QXDFFHelper::addToRunningList("/x.bgt");
  plain.clearDuplicateFinderRunningList();
  // The key itself must be gone; an empty list left under it would fail.
  EXPECT_FALSE(UserDefaults::standard().contains("DFFRunningList"));
}

}  // namespace
