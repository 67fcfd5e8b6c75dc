// The application as the program assembles it, in process: real archive documents in real archive
// windows with the application's menus. One menu bar per window with each menu once and Quit, Hide and
// About in it; Ctrl+Q through the quit rules while an archive is busy and after; the last window
// closed quits (a busy one stays until its work ended); an unsaved new archive asks before its window
// closes and before the quit; a bare second start beside the shown untitled archive adds none; a missing file fails
// with the system's reason and leaves no window; uninstalling ends through the quit rules; the parts
// not in this build say so; Deletion Schedule opens the list of the store and a failed deletion run's
// Details the failed list; Show Package Contents reads the bundle's children; an opened archive's
// zip bar draws its bar graph and its toolbar holds the place items; zip and e-mail mails the chosen
// files in a new encrypted archive; an opened entry edited elsewhere goes back into its archive after
// a window becomes active.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QToolButton>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCheckBox>
#include <QLineEdit>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QScreen>
#include <QMainWindow>
#include <QMap>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <atomic>

#include "base/analytics/tests/TallyportRecorder.h"
#include "base/shell/TemporaryFolders.h"
#include "core/backup/BackupJobFile.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/RecentCloudFiles.h"
#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/documents/ArchiveSavePanel.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/PasswordFields.h"
#include "core/documents/QXOpenOperation.h"
#include "core/documents/QXZipAndEmailAccessoryViewController.h"
#include "core/documents/QXZipArchive.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/filespane/QXFileExpandedViewController.h"
#include "core/sidebar/QXSourceListViewController.h"
#include "core/window/ArchiveWindowController.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "core/window/WindowPlacement.h"
#include "platform/MailComposer.h"
#include "platform/Panels.h"
#include "platform/UserDefaults.h"
#include "program/controller/AppMenuActions.h"
#include "program/controller/ApplicationAssembly.h"
#include "program/controller/ArchiveViews.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/NewZipDocuments.h"
#include "program/controller/QXAppDelegate.h"
#include "program/controller/QXDocumentController.h"
#include "program/controller/QXWelcomeController.h"
#include "program/controller/ShellHost.h"
#include "program/controller/cloud/PickerItemNode.h"
#include "program/controller/tests/AssembledApplicationFixture.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/FileDialogClicks.h"
#include "testsupport/LoopbackHttpServer.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingMailComposer.h"
#include "testsupport/doubles/RecordingMenuHost.h"
#include "testsupport/doubles/RecordingScheduler.h"
#include "testsupport/doubles/ScriptedPanels.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/about/QXAboutPanel.h"
#include "ui/common/QXHTMLWindow.h"
#include "ui/deletion/DeletionDaysRow.h"
#include "ui/deletion/QXScheduleForDeletionConfigWindowController.h"
#include "ui/deletion/QXScheduleForDeletionFailedDetailWindowController.h"
#include "ui/deletion/QXScheduleForDeletionWindowController.h"
#include "ui/preferences/GeneralPage.h"
#include "ui/preferences/QXPreferencesController.h"
#include "ui/sharing/QXBurnSheetController.h"
#include "ui/sidebar/QXSourceListOutlineView.h"
#include "ui/updates/QXUpdateNotificationController.h"
#include "ui/vaultsend/QXVaultsendController.h"
#include "ui/window/OcuSegmentedControl.h"
#include "ui/window/QXActionPaneViewController.h"
#include "ui/window/QXBarGraphView.h"
#include "ui/window/QXMatrixToolbarItem.h"
#include "ui/window/QXNewZipWindowController.h"
#include "ui/window/QXZipArchiveWindow.h"
#include "ui/window/ZipBarView.h"

using namespace quova;

namespace {

using qvtest::AssembledApplication;

TEST_F(AssembledApplication, EveryArchiveWindowHasOneMenuBarWithEachMenuOnce) {
  const QString zip = makeZip("menus.zip");
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);  // the untitled archive
  QXZipArchiveWindow* untitled = shownWindows().first();
  app->delegate().openFiles({zip});
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  for (QXZipArchiveWindow* w : {windowOf(zip), untitled}) {
    if (w == untitled && !shownWindows().contains(untitled)) continue;  // gave way to the opened archive
    SCOPED_TRACE(w->windowTitle().toStdString());
    EXPECT_EQ(titles(w->menuBar()), (QStringList{"File", "View", "Tools", "Help"}));
    const QList<QAction*> file = menu(w, "File")->actions();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(file.first()->text(), "New");
    EXPECT_EQ(file.last()->text(), "Quit Quova");
    EXPECT_EQ(file.last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_NE(item(w, "File", "Hide Quova"), nullptr);
    EXPECT_NE(item(w, "File", "Close"), nullptr);           // the window's own
    EXPECT_NE(item(w, "File", "Rename Zip..."), nullptr);   // the window's own
    EXPECT_NE(item(w, "File", "Open Recent"), nullptr);     // the shared
    EXPECT_EQ(menu(w, "Help")->actions().last()->text(), "About Quova");
  }
  QXZipArchiveWindow* w = windowOf(zip);
  w->resize(760, 520);
  w->show();
  // The archive pane draws again once the load's last tree changes have settled (within 100 ms).
  auto* content = w->findChild<QWidget*>("contentViews");
  ASSERT_TRUE(content);
  ASSERT_TRUE(QTest::qWaitFor([&] { return content->updatesEnabled(); }, 5000));
  for (QAction* title : w->menuBar()->actions()) saveWindowWithMenuOpen(w, title);
}

TEST_F(AssembledApplication, HideMinimisesEveryWindowAndAboutAnswers) {
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  item(w, "File", "Hide Quova")->trigger();
  EXPECT_TRUE(w->isMinimized());
  EXPECT_TRUE(app->controller().displayedArchiveWindows().isEmpty());
  // A bare second start brings the minimised window back instead of making another archive.
  app->delegate().applicationShouldHandleReopen();
  EXPECT_FALSE(w->isMinimized());
  EXPECT_EQ(app->controller().documents().size(), 1);
  // Help's About item, titled as it opens, shows the About window with its name and version.
  QAction* about = item(w, "Help", "About Quova");
  ASSERT_NE(about, nullptr);
  about->setText("About");
  menu(w, "Help")->aboutToShow();
  EXPECT_EQ(about->text(), "About Quova");
  about->trigger();
  QXAboutPanel* panel = app->delegate().aboutPanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->findChild<QLabel*>("aboutTitleLabel")->text(), "Quova");
  // Its agreement carries the analytics opt-out.
  prompter.expect({"dialog", "licenseAgreement", "accept", [](QDialog* d) {
                     EXPECT_NE(d->findChild<QCheckBox*>("doNotSendButton"), nullptr);
                   }});
  panel->findChild<QPushButton*>("licenseAgreementButton")->click();
  panel->close();
}

TEST_F(AssembledApplication, CtrlQWhileAnArchiveIsBusyRefusesThenQuitsAndRemovesTheTemporaryFolders) {
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  ASSERT_TRUE(QFileInfo::exists(newArchivesFolder()));
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documents().first());
  ASSERT_NE(archive, nullptr);
  std::atomic<bool> release{false};
  archive->operationQueue().addBlock([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  ASSERT_TRUE(app->controller().isBusy());
  prompter.expectAlert("Warning", "OK");
  pressQuit(w);
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(QFileInfo::exists(newArchivesFolder()));
  release = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
  pressQuit(w);
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(app->controller().documents().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(newArchivesFolder()));
}

TEST_F(AssembledApplication, ClosingTheLastWindowQuitsAndTheClosedArchivesWorkEnds) {
  const QString a = makeZip("a.zip"), b = makeZip("b.zip");
  app->launch({a, b}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownWindows().size() == 2 && !app->controller().isBusy(); }, 20000));
  windowOf(a)->close();
  QTest::qWait(300);
  EXPECT_EQ(quits, 0);  // one window is left
  auto* last = qobject_cast<QXZipArchive*>(app->controller().documentForURL(b));
  // A window whose archive is at work stays with the busy alert; once the work has ended it closes,
  // and the quit follows.
  std::atomic<bool> workEnded{false};
  last->operationQueue().addBlock([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    workEnded = true;
  });
  ASSERT_TRUE(app->controller().isBusy());
  prompter.expectAlert("Warning", "OK");
  EXPECT_FALSE(windowOf(b)->close());
  EXPECT_EQ(quits, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return workEnded && !app->controller().isBusy(); }, 20000));
  windowOf(b)->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 20000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(app->controller().documents().isEmpty());
}

// `quova`, then an archive opened without a window (as a script's open-quietly does), then the same
// archive opened for the user: it shows in a window of its own, in place of the untitled archive, and
// the program never quits while an archive is open; closing that last window then quits.
TEST_F(AssembledApplication, AnArchiveOpenedWithoutAWindowGetsOneWhenOpenedAndKeepsTheProgram) {
  const QString docs = makeZip("docs.zip", {"a.txt", "b/c.txt"});
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QString error;
  Document* quiet = app->controller().openDocumentWithContentsOfURL(docs, false, &error);
  ASSERT_NE(quiet, nullptr) << error.toStdString();
  EXPECT_TRUE(quiet->windows().isEmpty());
  app->delegate().openFiles({docs});
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(docs) != nullptr && shownWindows().size() == 1 && !app->controller().isBusy(); },
                              20000));
  QTest::qWait(300);
  EXPECT_EQ(quits, 0);
  QXZipArchiveWindow* w = windowOf(docs);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(app->controller().documentForURL(docs), quiet);
  auto* archive = qobject_cast<QXZipArchive*>(quiet);
  ASSERT_NE(archive, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return archive->rootFolder() && archive->rootFolder()->entryForPath("b/c.txt"); }, 10000));

  // A windowless archive alone keeps the program; the last window of a shown one quits it.
  Document* other = app->controller().openDocumentWithContentsOfURL(makeZip("other.zip"), false, &error);
  ASSERT_NE(other, nullptr) << error.toStdString();
  w->close();
  QTest::qWait(300);
  EXPECT_EQ(quits, 0);
  other->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 20000));
}

// Each archive window has its sidebar over the real document controller: the open archives among
// its recent ones, an archive open in another window refused there, Documents shown in the files pane.
TEST_F(AssembledApplication, TheSidebarListsTheOpenArchivesAndShowsAPlace) {
  const QString a = makeZip("a.zip"), b = makeZip("b.zip");
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  QDir().mkpath(documents);
  app->launch({a, b}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownWindows().size() == 2 && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(b);
  ASSERT_TRUE(w && w->sourceViewController() && w->sourceOutlineView());
  QXSourceListViewController* sidebar = w->sourceViewController();
  sidebar->clearRecentFiles();
  QStringList recent;
  for (int i = 0; i < sidebar->childrenForItem("Recent Zip Files").size(); ++i) recent << sidebar->displayText("Recent Zip Files", i);
  EXPECT_TRUE(recent.contains("a.zip") && recent.contains("b.zip")) << recent.join(", ").toStdString();
  EXPECT_EQ(sidebar->childrenForItem("Places").size(), 4);
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  prompter.expectAlert("", "OK");
  w->sourceOutlineView()->clickRow({"Recent Zip Files", int(recent.indexOf("a.zip"))});
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.log().join("\n").contains("it is already opened in another window"));
  w->sourceOutlineView()->clickRow({"Places", 1});
  ASSERT_TRUE(w->fileExpandedViewController()->rootFolder());
  EXPECT_EQ(w->fileExpandedViewController()->rootFolder()->path(), documents);
  EXPECT_EQ(w->windowController()->windowMode(), 1);
}

// The add summary's texts read in order (as a screen reader and the headless run's log meet them) give
// each title before its value: a file that grows in the archive read "Compressed size: -2.00 B", the
// saving under the compressed size's title.
TEST_F(AssembledApplication, TheAddSummaryReadsEachTitleBeforeItsValue) {
  const QString zip = makeZip("grown.zip");
  const QString mine = qvtest::TestRoot() + "/mine";
  QDir().mkpath(mine);
  {
    QFile f(mine + "/tiny.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("hi\n");
  }
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documentForURL(zip));
  QString summary;
  prompter.expect(PromptStep{"dialog", "QXAddCompleteController", "accept", [&](QDialog* d) {
                               QStringList texts;
                               for (QLabel* l : d->findChildren<QLabel*>())
                                 if (!l->text().isEmpty()) texts << l->text();
                               summary = texts.join(" ");
                             }});
  windowOf(zip)->archiveViewController()->addFilesToArchive({mine + "/tiny.txt"}, mine, {}, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return archive->rootFolder()->entryForPath("tiny.txt") != nullptr; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));
  EXPECT_TRUE(summary.contains(QRegularExpression(
      "Files: 2 Original size: [0-9.]+ B Compressed size: [0-9.]+ B Space saved: -[0-9.]+ B \\(0%\\)")))
      << summary.toStdString();
}

// A window's sidebar lists an archive opened after the window, where its recent list stayed as it was
// when the window opened.
TEST_F(AssembledApplication, TheSidebarsRecentListFollowsLaterOpens) {
  const QString a = makeZip("a.zip"), b = makeZip("b.zip");
  app->launch({a}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(a) != nullptr && !app->controller().isBusy(); }, 20000));
  QXSourceListViewController* sidebar = windowOf(a)->sourceViewController();
  ASSERT_NE(sidebar, nullptr);
  const auto recent = [&] {
    QStringList out;
    for (int i = 0; i < sidebar->childrenForItem("Recent Zip Files").size(); ++i)
      out << sidebar->displayText("Recent Zip Files", i);
    return out;
  };
  EXPECT_FALSE(recent().contains("b.zip"));
  app->delegate().openFiles({b});
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(b) != nullptr && !app->controller().isBusy(); }, 20000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return recent().contains("b.zip"); }, 5000)) << recent().join(", ").toStdString();
  EXPECT_TRUE(recent().contains("a.zip"));
}

TEST_F(AssembledApplication, ABareSecondStartWithTheUntitledWindowShownAddsNoArchive) {
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  app->delegate().applicationShouldHandleReopen();
  QCoreApplication::processEvents();
  EXPECT_EQ(app->controller().documents().size(), 1);
  EXPECT_EQ(shownWindows().size(), 1);
}

TEST_F(AssembledApplication, AMissingFileFailsWithTheSystemsReasonAndLeavesNoWindow) {
  const QString missing = qvtest::TestRoot() + "/missing.zip";
  prompter.expectAlert("No such file or directory", "OK");
  app->launch({missing}, {}, false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 5000));
  EXPECT_TRUE(app->controller().documents().isEmpty());
  EXPECT_TRUE(shownWindows().isEmpty());
  EXPECT_TRUE(prompter.log().join("\n").contains("\u201Cmissing.zip\u201D")) << prompter.log().join("\n").toStdString();
}

TEST_F(AssembledApplication, UninstallEndsThroughTheQuitRules) {
  RecordingMenuHost services;
  app->delegate().menuActions()->setServices(&services);
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documents().first());
  std::atomic<bool> release{false};
  archive->operationQueue().addBlock([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  // Busy: removed, but the program stays until the work ends.
  prompter.expect({"dialog", "uninstallAlert", "accept", {}});
  prompter.expectAlert("Warning", "OK");
  item(w, "Help", "Uninstall Quova...")->trigger();
  EXPECT_EQ(quits, 0);
  EXPECT_TRUE(services.calls.contains("uninstallFromApplications"));
  release = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
  prompter.expect({"dialog", "uninstallAlert", "accept", {}});
  item(w, "Help", "Uninstall Quova...")->trigger();
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(QFileInfo::exists(newArchivesFolder()));
  app->delegate().menuActions()->setServices(nullptr);
}

// A backup job opened out of an archive runs only once the user has seen what it reads and writes and
// agreed: cancelled, nothing is written; agreed, the job runs and its archive is made.
TEST_F(AssembledApplication, AJobFileOpenedFromAnArchiveAsksBeforeItRuns) {
  const QString src = qvtest::TestRoot() + "/mine";
  QDir().mkpath(src);
  {
    QFile f(src + "/notes.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the user's notes");
  }
  BackupJobSettings job;
  job.files = job.originFiles = {src};
  job.zipPath = qvtest::TestRoot() + "/out";
  job.zipName = "Nightly";
  job.showProgress = false;
  const QString zip = makeZip("jobs.zip", {"nightly.qjf"});
  {
    QFile f(qvtest::TestRoot() + "/src-jobs.zip/nightly.qjf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(BackupJobFile::generate(job));
  }
  QFile::remove(zip);
  ASSERT_EQ(std::system(("cd '" + qvtest::TestRoot() + "/src-jobs.zip' && zip -qr '" + zip + "' .").toUtf8().constData()), 0);
  app->launch({}, {}, false);
  app->delegate().openFiles({zip});
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveViewController* vc = windowOf(zip)->archiveViewController();
  QXZipEntry* found = vc->zipArchive()->rootFolder()->entryForPath("nightly.qjf");
  ASSERT_NE(found, nullptr);
  const EntryPtr member = found->shared_from_this();
  ASSERT_TRUE(member);
  for (const QString answer : {"Cancel", "Run Job"}) {
    prompter.expectAlert("Run the backup job \"nightly.qjf\"?", answer);
    vc->openFiles({member}, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0 && !vc->zipArchive()->isBusy(); }, 20000));
    if (answer == QString("Cancel")) {
      QTest::qWait(200);
      EXPECT_FALSE(QFileInfo::exists(job.zipPath + "/Nightly.zip"));
    }
  }
  const QString asked = prompter.log().join('\n');
  EXPECT_TRUE(asked.contains("It reads:\n\n  " + src + "\n\nand writes anew, replacing an archive of that name, the archive "
                             "\"Nightly.zip\" in the folder \"" + job.zipPath + "\".")) << asked.toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(job.zipPath + "/Nightly.zip") && !app->controller().isBusy(); }, 30000));
  QProcess unzip;
  unzip.start("unzip", {"-Z1", job.zipPath + "/Nightly.zip"});
  unzip.waitForFinished(10000);
  EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            (QStringList{"mine/", "mine/notes.txt"}));
}

TEST_F(AssembledApplication, AnOpenedEntryEditedElsewhereGoesBackIntoTheArchiveWhenAWindowBecomesActive) {
  const QString zip = makeZip("edit.zip", {"a.txt", "b.txt"});
  QStringList opened;
  QXOpenOperation::setHooks({[&](const QUrl& url) { return opened << url.toLocalFile(), true; }, {}, {}});
  app->launch({}, {}, false);
  app->delegate().openFiles({zip});
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  QXZipArchiveViewController* vc = w->archiveViewController();
  vc->currentViewObjectController()->setSelectedObjects({vc->zipArchive()->rootFolder()->entryForPath("a.txt")});
  w->validateMenus();
  QAction* open = w->findChild<QAction*>("openSelection");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->text(), "Open \"a.txt\"");
  open->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1 && !vc->zipArchive()->isBusy(); }, 20000));
  QCoreApplication::processEvents();
  QXOpenOperation::setHooks({});
  // Edited in another program, later than it was opened.
  {
    QFile f(opened.first());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(" and more");
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QFileInfo(opened.first()).lastModified().addSecs(5), QFileDevice::FileModificationTime);
  }
  prompter.expectAlert("Do you want to update \"a.txt\" in the Zip file?", "Update");
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));
  QProcess unzip;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    if (vc->zipArchive()->isBusy()) return false;
    unzip.start("unzip", {"-p", zip, "a.txt"});
    unzip.waitForFinished();
    return unzip.readAllStandardOutput() == "data of a.txt and more";
  }, 20000));
}

// A quit with opened entries leaves no folder of theirs in the temporary directory.
TEST_F(AssembledApplication, AQuitWithOpenedEntriesLeavesNoneOfTheirFolders) {
  const QString zip = makeZip("opened.zip", {"a.txt", "b.txt"});
  QStringList opened;
  QXOpenOperation::setHooks({[&](const QUrl& url) { return opened << url.toLocalFile(), true; }, {}, {}});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  QXZipArchiveViewController* vc = w->archiveViewController();
  for (const char* entry : {"a.txt", "b.txt"}) {
    vc->currentViewObjectController()->setSelectedObjects({vc->zipArchive()->rootFolder()->entryForPath(entry)});
    w->validateMenus();
    w->findChild<QAction*>("openSelection")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == (entry[0] == 'a' ? 1 : 2) && !vc->zipArchive()->isBusy(); }, 20000));
  }
  QXOpenOperation::setHooks({});
  // The window takes the copies as its own once the open's end has reached the main thread.
  QTest::qWait(300);
  for (const QString& copy : opened) EXPECT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
  const QDir temp(TemporaryFolders::directory());
  ASSERT_FALSE(temp.entryList({"qvQL.*"}, QDir::Dirs).isEmpty());
  pressQuit(w);
  ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 20000));
  EXPECT_TRUE(temp.entryList({"qvQL.*"}, QDir::Dirs).isEmpty()) << temp.entryList({"qvQL.*"}, QDir::Dirs).join(", ").toStdString();
}

TEST_F(AssembledApplication, SendSecurelyOpensOneWizardWindow) {
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  auto wizards = [] {
    QList<QXVaultsendController*> out;
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* v = qobject_cast<QXVaultsendController*>(t); v && v->isVisible()) out << v;
    return out;
  };
  menu(w, "Tools")->aboutToShow();
  QAction* a = item(w, "Tools", "Send Securely...");
  ASSERT_NE(a, nullptr);
  a->trigger();
  ASSERT_EQ(wizards().size(), 1);
  QXVaultsendController* wizard = wizards().first();
  EXPECT_TRUE(wizard->items().isEmpty());
  // The script's files go to a new wizard only; an open one keeps its own.
  const QString listed = qvtest::TestRoot() + "/report.pdf";
  QFile(listed).open(QIODevice::WriteOnly);
  QXDocumentController::shared()->startVaultsendFromScriptWithFiles({listed});
  a->trigger();
  ASSERT_EQ(wizards().size(), 1);
  EXPECT_EQ(wizards().first(), wizard);
  EXPECT_TRUE(wizard->items().isEmpty());
  EXPECT_TRUE(wizard->close());
  QTest::qWait(20);
  EXPECT_TRUE(wizards().isEmpty());
  EXPECT_FALSE(QXDocumentController::shared()->hasVaultsendController());
  QXDocumentController::shared()->startVaultsendFromScriptWithFiles({listed});
  ASSERT_EQ(wizards().size(), 1);
  EXPECT_EQ(wizards().first()->items(), QStringList{listed});
  prompter.expectAlert("Your progress will not be saved. Close Vaultsend?", "OK");
  EXPECT_TRUE(wizards().first()->close());
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(quits, 0);
}

TEST_F(AssembledApplication, OpenFromACloudShowsTheCloudPicker) {
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  menu(w, "File")->aboutToShow();
  QAction* a = item(w, "File", "Open from Dropbox");
  ASSERT_NE(a, nullptr);
  QString title;
  prompter.expect({"dialog", "PickerWindow", "0", [&](QDialog* d) { title = d->windowTitle(); }});
  a->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  EXPECT_EQ(title, "Open");
  EXPECT_EQ(quits, 0);
}

TEST_F(AssembledApplication, TheWindowsCloudUnzipAndSaveGoThroughThePickerIntoTheAccount) {
  // A signed-in Dropbox account over a local folder, registered as a sign-in leaves it.
  const QString folder = qvtest::TestRoot() + "/accounts/acc1";
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = folder.toStdString();
  o.accountIdentifier = "acc1";
  o.kindName = "Dropbox";
  auto account = Stratoline::LocalFolderService::create(o);
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.multicloudServiceDictionary().insert("acc1", account);
  registry.addCloudAccountIdentifier("acc1", "Dropbox", "acc1@localhost");
  const QString zip = makeZip("cloudy.zip", {"a.txt", "docs/b.txt"});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);

  // The toolbar's Unzip to › Dropbox: the picker in unzip mode, confirmed on the account's top folder.
  QString title;
  prompter.expect({"dialog", "PickerWindow", "4", [&](QDialog* d) { title = d->windowTitle(); }});
  auto* unzipTo = w->findChild<QXMatrixToolbarItem*>("unzipToItem");
  ASSERT_NE(unzipTo, nullptr);
  // Opened as a user opens it: its items are validated as it shows.
  emit unzipTo->menu()->aboutToShow();
  QAction* toDropbox = nullptr;
  for (QAction* a : unzipTo->menu()->actions())
    if (a->data().toString() == "extractFilesToDropbox:") toDropbox = a;
  ASSERT_NE(toDropbox, nullptr);
  toDropbox->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(folder + "/docs/b.txt"); }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy() && !windowOf(zip)->archiveViewController()->zipArchive()->isBusy(); }, 20000));
  EXPECT_EQ(prompter.remaining(), 0u);
  QFile a(folder + "/a.txt");
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), "data of a.txt");

  // The action pane's Save › Save to Dropbox as Zipx: converted, uploaded, and reopened as the cloud
  // archive in a window of its own while this one closes.
  prompter.expect({"dialog", "PickerWindow", "3", [](QDialog* d) {
                     d->findChild<QLineEdit*>("saveAsThisName")->setText("copy");
                     auto* format = d->findChild<QComboBox*>("saveAsPopupButton");
                     format->setCurrentIndex(1);
                     emit format->activated(1);
                   }});
  QAction* save = w->findChild<QAction*>("saveToDropbox");
  ASSERT_NE(save, nullptr);
  save->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(folder + "/copy.zipx"); }, 30000));
  QXZipArchiveWindow* reopened = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    reopened = nullptr;
    for (QXZipArchiveWindow* s : shownWindows())
      if (s->archiveViewController()->zipArchive()->filePath().endsWith("/Dropbox/copy.zipx")) reopened = s;
    return reopened != nullptr && windowOf(zip) == nullptr;
  }, 30000));
  EXPECT_TRUE(reopened->archiveViewController()->zipArchive()->isCloudFile.load());
  EXPECT_TRUE(reopened->archiveViewController()->zipArchive()->filePath().contains("/PickerDownloadAndUploadSubFolder/Dropbox/"));
  QProcess test;
  test.start("7z", {"t", folder + "/copy.zipx"});
  ASSERT_TRUE(test.waitForFinished(20000));
  EXPECT_EQ(test.exitCode(), 0) << test.readAll().toStdString();
  EXPECT_EQ(quits, 0);
}

// Without a network the window's cloud add, unzip and save commands each say "No network connection."
// and show no picker; a split archive's cloud save stops at the split notice before any picker, while
// its add from the cloud goes on to the picker.
TEST_F(AssembledApplication, TheWindowsCloudCommandsStopWithoutANetworkAndASplitArchivesSaveAtItsNotice) {
  const QString src = qvtest::TestRoot() + "/src-split";
  QDir().mkpath(src);
  const QString split = qvtest::TestRoot() + "/parts.zip";
  ASSERT_EQ(std::system(("cd '" + src + "' && head -c 300000 /dev/urandom > noise.bin && zip -qr -s 64k '" + split + "' .")
                            .toUtf8()
                            .constData()),
            0);
  const QString zip = makeZip("offline.zip", {"a.txt"});
  app->launch({zip, split}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) && windowOf(split) && !app->controller().isBusy(); }, 20000));
  // A toolbar menu's item, its menu opened as a user opens it (its items are validated as it shows).
  const auto command = [](QXZipArchiveWindow* w, const char* item, const QString& action) {
    QMenu* menu = w->findChild<QXMatrixToolbarItem*>(item)->menu();
    emit menu->aboutToShow();
    for (QAction* a : menu->actions())
      if (a->data().toString() == action) return a;
    return static_cast<QAction*>(nullptr);
  };
  QXZipArchiveWindow* w = windowOf(zip);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !w->archiveViewController()->zipArchive()->isBusy(); }, 20000));
  app->delegate().setReachabilityTest([] { return false; });
  const QList<QAction*> offline{command(w, "addFromItem", "addFilesFromDropbox:"), command(w, "unzipToItem", "extractFilesToDropbox:"),
                                w->findChild<QAction*>("saveToDropbox")};
  for (QAction* a : offline) {
    ASSERT_NE(a, nullptr);
    prompter.expectAlert("Quova", "OK");
    a->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000)) << a->text().toStdString();
  }
  QTest::qWait(50);
  EXPECT_EQ(prompter.log().filter("No network connection.").size(), 3) << prompter.log().join("\n").toStdString();
  EXPECT_TRUE(prompter.log().filter("PickerWindow").isEmpty()) << prompter.log().join("\n").toStdString();

  app->delegate().setReachabilityTest([] { return true; });
  QXZipArchiveWindow* parts = windowOf(split);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !parts->archiveViewController()->zipArchive()->isBusy(); }, 20000));
  QAction* save = parts->findChild<QAction*>("saveToDropbox");
  ASSERT_NE(save, nullptr);
  prompter.expectAlert("", "OK");
  save->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  EXPECT_EQ(prompter.log().filter("not available for a Split/Spanned Archive").size(), 1) << prompter.log().join("\n").toStdString();
  EXPECT_TRUE(prompter.log().filter("PickerWindow").isEmpty());
  prompter.expect({"dialog", "PickerWindow", "0", {}});
  command(parts, "addFromItem", "addFilesFromDropbox:")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  EXPECT_EQ(quits, 0);
}

TEST_F(AssembledApplication, TheFilesPaneOpensACloudArchiveInTheWindowAndAddsACloudFile) {
  const QString a = makeZip("a.zip");
  // A signed-in "Dropbox" account kept in a local folder, holding an archive and a file.
  const QString account = qvtest::TestRoot() + "/account";
  QDir().mkpath(account);
  ASSERT_TRUE(QFile::copy(makeZip("cloud.zip", {"inside/one.txt", "two.txt"}), account + "/r.zip"));
  {
    QFile f(account + "/notes.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("notes from the cloud");
  }
  auto service = Stratoline::LocalFolderService::create({account.toStdString(), "acct1", "Dropbox", true});
  QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("acct1", service);
  app->launch({a}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownWindows().size() == 1 && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = shownWindows().first();
  QXFileExpandedViewController* pane = w->fileExpandedViewController();
  pane->loadFileWithPickItem(PickerItemNode::make(PickerItemRef::initWithCloudService(service)));
  auto child = [&](const QString& name) -> NodePtr {
    for (const auto& n : pane->arrayModel()->topNodes())
      if (n->name() == name) return n;
    return {};
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return child("r.zip") && child("notes.txt"); }, 10000));
  const QString entryId = child("r.zip")->cloudEntryId();

  // Open: the archive takes this window's place, from its cache folder, as a cloud archive.
  pane->selectNodes({child("r.zip")});
  pane->openSelectionInExpanded();
  QXZipArchive* doc = w->archiveViewController()->zipArchive();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return doc->filePath().endsWith("/Dropbox/r.zip") && !doc->isBusy() && doc->rootFolder()->entryForPath("two.txt");
  }, 20000));
  EXPECT_TRUE(doc->filePath().contains("/PickerDownloadAndUploadSubFolder/Dropbox/acct1@localhost/"));
  EXPECT_TRUE(doc->isCloudFile);
  EXPECT_EQ(app->controller().cloud().cloudFile(doc).entryId, entryId);
  EXPECT_EQ(shownWindows().size(), 1);
  ASSERT_EQ(RecentCloudFiles::records().size(), 1);
  EXPECT_EQ(RecentCloudFiles::keyOf(RecentCloudFiles::records()[0]), entryId);

  // Add: the cloud file is downloaded and added to the window's archive.
  ASSERT_TRUE(QTest::qWaitFor([&] { return child("notes.txt") != nullptr; }, 10000));
  pane->selectNodes({child("notes.txt")});
  prompter.expect({"dialog", "QXAddCompleteController", "accept", {}});
  pane->fileSelectionBarViewController()->addWaySelect(0);
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return doc->rootFolder()->entryForPath("notes.txt") && !doc->isBusy() && prompter.remaining() == 0;
  }, 20000));
  QProcess unzip;
  unzip.start("unzip", {"-p", doc->filePath(), "notes.txt"});
  ASSERT_TRUE(unzip.waitForFinished());
  EXPECT_EQ(unzip.readAllStandardOutput(), "notes from the cloud");
  // The changed cloud archive is offered for uploading as its window closes (opened a minute before,
  // so that the add's change counts within the second as well).
  w->archiveViewController()->setModificationDateWhenOpen(QFileInfo(doc->filePath()).lastModified().addSecs(-60));
  prompter.expectAlert("Save the changes to the cloud?", "Do Not Save");
  doc->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  QXSingletonCloudServiceDictionary::getInstance().reset();
}

TEST_F(AssembledApplication, TheFilesPanesCloudFolderListsAgainAfterAnUnzipOrAPasteIntoIt) {
  const QString a = makeZip("a.zip", {"one.txt", "two.txt"});
  const QString account = qvtest::TestRoot() + "/account";
  QDir().mkpath(account + "/inbox");
  auto service = Stratoline::LocalFolderService::create({account.toStdString(), "acct1", "Dropbox", true});
  QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("acct1", service);
  app->launch({a}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownWindows().size() == 1 && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = shownWindows().first();
  QXZipArchive* doc = w->archiveViewController()->zipArchive();
  QXFileExpandedViewController* pane = w->fileExpandedViewController();
  const NodePtr root = PickerItemNode::make(PickerItemRef::initWithCloudService(service));
  pane->loadFileWithPickItem(root);
  auto shown = [&] {
    QStringList names;
    for (const auto& n : pane->arrayModel()->topNodes()) names << n->name();
    names.sort();
    return names;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == QStringList{"inbox"}; }, 10000));

  // The archive pane's selection dropped on the shown folder: the folder lists again a second later.
  w->archiveViewController()->zipArchiveArrayController()->setSelectedObjects({doc->rootFolder()->entryForPath("one.txt")});
  pane->host().extractFilesToCloudFolder(root);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == (QStringList{"inbox", "one.txt"}); }, 20000));
  EXPECT_TRUE(QFileInfo::exists(account + "/one.txt"));

  // A pasted file, likewise.
  const QString local = qvtest::TestRoot() + "/pasted.txt";
  {
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("pasted");
  }
  pane->host().pasteItemsToCloudFolder({local}, root);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == (QStringList{"inbox", "one.txt", "pasted.txt"}); }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !doc->isBusy(); }, 10000));
  QXSingletonCloudServiceDictionary::getInstance().reset();
}

TEST_F(AssembledApplication, CreateQuovaJobOpensTheJobWizard) {
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  menu(w, "Tools")->aboutToShow();
  QAction* a = item(w, "Tools", "Create Quova Job...");
  ASSERT_NE(a, nullptr);
  QString zipName;
  prompter.expect({"dialog", "QXBackupWindowController", "reject", [&](QDialog* d) {
                     if (auto* f = d->findChild<QLineEdit*>("zipNameTextField")) zipName = f->text();
                   }});
  a->trigger();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(zipName, "Quova Backup");
  EXPECT_EQ(quits, 0);
}

TEST_F(AssembledApplication, DeletionScheduleOpensTheListOfTheStore) {
  RecordingScheduler scheduler;
  Scheduler::setShared(&scheduler);
  const QString path = qvtest::TestRoot() + "/old-report.txt";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QDateTime day(QDate::currentDate().addDays(3), QTime(23, 59), Qt::LocalTime);
  QXScheduleForDeletionHelper::addDeletionScheduledForNode(DeletionNode::local(path), day);
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  QStringList rows;
  prompter.expect({"dialog", "QXScheduleForDeletionWindowController", "reject", [&](QDialog* d) {
                     auto* list = qobject_cast<QXScheduleForDeletionWindowController*>(d);
                     ASSERT_NE(list, nullptr);
                     for (const auto& item : list->scheduledItems()) rows << item.fullPath;
                     qvtest::SaveScreens(list, "assembled-deletion-schedule");
                   }});
  item(w, "Tools", "Deletion Schedule...")->trigger();
  EXPECT_EQ(rows, QStringList{path});
  Scheduler::setShared(nullptr);
}

TEST_F(AssembledApplication, AFailedDeletionRunShowsItsFailuresOnDetails) {
  RecordingScheduler scheduler;
  Scheduler::setShared(&scheduler);
  // Scheduled as a file, replaced by a folder before the run: the run refuses it.
  const QString path = qvtest::TestRoot() + "/replaced";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(23, 59), Qt::LocalTime);
  QXScheduleForDeletionHelper::addDeletionScheduledForNode(DeletionNode::local(path), yesterday);
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(QDir().mkdir(path));
  app->launch({}, {}, false);
  QMap<QString, QString> shown;
  prompter.expectAlert("Failed to delete files/folders in the Deletion Schedule list.", "Details");
  prompter.expect({"dialog", "QXScheduleForDeletionFailedDetailWindowController", "reject", [&](QDialog* d) {
                     auto* failed = qobject_cast<QXScheduleForDeletionFailedDetailWindowController*>(d);
                     ASSERT_NE(failed, nullptr);
                     shown = failed->scheduledItems();
                     qvtest::SaveScreens(failed, "assembled-deletion-failed");
                   }});
  app->controller().runScheduleForDeletion();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
  EXPECT_EQ(shown.keys(), QStringList{path});
  EXPECT_EQ(shown.value(path), "This item was replaced after it was scheduled.");
  EXPECT_TRUE(QFileInfo(path).isDir());  // nothing was deleted
  EXPECT_TRUE(QXScheduleForDeletionHelper::hasDeletionScheduledForPath(path));
  Scheduler::setShared(nullptr);
}

TEST_F(AssembledApplication, ThePreferencesCommandsOpenTheWindowOnTheirPages) {
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  QXPreferencesController& prefs = app->preferences();
  EXPECT_FALSE(prefs.isVisible());
  const struct {
    const char* menu;
    const char* item;
    QXPreferencesController::Page page;
  } cases[] = {
      {"Tools", "Preferences...", QXPreferencesController::General},
      {"Tools", "Watermark Settings...", QXPreferencesController::Watermark},
      {"Tools", "Filter Settings...", QXPreferencesController::Filter},
  };
  const QRect screen = prefs.screen()->availableGeometry();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    prefs.close();
    item(w, c.menu, c.item)->trigger();
    EXPECT_TRUE(prefs.isVisible());
    EXPECT_EQ(prefs.currentPage(), c.page);
    // The whole window is on the screen, wherever it was left.
    EXPECT_TRUE(screen.contains(prefs.frameGeometry())) << qPrintable(QString("%1,%2 %3x%4").arg(prefs.frameGeometry().x())
        .arg(prefs.frameGeometry().y()).arg(prefs.frameGeometry().width()).arg(prefs.frameGeometry().height()));
    prefs.move(screen.left(), screen.bottom() - prefs.frameGeometry().height() + 1);
  }
  // A page that grows downwards keeps the window's bottom on the screen.
  for (auto page : {QXPreferencesController::General, QXPreferencesController::FileTypes, QXPreferencesController::Watermark,
                    QXPreferencesController::CloudServices, QXPreferencesController::Filter}) {
    prefs.toolbarItemPressed(page);
    EXPECT_TRUE(screen.contains(prefs.frameGeometry())) << int(page);
  }
  prefs.close();
}

// The action pane's filter button ("...") opens the preferences on their Filter page.
TEST_F(AssembledApplication, TheActionPanesFilterButtonOpensTheFilterPreferences) {
  const QString zip = makeZip("filters.zip");
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXActionPaneViewController* pane = windowOf(zip)->actionPaneViewController();
  ASSERT_NE(pane, nullptr);
  auto* button = pane->findChild<QToolButton*>("filterPreferenceButton");
  ASSERT_NE(button, nullptr);
  QXPreferencesController& prefs = app->preferences();
  prefs.close();
  button->click();
  EXPECT_TRUE(prefs.isVisible());
  EXPECT_EQ(prefs.currentPage(), QXPreferencesController::Filter);
  prefs.close();
}

TEST_F(AssembledApplication, CheckForUpdatesAsksTheUpdateHostFromTheMenuAndThePreferences) {
  qvtest::LoopbackHttpServer server;
  server.setAnswer("/cgi-bin/c4u.cgi", {"<!-- c4u -->\n<c4u></c4u>"});
  UserDefaults::standard().setObject("updateHostURL", server.origin());
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  QXUpdateNotificationController* updates = app->delegate().updateController();
  ASSERT_NE(updates, nullptr);
  item(w, "Help", "Check for Updates...")->trigger();
  QDialog* progress = updates->progressWindow();
  EXPECT_TRUE(progress->isVisible());
  const auto label = [&] { return progress->findChild<QLabel*>("alertText")->text(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return label() == "You are running the latest version of Quova"; }, 15000));
  ASSERT_EQ(server.requestLines().size(), 1);
  // The delegate's product identifier names the product.
  EXPECT_TRUE(server.requestLines().first().contains("&vid=" + app->delegate().productID() + "&"))
      << server.requestLines().first().toStdString();
  progress->findChild<QPushButton*>("alertButton")->click();
  EXPECT_FALSE(progress->isVisible());
  // "Check for Update Now" of the preferences starts the same visible check.
  emit app->preferences().checkForUpdateNowRequested();
  EXPECT_TRUE(progress->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestLines().size() == 2 && !updates->isCheckRunning(); }, 15000));
  progress->findChild<QPushButton*>("alertButton")->click();
}

// A default build (no web host of ours): Help shows no Check for Updates, Knowledge Base or Send
// Feedback and the preferences no update settings; with an update host that does not answer, the
// check says it could not check and why, where it said Quova was up to date.
TEST_F(AssembledApplication, ADefaultBuildOffersNoUpdateCheckAndAFailedCheckSaysWhy) {
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* w = shownWindows().first();
  emit menu(w, "Help")->aboutToShow();
  for (const char* title : {"Check for Updates...", "Quova Knowledge Base", "Send Feedback"}) {
    ASSERT_NE(item(w, "Help", title), nullptr) << title;
    EXPECT_FALSE(item(w, "Help", title)->isVisible()) << title;
  }
  app->preferences().showWindow();
  EXPECT_TRUE(app->preferences().general()->checkForUpdateButton()->isHidden());
  app->preferences().hide();

  UserDefaults::standard().setObject("updateHostURL", "http://127.0.0.1:9");
  emit menu(w, "Help")->aboutToShow();
  ASSERT_TRUE(item(w, "Help", "Check for Updates...")->isVisible());
  item(w, "Help", "Check for Updates...")->trigger();
  QDialog* progress = app->delegate().updateController()->progressWindow();
  const auto label = [&] { return progress->findChild<QLabel*>("alertText")->text(); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return label().startsWith("Quova could not check for updates."); }, 15000))
      << label().toStdString();
  progress->findChild<QPushButton*>("alertButton")->click();
  app->preferences().showWindow();
  EXPECT_FALSE(app->preferences().general()->checkForUpdateButton()->isHidden());
  app->preferences().hide();
}

// The toolbar's Test shows the test result, whose copy button is titled for people, not by its name.
TEST_F(AssembledApplication, TheTestResultsCopyButtonHasATitle) {
  const QString zip = makeZip("tested.zip");
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QString copyTitle;
  prompter.expect({"dialog", "testReport", "accept", [&](QDialog* d) {
                     if (auto* copy = d->findChild<QPushButton*>("CopyToClip")) copyTitle = copy->text();
                   }});
  QAction* test = windowOf(zip)->findChild<QToolBar*>("toolbar")->findChild<QAction*>("diagnosticButton");
  ASSERT_NE(test, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return test->isEnabled(); }, 10000));
  test->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0 && !app->controller().isBusy(); }, 20000))
      << prompter.log().join("\n").toStdString();
  EXPECT_EQ(copyTitle, "Copy to Clipboard");
}

TEST_F(AssembledApplication, ShowPackageContentsReadsTheBundlesChildren) {
  const QString zip = makeZip("bundle.zip", {"Tool.app/Contents/Info.plist", "Tool.app/Contents/MacOS/tool", "a.txt"});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveViewController* vc = windowOf(zip)->archiveViewController();
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documentForURL(zip));
  QXZipEntry* bundle = archive->rootFolder()->entryForPath("Tool.app/");
  ASSERT_NE(bundle, nullptr);
  ASSERT_TRUE(bundle->isBundle());
  vc->zipArchiveArrayController()->setSelectedObjects({bundle});
  vc->showPackageContents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return vc->representedObject() == bundle; }, 20000));
  QStringList shown;
  for (QXZipEntry* e : vc->zipArchiveArrayController()->arrangedObjects()) shown << e->path();
  EXPECT_EQ(shown, QStringList{"Tool.app/Contents/"});
}

}  // namespace

namespace {

// `quova`, a file added to the untitled archive: closing its window or quitting asks with the
// close-save dialog; Cancel keeps the window and stops the quit, Don't Save lets both go on, and only
// the window that asked nothing lowers the window count.
TEST_F(AssembledApplication, AnUnsavedNewArchiveAsksBeforeItsWindowClosesAndBeforeTheQuit) {
  const QString other = makeZip("other.zip");
  app->launch({}, {}, false);
  ASSERT_EQ(shownWindows().size(), 1);
  QXZipArchiveWindow* untitled = shownWindows().first();
  Document* doc = app->controller().documents().first();
  const QString file = qvtest::TestRoot() + "/added.txt";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("added");
  }
  bool added = false;
  // The untitled archive's reload before the add finds it empty, and says nothing of it.
  ArchiveViews::addFiles(doc, {file}, qvtest::TestRoot(), 0, [&](bool ok) { added = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return added && !app->controller().isBusy(); }, 20000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return untitled->archiveViewController()->isUnsavedArchive(); }, 5000));
  app->delegate().openFiles({other});
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownWindows().size() == 2 && !app->controller().isBusy(); }, 20000));
  const QString unsavedPath = doc->filePath();

  // Closing the window asks; Cancel keeps it.
  prompter.expect({"dialog", "CloseSaveWindow", "1", {}});
  EXPECT_FALSE(untitled->close());
  EXPECT_TRUE(untitled->isVisible());
  // The quit asks the same; Cancel stops it with both windows open.
  prompter.expect({"dialog", "CloseSaveWindow", "1", {}});
  pressQuit(untitled);
  EXPECT_EQ(quits, 0);
  EXPECT_EQ(shownWindows().size(), 2);
  EXPECT_TRUE(QFileInfo::exists(unsavedPath));
  // Don't Save: the quit goes on and ends.
  prompter.expect({"dialog", "CloseSaveWindow", "0", {}});
  pressQuit(untitled);
  EXPECT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 20000));
  EXPECT_TRUE(app->controller().documents().isEmpty());
}

// The save panel that a close's Save shows on the window (the real dialog), once it is there.
ArchiveSavePanel* shownSavePanel() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* panel = qobject_cast<ArchiveSavePanel*>(w); panel && panel->isVisible()) return panel;
  return nullptr;
}

// Types the text into the shown save panel's name field and presses Return.
void typeIntoSavePanel(const QString& text) {
  ArchiveSavePanel* panel = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = shownSavePanel()) != nullptr; }, 10000));
  auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText(text);
  QTest::keyClick(name, Qt::Key_Return);
}

// Save in the close-save dialog: a path typed into the real save panel names its folder, the copy is
// written there, and the window closes without asking again; under a quit with two windows, Save (here
// into another format) lets the quit run to its end.
TEST_F(AssembledApplication, SaveInTheCloseSaveDialogClosesTheWindowAndLetsTheQuitFinish) {
  const QString saves = qvtest::TestRoot() + "/saves";
  QDir().mkpath(saves + "/sub");
  UserDefaults::standard().setUrl("PrefsNewFileSaveLocation", QUrl::fromLocalFile(saves));
  const QString file = qvtest::TestRoot() + "/notes.txt";
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("notes");
  }
  const QString other = makeZip("other.zip");
  app->launch({other}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(other) != nullptr && !app->controller().isBusy(); }, 20000));
  auto addToNewArchive = [&]() -> QXZipArchiveWindow* {
    Document* doc = app->controller().newDocument();
    EXPECT_NE(doc, nullptr);
    if (doc == nullptr) return nullptr;
    auto* w = qobject_cast<QXZipArchiveWindow*>(doc->windowForSheet());
    bool added = false;
    ArchiveViews::addFiles(doc, {file}, qvtest::TestRoot(), 0, [&](bool ok) { added = ok; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return added && !app->controller().isBusy(); }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->archiveViewController()->isUnsavedArchive(); }, 5000));
    return w;
  };
  auto unzipTest = [](const QString& archive) {
    QProcess test;
    test.start("7z", {"t", archive});
    EXPECT_TRUE(test.waitForFinished(30000));
    EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
  };

  QPointer<QXZipArchiveWindow> untitled = addToNewArchive();
  ASSERT_NE(untitled, nullptr);
  prompter.expect({"dialog", "CloseSaveWindow", "2", {}});
  EXPECT_FALSE(untitled->close());
  typeIntoSavePanel("sub/saved2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return untitled.isNull() && !app->controller().isBusy(); }, 30000))
      << "the window stayed after its Save";
  QCoreApplication::processEvents();
  EXPECT_EQ(prompter.remaining(), 0u);
  unzipTest(saves + "/sub/saved2.zip");
  EXPECT_FALSE(QFileInfo::exists(saves + "/sub-saved2.zip"));
  EXPECT_EQ(shownWindows().size(), 1);
  EXPECT_EQ(quits, 0);

  untitled = addToNewArchive();
  ASSERT_NE(untitled, nullptr);
  ASSERT_EQ(shownWindows().size(), 2);
  prompter.expect({"dialog", "CloseSaveWindow", "2", {}});
  pressQuit(untitled);
  ASSERT_TRUE(QTest::qWaitFor([&] { return shownSavePanel() != nullptr; }, 10000));
  auto* format = shownSavePanel()->findChild<QComboBox*>("saveTypePopupButton");
  ASSERT_NE(format, nullptr);
  format->setCurrentIndex(1);
  emit format->activated(1);
  typeIntoSavePanel(saves + "/saved3");
  ASSERT_TRUE(QTest::qWaitFor([&] { return quits == 1; }, 30000)) << "the quit did not go on after the Save";
  EXPECT_TRUE(app->controller().documents().isEmpty());
  unzipTest(saves + "/saved3.zipx");
}

TEST_F(AssembledApplication, AnOpenedArchiveShowsItsBarGraphAndThePlaceItems) {
  const QString zip = makeZip("graph.zip");
  app->launch({}, {}, false);
  app->delegate().openFiles({zip});
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  QCoreApplication::processEvents();
  QXBarGraphView* graph = w->zipBarView()->graph();
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(graph->isVisible());
  QXZipBarController* bar = w->archiveViewController()->zipBarController();
  EXPECT_GT(graph->unzippedSize(), 0u);
  EXPECT_EQ(graph->unzippedSize(), bar->unzippedSize());
  EXPECT_EQ(graph->zippedSize(), bar->zippedSize());
  EXPECT_GT(graph->bars().unzippedHeight(), 0u);
  // The toolbar was validated as the archive loaded.
  for (const char* name : {"addFromItem", "unzipToItem", "emailItem"}) {
    auto* item = w->findChild<QXMatrixToolbarItem*>(name);
    ASSERT_NE(item, nullptr) << name;
    EXPECT_TRUE(item->isEnabled()) << name;
    EXPECT_TRUE(w->toolbar()->actions().contains(item)) << name;
  }
  // A cloud's place command shows that cloud's picker.
  prompter.expect({"dialog", "PickerWindow", "0", {}});
  for (QAction* a : w->findChild<QXMatrixToolbarItem*>("addFromItem")->menu()->actions())
    if (a->data().toString() == "addFilesFromDropbox:") a->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000));
}

// Combine into One PDF on two selected pictures of a folder: the program extracts them, combines them
// in the selection's order and adds the PDF to the folder shown.
TEST_F(AssembledApplication, CombineIntoOnePdfAddsThePdfOfTheSelectedPictures) {
  const QString src = qvtest::TestRoot() + "/src-pics";
  QDir().mkpath(src + "/pics");
  QImage a(120, 80, QImage::Format_RGB32), b(60, 40, QImage::Format_RGB32);
  a.fill(Qt::red);
  b.fill(Qt::blue);
  ASSERT_TRUE(a.save(src + "/pics/a.jpg"));
  ASSERT_TRUE(b.save(src + "/pics/b.png"));
  const QString zip = qvtest::TestRoot() + "/pics.zip";
  ASSERT_EQ(std::system(("cd '" + src + "' && zip -qr '" + zip + "' pics").toUtf8().constData()), 0);
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveViewController* vc = windowOf(zip)->archiveViewController();
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documentForURL(zip));
  QXZipEntry* folder = archive->rootFolder()->entryForPath("pics/");
  ASSERT_NE(folder, nullptr);
  vc->navigateToObject(folder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return vc->representedObject() == folder; }, 20000));
  vc->zipArchiveArrayController()->setSelectedObjects(
      {archive->rootFolder()->entryForPath("pics/b.png"), archive->rootFolder()->entryForPath("pics/a.jpg")});
  // The PDF is added as any file is: the add's summary follows.
  prompter.expect(PromptStep{"dialog", "QXAddCompleteController", "accept", {}});
  vc->convertToOnePdf();
  ASSERT_TRUE(QTest::qWaitFor([&] { return archive->rootFolder()->entryForPath("pics/b.pdf") != nullptr; }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));  // the summary, posted after
  const QString listed = QString::fromUtf8([&] {
    QProcess p;
    p.start("unzip", {"-Z1", zip});
    p.waitForFinished();
    return p.readAllStandardOutput();
  }());
  EXPECT_TRUE(listed.split('\n').contains("pics/b.pdf")) << listed.toStdString();
}

// The files pane of the program's window: two pictures of a folder become one PDF beside them through
// the window's services, and a file, then several items at once, go to the deletion schedule through the
// schedule's dialog.
TEST_F(AssembledApplication, TheFilesPaneCombinesPicturesAndSchedulesAFile) {
  const QString folder = qvtest::TestRoot() + "/pane-pics";
  QDir().mkpath(folder);
  QImage a(120, 80, QImage::Format_RGB32), b(60, 40, QImage::Format_RGB32);
  a.fill(Qt::red);
  b.fill(Qt::blue);
  ASSERT_TRUE(a.save(folder + "/a.jpg"));
  ASSERT_TRUE(b.save(folder + "/b.png"));
  const QString zip = makeZip("pane.zip");
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  w->windowController()->toggleExpandedMode();
  QXFileExpandedViewController* pane = w->fileExpandedViewController();
  pane->loadFileWithUrl(QUrl::fromLocalFile(folder));
  auto child = [&](const QString& name) {
    for (const auto& n : pane->arrayModel()->topNodes())
      if (n->name() == name) return n;
    return NodePtr();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return child("a.jpg") && child("b.png"); }, 20000));
  pane->selectNodes({child("a.jpg"), child("b.png")});
  ASSERT_TRUE(pane->validateMenuItem("convertToOnePdf").visible);
  pane->convertToOnePdf();
  ASSERT_TRUE(QTest::qWaitFor([&] { return child("a.pdf") != nullptr; }, 30000));

  pane->selectNodes({child("a.pdf")});
  prompter.expect({"dialog", "QXScheduleForDeletionConfigWindowController", "accept", [](QDialog* d) {
                     static_cast<QXScheduleForDeletionConfigWindowController*>(d)->addAction();
                   }});
  pane->presentPaneltoConfigScheduleDeletion();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(QXScheduleForDeletionHelper::hasDeletionScheduledForPath(folder + "/a.pdf"));
  EXPECT_EQ(pane->validateMenuItem("presentPaneltoConfigScheduleDeletion").title, "Change the Deletion Schedule");

  // Several items go in together: with one of them scheduled already the dialog adds, and that one
  // moves to the new day with the others.
  pane->selectNodes({child("a.jpg"), child("b.png"), child("a.pdf")});
  const auto several = pane->validateMenuItem("presentPaneltoConfigScheduleDeletion");
  EXPECT_TRUE(several.enabled);
  EXPECT_EQ(several.title, "Add to the Deletion Schedule");
  int shown = 0;
  prompter.expect({"dialog", "QXScheduleForDeletionConfigWindowController", "accept", [&](QDialog* d) {
                     auto* dialog = static_cast<QXScheduleForDeletionConfigWindowController*>(d);
                     shown = int(dialog->nodes().size());
                     dialog->addDaysRow()->setDays(3);
                     dialog->addAction();
                   }});
  pane->presentPaneltoConfigScheduleDeletion();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(shown, 3);
  for (const QString& name : QStringList{"a.jpg", "b.png", "a.pdf"}) {
    const auto record = QXScheduleForDeletionHelper::findScheduledItemWithFullPath(folder + "/" + name);
    ASSERT_TRUE(record) << name.toStdString();
    EXPECT_EQ(record->daysLeft(), 3) << name.toStdString();
  }
  EXPECT_EQ(pane->validateMenuItem("presentPaneltoConfigScheduleDeletion").title, "Change the Deletion Schedule");
}

// The program's add with the action pane's photo size and watermark chosen: the photos go into the
// archive resized and marked by the installed picture tools, the user's photo left as it was.
TEST_F(AssembledApplication, AnAddWithThePhotoOptionsResizesAndMarksThePhotos) {
  const QString zip = makeZip("photos.zip");
  const QString mine = qvtest::TestRoot() + "/mine";
  QDir().mkpath(mine);
  QImage photo(3000, 2000, QImage::Format_RGB32);
  photo.fill(Qt::white);
  ASSERT_TRUE(photo.save(mine + "/p.jpg"));
  const QFileInfo before(mine + "/p.jpg");
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveViewController* vc = windowOf(zip)->archiveViewController();
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documentForURL(zip));
  ActionPaneState& pane = vc->collaborators()->actionPane;
  pane.needResizePhotos = true;
  pane.resizePhotosSelected = 4;  // 800 x 600
  pane.needAddWatermark = true;
  prompter.expect(PromptStep{"dialog", "QXAddCompleteController", "accept", {}});  // the add's summary
  vc->addFilesToArchive({mine + "/p.jpg"}, mine, {}, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return archive->rootFolder()->entryForPath("p.jpg") != nullptr; }, 30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !app->controller().isBusy(); }, 20000));
  // The summary is posted once the add has ended; the window that shows it must still be there.
  EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 20000));
  const QString out = qvtest::TestRoot() + "/out";
  ASSERT_EQ(std::system(("unzip -q -o '" + zip + "' p.jpg -d '" + out + "'").toUtf8().constData()), 0);
  const QImage added(out + "/p.jpg");
  EXPECT_EQ(added.size(), QSize(800, 533));
  // The preferences' watermark text is drawn: the white photo has darker pixels now.
  int marked = 0;
  for (int y = 0; y < added.height(); ++y)
    for (int x = 0; x < added.width(); ++x) marked += qGray(added.pixel(x, y)) < 200;
  EXPECT_GT(marked, 50);
  EXPECT_EQ(QFileInfo(mine + "/p.jpg").size(), before.size());
}

}  // namespace

namespace {

// `quova photos.zip`: the toolbar's Add item adds a chosen file (the summary follows), File › Unzip
// To... unzips the archive into a chosen folder, and File › Save a Copy... as Zipx replaces its window.
TEST_F(AssembledApplication, TheWindowAddsByItsPanelAndUnzipsIntoAChosenFolder) {
  ScriptedPanels panels;
  Panels::setShared(&panels);
  const QString zip = makeZip("photos.zip");
  const QString added = qvtest::TestRoot() + "/more/b.txt";
  QDir().mkpath(QFileInfo(added).path());
  QFile f(added);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("b");
  f.close();
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  panels.answer({true, {added}, QFileInfo(added).path()});
  prompter.expect(PromptStep{"dialog", "QXAddCompleteController", "accept", {}});
  w->findChild<QToolBar*>("toolbar")->findChild<QAction*>("addItem")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0 && !app->controller().isBusy(); }, 30000));
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documentForURL(zip));
  ASSERT_NE(archive, nullptr);
  EXPECT_NE(archive->rootFolder()->entryForPath("b.txt"), nullptr);

  const QString out = qvtest::TestRoot() + "/unzipped";
  QDir().mkpath(out);
  panels.answer({true, {out}, qvtest::TestRoot()});
  item(w, "File", "Unzip To...")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(out + "/b.txt") && !app->controller().isBusy(); }, 30000));
  EXPECT_TRUE(QFileInfo::exists(out + "/a.txt"));

  // Save a Copy... with Zipx chosen in its format pop-up: the typed name gets the format's extension,
  // and the new archive takes the window's place.
  const QString copy = qvtest::TestRoot() + "/copy.zipx";
  panels.answer({true, {qvtest::TestRoot() + "/copy.zip"}, qvtest::TestRoot()});
  item(w, "File", "Save a Copy...")->trigger();
  ASSERT_FALSE(panels.requests().isEmpty());
  ASSERT_NE(panels.requests().last().accessory, nullptr);
  auto* format = panels.requests().last().accessory->findChild<QComboBox*>("saveTypePopupButton");
  ASSERT_NE(format, nullptr);
  format->setCurrentIndex(1);
  emit format->activated(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(copy) != nullptr && windowOf(zip) == nullptr && !app->controller().isBusy(); },
                              30000));
  QProcess test;
  test.start("7z", {"t", copy});
  ASSERT_TRUE(test.waitForFinished(30000));
  EXPECT_EQ(test.exitCode(), 0) << test.readAllStandardOutput().toStdString();
  EXPECT_TRUE(QFileInfo::exists(zip));
  Panels::setShared(nullptr);
}

// Help › Welcome to Quova with two recent archives: every link the page shows, clicked in its window,
// runs its command. "Open from Cloud" did nothing: the URL's host comes back in lower case.
TEST_F(AssembledApplication, EveryLinkOfTheWelcomePageRunsItsCommand) {
  ScriptedPanels panels;
  Panels::setShared(&panels);
  const QString recent = makeZip("recent.zip");
  const QString other = makeZip("other.zip");
  app->controller().noteNewRecentDocument(recent);
  app->launch({other}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(other) != nullptr && !app->controller().isBusy(); }, 20000));
  item(windowOf(other), "Help", "Welcome to Quova")->trigger();
  QXWelcomeController& welcome = QXWelcomeController::welcomeController();
  ASSERT_NE(welcome.window(), nullptr);
  QTextBrowser* page = welcome.window()->webView();
  welcome.window()->resize(720, 560);
  QCoreApplication::processEvents();
  // Where each link can be clicked, found as the pointer would find it.
  QMap<QString, QPoint> links;
  for (int y = 1; y < page->viewport()->height(); y += 3)
    for (int x = 1; x < page->viewport()->width(); x += 3)
      if (const QString href = page->anchorAt({x, y}); !href.isEmpty() && !links.contains(href)) links.insert(href, {x + 1, y + 1});
  const QStringList expected{"quova://email", "quova://new", "quova://open", "quova://openFromCloud",
                             "quova://recent/0/other.zip", "quova://recent/1/recent.zip"};
  ASSERT_EQ(links.keys(), expected);
  auto click = [&](const QString& href) { QTest::mouseClick(page->viewport(), Qt::LeftButton, {}, links.value(href)); };

  const auto documents = app->controller().documents().size();
  click("quova://new");
  EXPECT_EQ(app->controller().documents().size(), documents + 1);
  click("quova://open");
  ASSERT_FALSE(panels.requests().isEmpty());
  EXPECT_EQ(panels.requests().last().title, "Open");
  click("quova://email");
  EXPECT_EQ(panels.requests().last().title, "Zip and Email");
  prompter.expect({"dialog", "PickerWindow", "0", {}});
  click("quova://openFromCloud");
  EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0; }, 10000)) << "Open from Cloud showed no cloud picker";
  const auto open = app->controller().documents().size();
  click("quova://recent/0/other.zip");  // open already: it comes forward
  EXPECT_EQ(app->controller().documents().size(), open);
  click("quova://recent/1/recent.zip");
  EXPECT_TRUE(QTest::qWaitFor([&] { return windowOf(recent) != nullptr && !app->controller().isBusy(); }, 20000));
  welcome.closeWindow();
  Panels::setShared(nullptr);
}

// The window's Add through its real panel: a typed folder name enters the folder, and a folder and a
// file chosen together (a click and a Ctrl+click) both go into the archive, the folder whole.
TEST_F(AssembledApplication, TheWindowsAddPanelTakesAFolderAndAFileTogether) {
  const QString zip = makeZip("photos.zip");
  const QString pick = QDir::homePath() + "/pick";
  QDir().mkpath(pick + "/album");
  for (const char* name : {"album/b.txt", "x.txt", "unchosen.txt"}) {
    QFile f(pick + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name);
  }
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  prompter.expect(PromptStep{"dialog", "QXAddCompleteController", "accept", {}});
  windowOf(zip)->findChild<QToolBar*>("toolbar")->findChild<QAction*>("addItem")->trigger();
  QFileDialog* panel = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) panel = d;
    return panel != nullptr;
  }, 10000));
  auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(name, nullptr);
  name->setText("pick");
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_EQ(panel->directory().absolutePath(), pick);
  ASSERT_TRUE(QTest::qWaitFor([&] { return qvtest::ClickFileRow(panel, "album"); }, 10000));
  ASSERT_TRUE(qvtest::ClickFileRow(panel, "x.txt", Qt::ControlModifier));
  ASSERT_NE(qvtest::AcceptButton(panel), nullptr);
  EXPECT_EQ(qvtest::AcceptButton(panel)->text(), "Zip");
  QTest::mouseClick(qvtest::AcceptButton(panel), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return prompter.remaining() == 0 && !app->controller().isBusy(); }, 30000));
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documentForURL(zip));
  ASSERT_NE(archive, nullptr);
  EXPECT_NE(archive->rootFolder()->entryForPath("album/b.txt"), nullptr);
  EXPECT_NE(archive->rootFolder()->entryForPath("x.txt"), nullptr);
  EXPECT_EQ(archive->rootFolder()->entryForPath("unchosen.txt"), nullptr);
}

// The toolbar's Unzip goes to the files pane's folder; with no files pane showing it asks for a folder
// (it used to do nothing at all); beside the files pane it unzips there.
TEST_F(AssembledApplication, TheToolbarsUnzipWithNoFilesPaneAsksForAFolder) {
  ScriptedPanels panels;
  Panels::setShared(&panels);
  const QString zip = makeZip("photos.zip");
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  const QString out = qvtest::TestRoot() + "/toolbar-unzip";
  QDir().mkpath(out);
  panels.answer({true, {out}, qvtest::TestRoot()});
  // Enabled once the window has taken in the load's end (an archive with no members has nothing to unzip).
  QAction* unzip = w->findChild<QToolBar*>("toolbar")->findChild<QAction*>("unzipItem");
  ASSERT_TRUE(QTest::qWaitFor([&] { return unzip->isEnabled(); }, 5000));
  unzip->trigger();
  ASSERT_EQ(panels.requests().size(), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(out + "/a.txt") && !app->controller().isBusy(); }, 30000));

  // Beside the files pane it unzips the selection into the pane's folder, asking nothing.
  const QString shown = qvtest::TestRoot() + "/pane-folder";
  QDir().mkpath(shown);
  w->windowController()->toggleExpandedMode();
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->fileExpandedViewController()->viewDidShow(); }, 5000));
  w->fileExpandedViewController()->loadFileWithUrl(QUrl::fromLocalFile(shown));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->fileExpandedViewController()->getFilePaneDragDestiantionUrl() == shown; }, 10000));
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documentForURL(zip));
  ASSERT_NE(archive, nullptr);
  w->archiveViewController()->currentViewObjectController()->setSelectedObjects({archive->rootFolder()->entryForPath("a.txt")});
  w->findChild<QToolBar*>("toolbar")->findChild<QAction*>("unzipItem")->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(shown + "/a.txt") && !app->controller().isBusy(); }, 30000));
  EXPECT_EQ(panels.requests().size(), 1);
  Panels::setShared(nullptr);
}

// The zip-and-e-mail command: the files chosen in its panel go, encrypted with the accessory's
// password, into "Zipped Attachments.zip" in a "QuovaMacZipNEmail" folder, which is then mailed.
TEST_F(AssembledApplication, ZipAndEmailMailsTheChosenFilesInANewEncryptedArchive) {
  RecordingMailComposer mail;
  MailComposer::setShared(&mail);
  ScriptedPanels panels;
  Panels::setShared(&panels);
  const QString mine = qvtest::TestRoot() + "/mine";
  QDir().mkpath(mine);
  for (const char* name : {"a.txt", "b.txt"}) {
    QFile f(mine + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("text of ") + name);
  }
  panels.answer({true, {mine + "/a.txt", mine + "/b.txt"}, mine}, [](const PanelRequest& r) {
    auto* accessory = qobject_cast<QXZipAndEmailAccessoryViewController*>(r.accessory);
    ASSERT_NE(accessory, nullptr);
    accessory->setEncrypt(true);
    accessory->passwordFields()->setPassword("Zip-Secret");
    accessory->passwordFields()->setVerifyPassword("Zip-Secret");
  });
  app->controller().newArchiveAndEmail();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 1 && !app->controller().isBusy(); }, 30000));
  const QString mailed = mail.messages().first().attachments.value(0);
  EXPECT_EQ(QFileInfo(mailed).fileName(), "Zipped Attachments.zip");
  EXPECT_TRUE(QFileInfo(QFileInfo(mailed).absolutePath()).fileName().startsWith("QuovaMacZipNEmail."));
  EXPECT_FALSE(mail.messages().first().body.contains("Zip-Secret"));
  QProcess list;
  list.start("unzip", {"-Z1", mailed});
  ASSERT_TRUE(list.waitForFinished());
  EXPECT_EQ(QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
            (QStringList{"a.txt", "b.txt"}));
  for (const auto& [password, code] : {std::pair{"Zip-Secret", 0}, std::pair{"wrong", 2}}) {
    QProcess test;
    test.start("7z", {"t", QString("-p") + password, mailed});
    ASSERT_TRUE(test.waitForFinished(20000));
    EXPECT_EQ(test.exitCode(), code) << password;
  }
  ASSERT_EQ(panels.requests().size(), 1);
  EXPECT_EQ(panels.requests()[0].title, "Zip and Email");
  Panels::setShared(nullptr);
  MailComposer::setShared(nullptr);
  // The new archive is closed without saving at the end.
  prompter.expect({"dialog", "CloseSaveWindow", "0", {}});
}

}  // namespace

namespace {

// `quova photos.zip` and Unzip in the action pane: the whole archive goes into Desktop/photos.
TEST_F(AssembledApplication, TheActionPanesUnzipPutsTheArchiveIntoAFolderNamedAfterIt) {
  const QString zip = makeZip("photos.zip");
  const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  UserDefaults::standard().setInteger("PrefsExtractFolderType", 2);
  UserDefaults::standard().setObject("prefsUserSelectFolderPath", desktop);
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXActionPaneViewController* pane = windowOf(zip)->actionPaneViewController();
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pane->destination().label() == "Desktop"; }, 5000));
  ASSERT_TRUE(pane->ocuSegmentControl()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return pane->ocuSegmentControl()->isEnabled(); }, 5000));
  pane->ocuSegmentControl()->segment(0)->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(desktop + "/photos/a.txt") && !app->controller().isBusy(); }, 30000));
  EXPECT_EQ(UserDefaults::standard().stringForKey("prefsLastUnzipFolderPath"), desktop);
}

// `quova photos.zip`, File > Burn...: the program's burn sheet over the window writes a disc image with
// xorriso that holds the archive byte for byte; Close after "Burn complete" marks the archive burned.
TEST_F(AssembledApplication, BurnWritesTheArchiveIntoADiscImageAndMarksItBurned) {
  if (QStandardPaths::findExecutable("xorriso").isEmpty()) GTEST_SKIP() << "xorriso is not installed";
  const QString zip = makeZip("photos.zip", {"a.txt", "pics/b.txt"});
  const QString writers = qvtest::TestRoot() + "/no-writers";
  QDir().mkpath(writers);
  QXBurnSheetController::setWriterFolder(writers);
  QStringList revealed;
  QXBurnSheetController::setRevealer([&](const QString& p) { revealed << p; });
  ScriptedPanels panels;
  Panels::setShared(&panels);
  const QString image = qvtest::TestRoot() + "/photos.iso";
  panels.answer({true, {image}, qvtest::TestRoot()});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  auto* archive = qobject_cast<QXZipArchive*>(app->controller().documentForURL(zip));
  menu(w, "File")->aboutToShow();
  QAction* burn = item(w, "File", "Burn...");
  ASSERT_NE(burn, nullptr);
  ASSERT_TRUE(burn->isEnabled());
  burn->trigger();
  QXBurnSheetController* sheet = w->findChild<QXBurnSheetController*>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 5000));
  EXPECT_EQ(sheet->listAvailableDevices(), (QStringList{"Automatic", QString::fromUtf8("Disc image file\u2026")}));
  emit sheet->driveSelector()->activated(sheet->imageIndex());
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->burnButton()->isEnabled(); }, 20000));
  sheet->burnButton()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->statusLabel()->text() == "Burn complete"; }, 60000))
      << sheet->statusLabel()->text().toStdString();
  EXPECT_FALSE(archive->burnedToDisc);
  sheet->closeButton()->click();
  EXPECT_TRUE(archive->burnedToDisc);
  EXPECT_EQ(revealed, QStringList{image});
  const QString back = qvtest::TestRoot() + "/back.zip";
  QProcess x;
  x.start("xorriso", {"-osirrox", "on", "-indev", image, "-extract", "/photos.zip", back});
  ASSERT_TRUE(x.waitForFinished(60000));
  QFile a(zip), b(back);
  ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
  EXPECT_EQ(a.readAll(), b.readAll());
  QXBurnSheetController::setWriterFolder({});
  QXBurnSheetController::setRevealer({});
  Panels::setShared(nullptr);
}

// The New Zip File window's zip-and-burn page: New makes the archive in a temporary folder and opens its
// window with the zip bar in burn mode, whose Burn button opens the burn sheet on that window.
TEST_F(AssembledApplication, TheNewZipWindowsBurnPageOpensTheArchiveWithItsZipBarInBurnMode) {
  const QString writers = qvtest::TestRoot() + "/no-writers";
  QDir().mkpath(writers);
  QXBurnSheetController::setWriterFolder(writers);
  NewZipDocuments documents(app->controller());
  QXNewZipWindowController newZip(&documents);
  prompter.expect(PromptStep{"dialog", "NewZipWindow", "reject", [&newZip](QDialog*) {
                               QTest::keyClicks(newZip.burnNameText(), "Holiday");
                               newZip.burnNewButton()->click();
                             }});
  newZip.showDialogWithView(QXNewZipWindowController::NZZipNBurn);
  QXZipArchiveWindow* w = nullptr;
  for (QXZipArchiveWindow* shown : shownWindows())
    if (shown->archiveViewController()->zipArchive()->filePath().endsWith("/Holiday.zip")) w = shown;
  ASSERT_NE(w, nullptr);
  QXZipArchive* archive = w->archiveViewController()->zipArchive();
  EXPECT_TRUE(QFileInfo(archive->filePath()).absolutePath().section('/', -1).startsWith("qvDB."))
      << archive->filePath().toStdString();
  QXZipBarController* bar = w->archiveViewController()->zipBarController();
  EXPECT_EQ(bar->mode(), QXZipBarController::Burn);
  EXPECT_FALSE(archive->burnedToDisc);
  EXPECT_TRUE(w->archiveViewController()->archiveWasntBurned());
  ZipBarView* view = w->zipBarView();
  QCoreApplication::processEvents();
  EXPECT_TRUE(view->burnButton()->isVisible());
  EXPECT_TRUE(view->discView()->isVisible());
  EXPECT_EQ(view->discView()->percentage(), 0);
  qvtest::SaveScreens(w, "new-zip-burn-window");
  // Empty, the button only beeps; with a file added, it opens the sheet; Cancel leaves it unburned.
  view->burnButton()->click();
  EXPECT_EQ(w->findChild<QXBurnSheetController*>(), nullptr);
  EXPECT_FALSE(view->burnButton()->isChecked());
  const QString photo = qvtest::TestRoot() + "/holiday/photo.txt";
  QDir().mkpath(QFileInfo(photo).path());
  QFile f(photo);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QByteArray(20000, 'p'));
  f.close();
  bool added = false;
  ArchiveViews::addFiles(archive, {photo}, QFileInfo(photo).path(), 0, [&](bool ok) { added = ok; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return added && !app->controller().isBusy(); }, 20000));
  QCoreApplication::processEvents();
  EXPECT_GT(view->discView()->usedDiscSize(), 0);
  view->burnButton()->click();
  QXBurnSheetController* sheet = w->findChild<QXBurnSheetController*>();
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }, 5000));
  EXPECT_FALSE(sheet->burnButton()->isEnabled());
  sheet->cancelButton()->click();
  EXPECT_FALSE(archive->burnedToDisc);
  EXPECT_FALSE(view->burnButton()->isChecked());
  EXPECT_EQ(bar->mode(), QXZipBarController::Burn);
  // Closing an archive of the burn page that was not burned asks first.
  prompter.expectAlert("Warning", "Return to archive");
  w->close();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(w->isVisible());
  prompter.expectAlert("Warning", "Close and discard");
  QPointer<QXZipArchiveWindow> closing(w);
  w->close();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !closing || !closing->isVisible(); }, 5000));
  QXBurnSheetController::setWriterFolder({});
}

// `quova notes.zip`: File > Email as Attachment... and the action pane's Share menu mail the archive
// itself (no pictures, no sheet) through the program's e-mail operation.
TEST_F(AssembledApplication, EmailAsAttachmentMailsTheArchiveFromTheMenuAndTheActionPane) {
  RecordingMailComposer mail;
  MailComposer::setShared(&mail);
  const QString zip = makeZip("notes.zip", {"a.txt", "b.txt"});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  menu(w, "File")->aboutToShow();
  QAction* item = w->findChild<QAction*>("composeMailAndOrderFront");
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 1; }, 20000));
  EXPECT_EQ(mail.messages().first().attachments, QStringList{zip});
  // It ends with the tail the link mails have, never with an address that leads nowhere.
  const QString body = mail.messages().first().body;
  EXPECT_TRUE(body.endsWith("Shared with Quova: https://www.quova.app\n")) << body.toStdString();
  EXPECT_FALSE(body.contains(":///")) << body.toStdString();
  QAction* pane = w->findChild<QAction*>("shareEmail");
  ASSERT_NE(pane, nullptr);
  pane->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 2; }, 20000));
  EXPECT_EQ(mail.messages().last().attachments, QStringList{zip});
  MailComposer::setShared(nullptr);
}

}  // namespace

namespace {

// The visible items of a menu once it has opened (its validation and its letters have come), and
// those of each submenu, opened in turn: no two items of a menu share a letter, and an item has none
// only where every letter of its title is another's (File holds more items than there are letters).
void expectALetterOfItsOwnInEachMenu(QMenu* menu, const QString& path, QWidget* window) {
  menu->popup(window->mapToGlobal(QPoint(0, 0)));
  QCoreApplication::processEvents();
  QMap<QChar, QString> taken;
  QStringList without;
  QList<QMenu*> submenus;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator() || !a->isVisible() || a->text().isEmpty()) continue;
    const QString where = path + " > " + MnemonicTitles::plain(a->text());
    const QChar letter = MnemonicTitles::mnemonic(a->text());
    if (letter.isNull()) without << MnemonicTitles::plain(a->text());
    else if (taken.contains(letter))
      ADD_FAILURE() << where.toStdString() << " shares its letter " << QString(letter).toStdString() << " with "
                    << taken.value(letter).toStdString();
    else taken.insert(letter, where);
    if (a->menu() != nullptr) submenus << a->menu();
  }
  for (const QString& title : std::as_const(without))
    for (QChar c : title) {
      if (c.isLetterOrNumber()) {
        EXPECT_TRUE(taken.contains(c.toLower())) << (path + " > " + title).toStdString() << " has no letter, though "
                                                 << QString(c).toStdString() << " is free";
      }
    }
  menu->hide();
  for (QMenu* sub : submenus) expectALetterOfItsOwnInEachMenu(sub, path + " > " + MnemonicTitles::plain(sub->title()), window);
}

// An archive window as the program opens it: every menu and item of its menu bar carries a letter of
// its own within its menu; every item of its toolbar has an icon, its accessible name its title, and
// all of them show at the first window's size. Saved as archive-window-first-size.
TEST_F(AssembledApplication, TheWindowsMenusHaveLettersOfTheirOwnAndItsToolbarItemsIcons) {
  const QString zip = makeZip("letters.zip", {"a.txt", "docs/b.txt"});
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  // Opened at the first size, within the screen's available area (the test screen is smaller than it).
  const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
  EXPECT_EQ(w->size(), WindowPlacement::kFirstWindowSize.boundedTo(available).expandedTo(w->minimumSize()));
  w->resize(WindowPlacement::kFirstWindowSize);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  QCoreApplication::processEvents();

  QMap<QChar, QString> titles;
  for (QAction* title : w->menuBar()->actions()) {
    const QString name = MnemonicTitles::plain(title->text());
    SCOPED_TRACE(name.toStdString());
    const QChar letter = MnemonicTitles::mnemonic(title->text());
    EXPECT_FALSE(letter.isNull());
    EXPECT_FALSE(titles.contains(letter)) << "shared with " << titles.value(letter).toStdString();
    titles.insert(letter, name);
    ASSERT_NE(title->menu(), nullptr);
    expectALetterOfItsOwnInEachMenu(title->menu(), name, w);
  }
  // The letter of an item's Ctrl key where its title has it.
  for (const auto& [title, letter] : {std::pair{"New", 'n'}, {"Open...", 'o'}, {"Quit Quova", 'q'}, {"Hide Quova", 'h'}}) {
    QAction* a = item(w, "File", title);
    ASSERT_NE(a, nullptr) << title;
    EXPECT_EQ(MnemonicTitles::mnemonic(a->text()), QChar(letter)) << a->text().toStdString();
  }
  auto* toolbar = w->findChild<QToolBar*>("toolbar");
  ASSERT_NE(toolbar, nullptr);
  for (QAction* a : toolbar->actions()) {
    if (a->isSeparator() || !a->isVisible()) continue;
    QWidget* shown = toolbar->widgetForAction(a);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible()) << a->text().toStdString() << " is not shown at the first window's size";
    if (qobject_cast<QLineEdit*>(shown) != nullptr || shown->findChild<QLineEdit*>() != nullptr) continue;  // the search
    QList<QToolButton*> buttons = shown->findChildren<QToolButton*>();
    if (auto* b = qobject_cast<QToolButton*>(shown)) buttons << b;
    if (buttons.isEmpty()) continue;  // the spacer
    for (QToolButton* b : buttons) {
      const QString name = b->text().isEmpty() ? b->objectName() : b->text();
      EXPECT_FALSE(b->icon().isNull()) << name.toStdString() << " has no icon";
      EXPECT_EQ(b->accessibleName().isEmpty() ? b->text() : b->accessibleName(), b->text()) << name.toStdString();
    }
  }
  for (QToolButton* b : toolbar->findChildren<QToolButton*>("qt_toolbar_ext_button")) EXPECT_FALSE(b->isVisible());
  qvtest::SaveScreens(w, "archive-window-first-size");
}

// A panel that carries nothing of ours (File > Open...) asks for the desktop's dialog; one with an
// accessory (File > Unzip To...) keeps Qt's.
TEST_F(AssembledApplication, APanelWithNothingOfOursAsksForTheDesktopsDialog) {
  const QString zip = makeZip("panels.zip");
  app->launch({zip}, {}, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return windowOf(zip) != nullptr && !app->controller().isBusy(); }, 20000));
  QXZipArchiveWindow* w = windowOf(zip);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

  // File > Open... carries nothing of ours.
  bool asked = false, native = false;
  qvtest::AnswerFileDialogWhenShown([&](QFileDialog* d) {
    asked = true;
    native = !d->testOption(QFileDialog::DontUseNativeDialog);
    d->reject();
    return true;
  });
  QAction* open = item(w, "File", "Open...");
  ASSERT_NE(open, nullptr);
  open->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return asked; }, 10000));
  EXPECT_TRUE(native);

  // File > Unzip To... holds the unzip accessory.
  QAction* unzipTo = item(w, "File", "Unzip To...");
  ASSERT_NE(unzipTo, nullptr);
  unzipTo->trigger();
  QFileDialog* panel = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (auto* d : w->findChildren<QFileDialog*>())
      if (d->isVisible()) panel = d;
    return panel != nullptr;
  }, 10000));
  EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
  panel->reject();
  QCoreApplication::processEvents();
}

}  // namespace
