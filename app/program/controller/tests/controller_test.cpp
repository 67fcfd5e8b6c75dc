// The document controller over files made at test time by the peer tools: the routing of every open
// (archives, job files, files for the drop window, vanished paths, the untitled archive that gives way),
// new untitled archives and their folders, the view types of new and job archives, split-archive names,
// backup jobs with their recent list, alerts and archives, the deletion schedule, the duplicate finder
// and the sharing wizard. The tools are the recording stand-ins; archives are the program's documents in
// their archive windows.
#include <QCryptographicHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <thread>

#include "base/shell/TemporaryFolders.h"
#include "core/documents/QXZipArchive.h"
#include "core/window/QXZipArchiveViewController.h"
#include "platform/MimeRegistry.h"
#include "platform/Panels.h"
#include "program/controller/ArchiveViews.h"
#include "program/controller/tests/ShellFixture.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingDropWindow.h"
#include "testsupport/doubles/RecordingToolHost.h"
#include "testsupport/doubles/ScriptedPanels.h"

using namespace quova;
using namespace std::chrono_literals;

namespace {

// Drives the document controller through a launched application delegate, with recording and
// scripted doubles where tools, panels, alerts and mail would be. A test launches a delegate,
// makes real archives and job files on disk, calls the controller, and then reads what the doubles
// recorded and which documents are open. Delayed work runs on a fake clock, so a test advances it
// before checking a result that comes late, while work on an archive's queue runs in real time and
// is waited for. Alerts and panel answers have to be queued before the step that asks for them.
class Controller : public qvtest::ShellFixture {
 protected:
  // The base fixture is set up first. The doubles are in place before any test makes its delegate,
  // so nothing the controller does from launch on meets an unset tool host or panel.
  void SetUp() override {
    ShellFixture::SetUp();
    ToolHost::setShared(&tools);
    Panels::setShared(&panels);
  }
  // The reverse care applies here: the base goes first, while the doubles are still installed, and
  // the shared pointers are cleared afterwards because tools and panels are members that die with
  // the fixture.
  void TearDown() override {
    ShellFixture::TearDown();
    ToolHost::setShared(nullptr);
    Panels::setShared(nullptr);
  }
  // A launched delegate with no untitled archive.
  void launch() {
    makeDelegate();
    // Has to come before the launch finishes. Tests rely on starting with no document, for
    // instance when they expect exactly four documents after four opens.
    delegate->setLaunchedWithOpenDocuments(true);
    delegate->applicationDidFinishLaunching();
  }
  QString filesDir() { return qvtest::TestRoot() + "/files"; }
  // Runs the command in the files folder, where m.txt is there to be packed. The name is not
  // passed to the command; it only forms the returned path, so the command itself has to create
  // that file.
  QString made(const QString& name, const QString& command) {
    QDir().mkpath(filesDir());
    makeFile("m.txt", "member text member text");
    // The command's output is thrown away, so a failure shows only as a nonzero status with the
    // command's text. The check is not fatal, and the path is returned either way.
    const int rc = std::system(("cd '" + filesDir() + "' && " + command + " >/dev/null 2>&1").toUtf8().constData());
    EXPECT_EQ(rc, 0) << command.toStdString();
    return filesDir() + "/" + name;
  }
  // Writes a job file as JSON. The archive at zipPath is not created here, and an empty files list
  // is enough for tests in which the job is only recorded.
  QString job(const QString& name, const QString& zipPath, int type, const QStringList& files) {
    QJsonObject o{{"zipPath", zipPath}, {"jobType", type}, {"files", QJsonArray::fromStringList(files)},
                  {"basePath", filesDir()}};
    return makeFile(name, QJsonDocument(o).toJson());
  }
  static QByteArray sha256(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
  }
  static QXZipArchive* archiveOf(Document* d) { return ArchiveViews::archive(d); }
  static QXZipArchiveViewController* vc(Document* d) { return ArchiveViews::viewController(d); }
  // Keeps the archive's queue busy until `release` is set.
  static void hold(Document* d, std::atomic<bool>& release) {
    // The block captures the flag by reference, so the caller has to set it and let the queue
    // drain before the flag goes out of scope. Otherwise the queue stays busy and the block reads
    // a dead variable.
    archiveOf(d)->operationQueue().addBlock([&release] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  // Qt leaves dot files out of a listing unless Hidden is given; the filter then keeps only the
  // names that begin with a dot.
  QStringList hiddenSiblings(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot).filter(QRegularExpression("^\\."));
  }
  QString tempRoot() { return TemporaryFolders::directory(); }

  RecordingToolHost tools;
  ScriptedPanels panels;
};

}  // namespace

TEST_F(Controller, RoutesEveryOpenWhereItBelongs) {
  launch();
  // The zipx archive is made with the tool from the build folder; the others need zip, 7z and
  // bsdtar on the path.
  const QString qvtool = QString(QV_BINARY_DIR) + "/bin/qvtool";
  const QString archives[] = {
      made("r.zip", "mkdir -p tree/sub && cp m.txt tree/sub/ && zip -qr r.zip tree"),
      made("s.7z", "7z a -bd s.7z m.txt"),
      made("t.tgz", "bsdtar -czf t.tgz m.txt"),
      made("u.zipx", "'" + qvtool + "' add u.zipx m.txt"),
  };
  for (const QString& a : archives) {
    delegate->openFiles({a});
    EXPECT_NE(controller().documentForURL(a), nullptr) << a.toStdString();
  }
  EXPECT_EQ(controller().documents().size(), 4);

  // A job file runs at once without a window and joins the recent jobs.
  tools.runJobs = false;
  const QString j = job("nightly.qjf", filesDir() + "/out/nightly.zip", 0, {makeFile("n.txt", "n")});
  delegate->openFiles({j});
  // The record holds the path, the flag as YES or NO, and the source. An opened job file gives NO
  // and QvContextMenu, while a run from the menu gives YES and ToolsMenu.
  EXPECT_TRUE(tools.calls.contains("runBackup " + j + " NO QvContextMenu"));
  EXPECT_EQ(controller().documentForURL(j), nullptr);
  // The recent list is read only after a second of fake time, so that the controller's delayed
  // work has run.
  clock.advance(1s);
  EXPECT_EQ(QXDocumentController::recentBackups(), QStringList{j});
  tools.runJobs = true;

  // Documents, a folder and a text file gather into one drop batch.
  const QString odf = made("d.odt", "python3 -c \"import zipfile; z=zipfile.ZipFile('d.odt','w'); "
                                    "z.writestr('mimetype','application/vnd.oasis.opendocument.text'); z.close()\"");
  const QString pages = made("p.pages", "zip -q p.zip m.txt && mv p.zip p.pages");
  const QString folder = made("folder", "mkdir -p folder");
  const QString text = makeFile("plain.txt", "plain");
  delegate->openFiles({odf, pages, folder, text});
  // All four paths came in one call, so after 100 ms there is one drop controller, holding them in
  // the order given.
  clock.advance(100ms);
  ASSERT_EQ(delegate->dragNDropControllers().size(), 1);
  EXPECT_EQ(delegate->dragNDropControllers()[0]->filenames(), (QStringList{odf, pages, folder, text}));

  // A path that went away gives the error alert.
  prompter.expectAlert("gone.zip", "OK");
  delegate->openFiles({filesDir() + "/gone.zip"});
  // An expectation that was never used would pass unnoticed; none remaining proves that the alert
  // was really shown.
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(controller().documents().size(), 4);
}

TEST_F(Controller, OneUntitledArchiveGivesWayToAnOpenedOneTwoDoNot) {
  makeDelegate();
  delegate->applicationDidFinishRestoringWindows();  // the plain start's untitled archive
  delegate->applicationDidFinishLaunching();
  ASSERT_EQ(controller().documents().size(), 1);
  // Set before the open, because the opened archive's window takes its view from this saved value.
  UserDefaults::standard().setInteger("LastZipPaneViewType", 2);
  const QString a = makeZip("a.zip");
  Document* opened = controller().openDocumentWithContentsOfURL(a, true, nullptr);
  ASSERT_NE(vc(opened), nullptr);
  EXPECT_EQ(vc(opened)->shownViewType(), 2);
  clock.advance(1ms);
  // Objects released with deleteLater go only when their deferred delete event is handled. No
  // event loop runs here, so the events are sent by hand; otherwise the untitled archive could
  // still be listed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(openPaths(), QStringList{a});
  EXPECT_TRUE(archiveOf(opened)->isDisplayed);

  controller().newDocument();
  controller().newDocument();
  controller().openDocumentWithContentsOfURL(makeZip("b.zip"), true, nullptr);
  clock.advance(1ms);
  // One opened archive, two untitled ones and b.zip make four: with two untitled archives open,
  // neither is closed.
  EXPECT_EQ(controller().documents().size(), 4);
}

TEST_F(Controller, NewArchivesTakeTheDefaultFormatAndAFolderOfTheirOwn) {
  launch();
  const struct { int format; QString name; } cases[] = {{0, "Untitled.zip"}, {1, "Untitled.zipx"}, {2, "Untitled.lha"},
                                                        {7, "Untitled"}};
  for (const auto& c : cases) {
    // Format 7 gives a name with no extension, yet a file still has to exist at that path.
    UserDefaults::standard().setInteger("prefsDefaultFormat", c.format);
    Document* d = controller().newDocument();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(QFileInfo(d->filePath()).fileName(), c.name);
    EXPECT_TRUE(QFileInfo(d->filePath()).isFile());
    ASSERT_NE(vc(d), nullptr);
    EXPECT_TRUE(vc(d)->isTempArchive());
  }
  // Two archives in one millisecond (the fake clock stands still) get two folders.
  UserDefaults::standard().setInteger("prefsDefaultFormat", 0);
  Document* x = controller().newDocument();
  Document* y = controller().newDocument();
  const QString fx = QFileInfo(x->filePath()).absolutePath(), fy = QFileInfo(y->filePath()).absolutePath();
  EXPECT_NE(fx, fy);
  // The folder's name is a number of milliseconds. A number already taken is raised by one, so y's
  // folder is x's plus one.
  EXPECT_EQ(QFileInfo(fy).fileName().toLongLong(), QFileInfo(fx).fileName().toLongLong() + 1);
  // The clock has not moved since the four archives of the loop, which took now to now + 3. That
  // leaves now + 4 for x and now + 5 for y.
  EXPECT_EQ(QFileInfo(fx).fileName().toLongLong(), clock.now().toMSecsSinceEpoch() + 4);
  // The recent list never shows an untitled archive.
  EXPECT_TRUE(controller().recentDocuments().isEmpty());
  qvtest::SaveScreens(x->windowForSheet(), "controller-new-archive");
}

TEST_F(Controller, ATemporaryRootThatRefusesTheFolderGivesAnAlertAndNoDocument) {
  launch();
  // Whatever is at the path is removed first, because an existing folder could not be opened as a
  // file. The plain file then put there makes creating the folder fail.
  QDir(tempRoot() + "/QuovaNewZipTempSubFolder").removeRecursively();
  QFile blocker(tempRoot() + "/QuovaNewZipTempSubFolder");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  prompter.expectAlert("QuovaNewZipTempSubFolder", "OK");
  EXPECT_EQ(controller().newDocument(), nullptr);
  EXPECT_TRUE(controller().documents().isEmpty());
}

TEST_F(Controller, SavedViewTypeShowsNewAndJobArchives) {
  launch();
  // 0 icons, 1 list, 2 tree, 3 flow, 4 flat; a job's archive never opens in the flow view.
  const struct { int saved; int untitled; int forJob; } cases[] = {{0, 0, 0}, {3, 3, 1}, {4, 4, 4}, {7, 1, 1}};
  int n = 0;
  for (const auto& c : cases) {
    UserDefaults::standard().setInteger("LastZipPaneViewType", c.saved);
    Document* untitled = controller().newDocument();
    ASSERT_NE(vc(untitled), nullptr);
    // A saved 7 is no known view, so the list, 1, is shown instead. The flow view, 3, is kept for
    // an untitled archive.
    EXPECT_EQ(vc(untitled)->shownViewType(), c.untitled) << c.saved;
    // Saved again so that the job's archive starts from the same value, whatever the untitled
    // archive's window did to it.
    UserDefaults::standard().setInteger("LastZipPaneViewType", c.saved);
    // Each round takes a new path, because a job that adds and replaces gets no document where an
    // archive already exists.
    BackupJob j{filesDir() + QString("/job%1.zip").arg(n++), BackupJob::AddAndReplace, {}, {}};
    Document* forJob = controller().newDocumentWithBackup(j, true);
    ASSERT_NE(vc(forJob), nullptr);
    EXPECT_TRUE(archiveOf(forJob)->creatFromJob);
    // For a saved 3 the job's archive has to report 1 both as its view type and as the view shown,
    // so the flow view is replaced in both places.
    EXPECT_EQ(vc(forJob)->viewType(), c.forJob) << c.saved;
    EXPECT_EQ(vc(forJob)->shownViewType(), c.forJob) << c.saved;
  }
}

TEST_F(Controller, SplitArchiveNames) {
  const QString dir = filesDir();
  // Zip names are judged by their neighbours: a.zip has a.z01 and is split, b.zip has none and is
  // not. No rar or 7z file is made, so those names are judged by their text alone.
  for (const char* name : {"a.zip", "a.z01", "b.zip", "c.ZIP", "c.z01", "d.zipx", "d.zx01"}) makeFile(name);
  const struct { QString name; bool split; } cases[] = {
      {"a.zip", true},       {"a.part2.rar", true},  {"a.r00.rar", true},  {"a.7z.001", true},  {"d.zipx", true},
      {"a.r01.RAR", true},   {"a.part0.rar", false}, {"b.zip", false},     {"c.ZIP", false},    {"a.rar", false},
      {"a.partx.rar", false}, {"a.rx.rar", false},   {"a.7z.000", false},  {"a.tar.001", false},
      // Numbers too long for an integer still count as numbers.
      {"a.part99999999999999999999999.rar", true}, {"a.7z.18446744073709551616", true},
  };
  // Zero is treated differently by each form: part0 and 7z.000 are not split names, while r00 is.
  for (const auto& c : cases)
    EXPECT_EQ(QXDocumentController::isSplitFileOrExistSplitFile(dir + "/" + c.name), c.split) << c.name.toStdString();
}

TEST_F(Controller, RecentJobsHoldEightKeepTheirPlaceAndMissingOnesAreReported) {
  launch();
  QStringList jobs;
  // Nine jobs, j0 to j8, are one more than the list holds, so the first has to drop out.
  for (int i = 0; i < 9; ++i) jobs << job(QString("j%1.qjf").arg(i), filesDir() + QString("/o%1.zip").arg(i), 0, {});
  tools.runJobs = false;
  for (int i = 0; i < 9; ++i) controller().runBackup(jobs[i], true, "ToolsMenu");
  clock.advance(1s);
  // The list runs from oldest to newest: mid(1) is j1 to j8, with j0 gone.
  EXPECT_EQ(QXDocumentController::recentBackups(), jobs.mid(1));
  controller().runBackup(jobs[3], true, "ToolsMenu");  // a rerun keeps its place
  clock.advance(1s);
  EXPECT_EQ(QXDocumentController::recentBackups(), jobs.mid(1));

  // A job file that went away leaves the list with the could-not-be-found alert.
  QFile::remove(jobs[5]);
  prompter.expectAlert("Quova", "OK");
  controller().runBackup(jobs[5], true, "ToolsMenu");
  clock.advance(1s);
  // The missing job is dropped from the list as well as reported, so it is not offered again.
  EXPECT_FALSE(QXDocumentController::recentBackups().contains(jobs[5]));
  EXPECT_TRUE(prompter.log().join("\n").contains("could not be found:\n\n'" + jobs[5] + "'."));
  // The single record comes from the loop above. The second call found no file and never reached
  // the tool host.
  EXPECT_EQ(tools.calls.count("runBackup " + jobs[5] + " YES ToolsMenu"), 1);  // only the run before

  controller().clearRecentBackup();
  EXPECT_TRUE(QXDocumentController::recentBackups().isEmpty());
}

TEST_F(Controller, AnInvalidJobOpenedForEditingIsReportedOneSecondLater) {
  launch();
  const QString bad = makeFile("bad.qjf", "not a job");
  // The bad file is put in the recent list first; without that, the later check that it has left
  // the list would prove nothing.
  controller().addRecentBackup(bad);
  panels.answer({true, {bad}, filesDir()});
  controller().presentPanelToEditBackupJob(QXDocumentController::Sender::Button);
  ASSERT_EQ(panels.requests().size(), 1);
  EXPECT_EQ(panels.requests()[0].allowedExtensions, QStringList{"qjf"});
  // The wizard is made, asked whether the job is invalid and closed, without being shown. The
  // Button sender is recorded as Ribbon, the MenuItem sender as ToolsMenu.
  EXPECT_TRUE(tools.calls.contains("backupWizard initwithBackupFile " + bad + " setSource Ribbon isInvalid close"));
  // One millisecond short of the second, nothing may have been asked. The alert is expected only
  // from here on, so the next millisecond alone has to bring it.
  clock.advance(999ms);
  EXPECT_EQ(prompter.log().size(), 0);
  prompter.expectAlert("Quova", "OK");
  clock.advance(1ms);
  EXPECT_TRUE(prompter.log().join("\n").contains("'" + bad + "' does not appear to be a valid job specifications file."));
  EXPECT_FALSE(QXDocumentController::recentBackups().contains(bad));

  controller().presentPanelToCreateBackupJob(QXDocumentController::Sender::MenuItem);
  EXPECT_TRUE(tools.calls.contains("backupWizard init setSource ToolsMenu showModal"));
}

TEST_F(Controller, FullScreenIsLeftBeforeAJobRuns) {
  launch();
  tools.runJobs = false;
  Document* a = controller().openDocumentWithContentsOfURL(makeZip("a.zip"), true, nullptr);
  QWidget* w = a->windowForSheet();
  w->showFullScreen();
  // The window is made the application's active one explicitly, so that the test does not depend
  // on a window manager to do it.
  QApplication::setActiveWindow(w);
  const QString j = job("j.qjf", filesDir() + "/o.zip", 0, {});
  panels.answer({true, {j}, filesDir()});
  controller().presentPanelToRunBackupJob(QXDocumentController::Sender::MenuItem);
  // Half way through the second the window has left full screen but the job has not started; the
  // other 500 ms start it.
  clock.advance(500ms);
  EXPECT_FALSE(w->isFullScreen());
  EXPECT_FALSE(tools.calls.contains("runBackup " + j + " YES ToolsMenu"));
  clock.advance(500ms);
  EXPECT_TRUE(tools.calls.contains("runBackup " + j + " YES ToolsMenu"));
}

TEST_F(Controller, AJobWhoseArchiveCannotOpenTouchesNoOtherArchive) {
  launch();
  const QString other = makeZip("other.zip");
  controller().openDocumentWithContentsOfURL(other, true, nullptr);
  // The digest is taken while the other archive is open, so a failed job that wrote to the wrong
  // document would change it.
  const QByteArray before = sha256(other);
  // An update needs an archive to update. With none at the path the result is null, and the one
  // open document stays the only one.
  EXPECT_EQ(controller().newDocumentWithBackup({filesDir() + "/missing.zip", BackupJob::Update, {}, {}}, false), nullptr);
  EXPECT_EQ(sha256(other), before);
  EXPECT_EQ(controller().documents().size(), 1);
}

TEST_F(Controller, AJobsNewArchiveIsMadeOnlyWhereNothingIs) {
  launch();
  // The job runner builds a new archive at a fresh path and puts it in place itself: an archive
  // already at the path is never removed here.
  const QString zip = makeZip("backup.zip");
  const QByteArray before = sha256(zip);
  EXPECT_EQ(controller().newDocumentWithBackup({zip, BackupJob::AddAndReplace, {}, {}}, false), nullptr);
  EXPECT_EQ(sha256(zip), before);
  // A copy moved aside or a half-written archive under a dot name beside backup.zip would show up
  // here.
  EXPECT_TRUE(hiddenSiblings(filesDir()).isEmpty());
  Document* fresh = controller().newDocumentWithBackup({filesDir() + "/fresh.zip", BackupJob::AddAndReplace, {}, {}}, false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(archiveOf(fresh)->creatFromJob);
  EXPECT_TRUE(controller().documents().contains(fresh));
}

TEST_F(Controller, DeletionScheduleFailuresOfferIgnoreAndDetails) {
  launch();
  controller().runScheduleForDeletion();
  // With no failures the schedule is cleared in the same call, with no alert and no wait; nil
  // stands for keeping nothing back.
  EXPECT_EQ(tools.calls, (QStringList{"doScheduleForDeletion", "removeScheduledItemsBeforeCurrentTime nil"}));

  tools.failedDeletions = {{"/x/a", "busy"}, {"/x/b", "gone"}};
  for (const QString answer : {"Ignore", "Details"}) {
    tools.calls.clear();
    controller().runScheduleForDeletion();
    // Only the deletion has run so far. The alert waits for the clock, which is why its answer can
    // still be queued after the call.
    EXPECT_EQ(tools.calls, QStringList{"doScheduleForDeletion"});
    prompter.expectAlert("Failed to delete files/folders in the Deletion Schedule list.", answer);
    clock.advance(1s);
    // Ignore clears the whole schedule, failed items included. Details keeps /x/a and /x/b on it,
    // hands over their failures and opens the details window.
    if (answer == QString("Ignore")) {
      EXPECT_EQ(tools.calls.mid(1), QStringList{"removeScheduledItemsBeforeCurrentTime nil"});
    } else {
      EXPECT_EQ(tools.calls.mid(1), (QStringList{"removeScheduledItemsBeforeCurrentTime keeping /x/a,/x/b",
                                                 "addFailedInfo /x/a,/x/b", "failedDetailWindow showModal"}));
    }
  }
  EXPECT_TRUE(prompter.log().join("\n").contains("/x/a\n/x/b\n"));
}

TEST_F(Controller, SharingWizardDuplicateFinderAndEmailEntryPoints) {
  launch();
  controller().startVaultsendFromScriptWithFiles({"/f/1", "/f/2"});
  controller().startVaultsendFromScriptWithFiles({"/f/3"});
  controller().resetVaultsendController();
  controller().presentPanelToRunVaultsend();
  // The first call makes the wizard with its files and brings it to the front. The second only
  // brings it forward, and /f/3 is not recorded. After the reset a new wizard is made, this time
  // without files.
  EXPECT_EQ(tools.calls, (QStringList{"vaultsend initWithFiles /f/1,/f/2", "vaultsend front", "vaultsend front",
                                      "vaultsend init", "vaultsend front"}));
  tools.calls.clear();
  controller().runDuplicateFileFinder("/t/task.qdff");
  controller().presentPanelToDuplicateFileFinder();
  EXPECT_EQ(tools.calls, (QStringList{"duplicateFinder initWithBgtFile /t/task.qdff", "runWithCompletionBlock",
                                      "removeStartDate", "duplicateFileFinderWindow beginModalSession"}));

  // The picture is added, resized, to the new archive shown in its window, which then e-mails it.
  const QString picture = filesDir() + "/p/a.jpg";
  QDir().mkpath(QFileInfo(picture).path());
  QImage image(1600, 1200, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(picture, "JPG"));
  // The last value is the photo size, so this picture goes through the resize step before it is
  // added.
  tools.zipAndEmailChoice = ZipAndEmailChoice{"application/zip", "zip", {picture}, QFileInfo(picture).path(), "", 3};
  controller().newArchiveAndEmail();
  ASSERT_EQ(controller().documents().size(), 1);
  Document* d = controller().documents().first();
  EXPECT_EQ(QFileInfo(d->filePath()).fileName(), "Zipped Attachments.zip");
  EXPECT_TRUE(QFileInfo(d->filePath()).absolutePath().contains("QuovaNewZipTempSubFolder/QuovaMacZipNEmail."));
  ASSERT_NE(vc(d), nullptr);
  EXPECT_TRUE(vc(d)->emailAfterSuccessfulAdd());
  EXPECT_TRUE(d->windowForSheet()->isVisible());
  // The resize run, then the add, then the mail.
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 1 && !controller().isBusy(); }, 20000));
  QProcess unzip;
  // The Z1 option prints one entry name to a line. The bare a.jpg shows that the folder p is not
  // stored in the archive.
  unzip.start("unzip", {"-Z1", d->filePath()});
  ASSERT_TRUE(unzip.waitForFinished());
  EXPECT_EQ(QString::fromUtf8(unzip.readAllStandardOutput()).trimmed(), "a.jpg");
  EXPECT_EQ(mail.messages().first().attachments, QStringList{d->filePath()});
  Document* shared = controller().newDocumentForVaultsend("share.zip");
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(QFileInfo(shared->filePath()).fileName(), "share.zip");
  EXPECT_FALSE(QFileInfo::exists(QFileInfo(shared->filePath()).absolutePath() + "/Untitled.zip"));
  // The shared archive is not among the controller's documents, so the count still covers only the
  // e-mailed one, and the test has to delete the shared one itself.
  EXPECT_EQ(controller().documents().size(), 1);
  // A name that is not one component stays inside the new folder.
  const QString folder = QFileInfo(shared->filePath()).absolutePath();
  delete shared;
  Document* climbing = controller().newDocumentForVaultsend("../../escape.zip");
  ASSERT_NE(climbing, nullptr);
  // Each slash becomes an underscore, so ../../escape.zip is a single file name that cannot climb
  // out of its folder.
  EXPECT_EQ(QFileInfo(climbing->filePath()).fileName(), ".._.._escape.zip");
  // The parent of the first shared archive's folder is the common root. The new archive has to lie
  // below that root and not directly in it.
  EXPECT_NE(QFileInfo(climbing->filePath()).absolutePath(), QFileInfo(folder).absolutePath());
  EXPECT_TRUE(QFileInfo(climbing->filePath()).absolutePath().startsWith(QFileInfo(folder).absolutePath()));
  delete climbing;
  // The e-mailed archive was never saved: its window asks, and Don't Save lets it go.
  prompter.expect({"dialog", "CloseSaveWindow", "0", {}});
  EXPECT_TRUE(d->windowForSheet()->close());
}

// The photo size chosen in the zip-and-e-mail panel: the pictures are shrunk into copies, which the
// window adds and mails; the chosen files stay as they were, and the copies go. Full size adds the
// files byte for byte.
TEST_F(Controller, ZipAndEmailShrinksThePicturesIntoCopiesFirst) {
  launch();
  const QString folder = filesDir() + "/photos";
  QDir().mkpath(folder);
  QImage image(1600, 1200, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(folder + "/a.png", "PNG"));
  makeFile("photos/notes.txt", "notes");
  const QByteArray before = sha256(folder + "/a.png");
  struct Case {
    int quality;
    QSize size;
  } cases[] = {{3, {1280, 960}}, {6, {640, 480}}, {0, {1600, 1200}}};
  // The mail double keeps its messages from round to round, so each round waits for one more than
  // the rounds before it.
  int mailed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    tools.zipAndEmailChoice = ZipAndEmailChoice{"application/zip", "zip", {folder + "/a.png", folder + "/notes.txt"},
                                                folder, "", c.quality};
    controller().newArchiveAndEmail();
    ASSERT_EQ(controller().documents().size(), 1);
    Document* d = controller().documents().first();
    // The mail alone is not enough: the controller must also be idle, or the work folders checked
    // below might still be in use.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == mailed + 1 && !controller().isBusy(); }, 20000));
    ++mailed;
    EXPECT_EQ(mail.messages().last().attachments, QStringList{d->filePath()});
    // Each size unpacks into a folder of its own, so a picture left by an earlier round cannot be
    // measured by mistake.
    const QString out = qvtest::TestRoot() + "/out" + QString::number(c.quality);
    QDir().mkpath(out);
    QProcess unzip;
    unzip.start("unzip", {"-q", "-o", d->filePath(), "-d", out});
    ASSERT_TRUE(unzip.waitForFinished());
    QStringList names = QDir(out).entryList(QDir::Files);
    EXPECT_EQ(names, (QStringList{"a.png", "notes.txt"}));
    EXPECT_EQ(QImage(out + "/a.png").size(), c.size);
    // Checks both directions: at size 0 the digests have to match, and at 3 and 6 they have to
    // differ.
    EXPECT_EQ(sha256(out + "/a.png") == before, c.quality == 0);
    EXPECT_EQ(sha256(folder + "/a.png"), before) << "the chosen picture is left as it was";
    EXPECT_TRUE(QDir(TemporaryFolders::directory()).entryList({"qvRO.*", "qvFO.*"}, QDir::Dirs).isEmpty());
    prompter.expect({"dialog", "CloseSaveWindow", "0", {}});
    EXPECT_TRUE(d->windowForSheet()->close());
    // The document may leave the list only after the window has closed. The next round expects
    // exactly one document, so it must not start earlier.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller().documents().isEmpty(); }, 5000));
  }
}

// The filter chosen in the zip-and-e-mail panel decides what is zipped and mailed.
TEST_F(Controller, ZipAndEmailTakesOnlyWhatPassesTheChosenFilter) {
  launch();
  // Two filters are stored, and the index counts from zero: 1 picks the second, which takes *.txt
  // and leaves out *.log.
  UserDefaults::standard().setObject(
      "Filter", QVariantList{QVariantMap{{"IncludeFilterList", QStringList{"*.*"}}, {"ExcludeFilterList", QStringList{}}},
                             QVariantMap{{"IncludeFilterList", QStringList{"*.txt"}}, {"ExcludeFilterList", QStringList{"*.log"}}}});
  const QString folder = filesDir() + "/mixed";
  QDir().mkpath(folder + "/docs");
  for (const QString name : {"a.txt", "b.log", "docs/c.txt", "docs/d.log"}) {
    QFile f(folder + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(name.toUtf8());
  }
  ZipAndEmailChoice choice{"application/zip", "zip", {folder + "/a.txt", folder + "/b.log", folder + "/docs"}, folder, "", 0};
  choice.filterIndex = 1;
  tools.zipAndEmailChoice = choice;
  controller().newArchiveAndEmail();
  ASSERT_EQ(controller().documents().size(), 1);
  Document* d = controller().documents().first();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mail.count() == 1; }, 20000));
  QProcess unzip;
  unzip.start("unzip", {"-Z1", mail.messages().first().attachments.value(0)});
  ASSERT_TRUE(unzip.waitForFinished());
  QStringList names = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  names.sort();
  // The filter reaches into the chosen folder: docs/c.txt stays and docs/d.log goes, as b.log does
  // at the top. The folder's own entry, docs/, is kept although it matches no pattern. The names
  // were sorted, so the order in the archive does not matter.
  EXPECT_EQ(names, (QStringList{"a.txt", "docs/", "docs/c.txt"}));
  EXPECT_TRUE(QDir(TemporaryFolders::directory()).entryList({"qvFO.*"}, QDir::Dirs).isEmpty())
      << "the filter step's copies are removed";
  prompter.expect({"dialog", "CloseSaveWindow", "0", {}});
  EXPECT_TRUE(d->windowForSheet()->close());
}

TEST_F(Controller, QuitSkipsBurnedArchivesAndStopsAtABusyOne) {
  launch();
  Document* burned = controller().openDocumentWithContentsOfURL(makeZip("a.zip"), true, nullptr);
  Document* busy = controller().openDocumentWithContentsOfURL(makeZip("b.zip"), true, nullptr);
  // Opening keeps the queues busy for a while. Waiting first makes the held block the only reason
  // for the refusal below.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller().isBusy(); }, 20000));
  archiveOf(burned)->burnedToDisc = true;
  std::atomic<bool> release{false};
  hold(busy, release);
  // The burned archive's window is never asked; the busy one's says why it stays.
  prompter.expectAlert("Warning", "OK");
  // The refusal leaves both windows open, not just the busy one.
  EXPECT_FALSE(controller().tryCloseAllWindows());
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(controller().documents().size(), 2);
  release = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller().isBusy(); }, 20000));
  // With the queue free the same call succeeds: b.zip closes without a question, and the burned
  // archive stays open without making the result false.
  EXPECT_TRUE(controller().tryCloseAllWindows());
  EXPECT_EQ(controller().documents(), QList<Document*>{burned});
}

TEST_F(Controller, OpenPanelOffersTheArchiveTypes) {
  launch();
  panels.answer({true, {makeZip("a.zip")}, filesDir()});
  controller().openDocument();
  ASSERT_EQ(panels.requests().size(), 1);
  const QStringList ext = panels.requests()[0].allowedExtensions;
  for (const char* e : {"zip", "zipx", "lzh", "rar", "7z", "gz", "tgz", "tar", "Z", "tz", "taz", "bz2", "xz", "txz",
                        "vhd", "vmdk"})
    EXPECT_TRUE(ext.contains(e)) << e;
  // Job files have their own panels, so this one must not offer them.
  EXPECT_FALSE(ext.contains("qjf"));
  EXPECT_EQ(openPaths(), QStringList{filesDir() + "/a.zip"});
  // Unlike an untitled archive, one opened from the panel does join the recent documents.
  EXPECT_EQ(controller().recentDocuments(), QStringList{filesDir() + "/a.zip"});

  // The panel itself, for review.
  PanelRequest request;
  request.title = "Open";
  request.directory = filesDir();
  request.allowedExtensions = ext;
  PanelDialog dialog(request, nullptr);
  dialog.resize(720, 480);
  qvtest::SaveScreens(&dialog, "controller-open-panel");
}
