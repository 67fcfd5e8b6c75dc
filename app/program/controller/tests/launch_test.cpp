// Start-up: the eighteen launch steps in order with the calls they make, files opened before the
// controller is ready held and opened after it in order, one empty archive for a plain start and only
// the given archives otherwise, the install checks that end the launch, and the drop batches on the
// fake clock.
#include <QDateTime>
#include <QStandardPaths>
#include <QListWidget>
#include <QMainWindow>

#include "platform/ValueTransformers.h"
#include "program/controller/tests/ShellFixture.h"
#include "stratoline/CloudServiceFactory.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingDropWindow.h"
#include "testsupport/doubles/RecordingShellHost.h"
#include "ui/updates/QXUpdateNotificationController.h"

using namespace quova;
using namespace std::chrono_literals;
using qvtest::TallyportRecorder;

namespace {

// Drives a QXAppDelegate through its launch callbacks against recording doubles, then reads the
// outcome from the recorded steps, the open documents, the answered alerts and the count of quits.
// A test first sets the defaults and the host's answers, then makes the delegate, then calls
// applicationDidFinishLaunching, because the launch acts on those values as it runs. Files go in
// through openFiles either before, during or after that call, and the moment decides whether they
// are held or handled. Waiting is done by moving the fixture's fake clock, so the timing checks
// are exact to the millisecond.
class Launch : public qvtest::ShellFixture {};

}  // namespace

TEST_F(Launch, RunsTheEighteenStepsInOrderWithTheirCalls) {
  // A build with an update host (a default build has none, and arms no reminder).
  UserDefaults::standard().setObject("updateHostURL", "https://updates.quova.test");
  makeDelegate();
  // Marks the start as one that brings documents, which keeps the launch from making an untitled
  // archive; the plain start test leaves this call out.
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  const QStringList expected = {
      "1 open documents event", "2 uninstall old version", "  uninstallOldVersion", "3 duplicate install check",
      "  isAppDuplicateInstalled", "4 install pattern", "  appInstallPattern", "5 applications path",
      "6 update install", "7 application name", "8 application menu titles", "9 first use and installation",
      "10 ready to handle archives", "11 update reminder", "12 deferred opens",
      "13 recent backups menu", "  updateRecentBackup", "14 clear temporary folders", "15 reopen path after save",
      "16 usage analytics launch", "17 duplicate finder running list",
      "  clearDuplicateFinderRunningList", "18 locale"};
  // The host notes steps and calls in one list, the calls indented under the step that made them,
  // so comparing the whole list catches a missing, extra or moved entry.
  EXPECT_EQ(hooks.steps(), expected);
  // Step 11 armed the update reminder a day ahead.
  EXPECT_TRUE(delegate->updateController()->isReminderArmed());
  // Each name must resolve to a transformer once the launch is over; the streamed name tells which
  // lookup came back null.
  for (const char* name : {"QXBytesToReadableString", "QXBytesToReadableNumber", "QXBytesToReadableUnit",
                           "QXBytesToReadableDetailedString", "QXAttributedFilename", "QXArchiveDescription",
                           "QXArchiveIcon", "QXDateToReadableString", "QXDocumentArrayToEditablePathArray"})
    EXPECT_TRUE(ValueTransformers::valueTransformerForName(name)) << name;
  EXPECT_TRUE(controller().readyToHandleArchives());
  EXPECT_EQ(delegate->appName(), "Quova");
  EXPECT_EQ(Stratoline::CloudServiceFactory::appName(), "Quova");
  QStringList titles;
  for (auto* a : delegate->applicationMenu()->actions())
    if (!a->isSeparator()) titles << a->text();
  EXPECT_EQ(titles, (QStringList{"About Quova", "Hide Quova", "Quit Quova"}));
  // The pair of checks tells a stored empty dictionary from a key that was never written.
  EXPECT_TRUE(UserDefaults::standard().hasUserValue("ReopenPathAfterSave"));
  EXPECT_TRUE(UserDefaults::standard().dictionaryForKey("ReopenPathAfterSave").isEmpty());
}

TEST_F(Launch, FilesOpenedBeforeTheControllerIsReadyOpenAfterItInOrder) {
  const QString a = makeZip("a.zip"), b = makeZip("b.zip"), c = makeZip("c.zip");
  // A host that lets the test act in the middle of the launch. The base call comes first, so the
  // step is already recorded when the callback runs.
  struct Hooks : RecordingShellHost {
    std::function<void(int)> onStep;
    void launchStep(int step, const QString& name) override {
      RecordingShellHost::launchStep(step, name);
      if (onStep) onStep(step);
    }
  } stepHooks;
  // Built by hand because the test needs its own host, so the quit handler has to be set here as
  // well.
  delegate = std::make_unique<QXAppDelegate>(&stepHooks);
  delegate->setQuitHandler([this] { ++quits; });
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->openFiles({a, b});
  // Starts at -1 so that a launch that never reaches step 10 cannot pass for one that had 0
  // documents open there.
  int openAtStep10 = -1;
  stepHooks.onStep = [&](int step) {
    // Step 9 comes before the controller is made ready in step 10, so c must join the held files
    // behind a and b rather than open at once.
    if (step == 9) delegate->openFiles({c});  // arrives while the launch is still running
    if (step == 10) openAtStep10 = static_cast<int>(controller().documents().size());
  };
  // Only two files are held here, since c is not sent until the launch reaches step 9.
  EXPECT_EQ(delegate->deferredArchives(), (QStringList{a, b}));
  delegate->applicationDidFinishRestoringWindows();
  delegate->applicationDidFinishLaunching();
  // Becoming ready opens nothing by itself; the held files wait for step 12, the deferred opens.
  EXPECT_EQ(openAtStep10, 0);
  EXPECT_EQ(openPaths(), (QStringList{a, b, c}));
  EXPECT_TRUE(delegate->deferredArchives().isEmpty());
  EXPECT_EQ(controller().documents()[0]->windows().size(), 1);
  qvtest::SaveScreens(controller().documents()[0]->windowForSheet(), "archive-standin-window");
}

TEST_F(Launch, PlainStartShowsOneEmptyUntitledArchiveOfTheDefaultFormat) {
  // An empty ext stands for a format that gives the file no suffix at all.
  const struct { int format; const char* ext; } cases[] = {{0, "zip"}, {1, "zipx"}, {2, "lha"}, {7, ""}};
  for (const auto& c : cases) {
    UserDefaults::standard().setInteger("prefsDefaultFormat", c.format);
    makeDelegate();
    delegate->applicationDidFinishRestoringWindows();
    delegate->applicationDidFinishLaunching();
    ASSERT_EQ(controller().documents().size(), 1) << c.format;
    const QString path = controller().documents()[0]->filePath();
    // Format 1 gives "Untitled" + "." + "zipx", so Untitled.zipx. For format 7 the first character
    // of ext is the terminator, so not even the dot is added and the name stays Untitled.
    const QString expected = QString("Untitled") + (*c.ext ? QString(".") + c.ext : QString());
    EXPECT_EQ(QFileInfo(path).fileName(), expected);
    const QString folder = QFileInfo(path).dir().dirName();
    // The folder is named after the fake clock in milliseconds, which still reads the same here
    // because nothing has advanced it since the launch.
    EXPECT_EQ(folder, QString::number(clock.now().toMSecsSinceEpoch()));
    EXPECT_EQ(QFileInfo(path).dir().absolutePath(),
              TemporaryFolders::directory() + "/QuovaNewZipTempSubFolder/" + folder);
    EXPECT_TRUE(QFileInfo(path).isFile());
    // The file exists on disk but holds no bytes yet, so an untitled archive is a real path with
    // nothing in it.
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_EQ(controller().documents()[0]->windows().size(), 1);
    if (c.format == 0) qvtest::SaveScreens(controller().documents()[0]->windowForSheet(), "untitled-archive-window");
    delegate.reset();
    // Objects passed to deleteLater go only when their event is delivered. No event loop runs
    // between the cases, so this delivers those events before the next delegate is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // One millisecond is enough to give the next case a folder name of its own.
    clock.advance(1ms);
  }
}

TEST_F(Launch, StartWithTwoArchivesShowsThoseTwoOnly) {
  const QString a = makeZip("a.zip"), b = makeZip("b.zip");
  makeDelegate();
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->openFiles({a, b});
  delegate->applicationDidFinishRestoringWindows();
  delegate->applicationDidFinishLaunching();
  EXPECT_EQ(openPaths(), (QStringList{a, b}));
  // Both files are archives, so they become documents and none is passed on to a drop window.
  EXPECT_TRUE(delegate->dragNDropControllers().isEmpty());
}

// Three launches run one after the other and the quit count carries over, so it must read 1, 2 and
// 3.
TEST_F(Launch, ADuplicateInstallationOrADeclinedUpdateEndsTheLaunch) {
  hooks.duplicateInstalled = true;
  // The alert's answer is queued before the launch, which asks for it while it runs.
  prompter.expectAlert("Error installing application to the applications folder.", "OK");
  makeDelegate();
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  EXPECT_EQ(quits, 1);
  // The launch stopped at the duplicate check in step 3, so step 10 never made the controller
  // ready.
  EXPECT_FALSE(controller().readyToHandleArchives());

  RecordingShellHost update;
  update.installPattern = 2;  // this copy is newer and runs from elsewhere than the installed location
  // Destroys the old delegate first; assignment alone would build the new one while the old was
  // still alive.
  delegate.reset();
  delegate = std::make_unique<QXAppDelegate>(&update);
  delegate->setQuitHandler([this] { ++quits; });
  prompter.expectAlert("Update Quova From App Installation?", "Cancel");
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  EXPECT_EQ(quits, 2);
  // Declining in step 6 ends the launch before step 11, which would have armed the reminder.
  EXPECT_FALSE(delegate->updateController()->isReminderArmed());

  RecordingShellHost running;
  running.installPattern = 2;
  running.runningTwice = true;
  delegate.reset();
  delegate = std::make_unique<QXAppDelegate>(&running);
  delegate->setQuitHandler([this] { ++quits; });
  // Continue accepts the update, but the copy still running brings up a second alert, and this
  // launch ends in a quit too.
  prompter.expectAlert("Update Quova From App Installation?", "Continue");
  prompter.expectAlert("Quova is Open", "OK");
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  EXPECT_EQ(quits, 3);
}

TEST_F(Launch, FirstUseIsOfferedOnlyOutsideTheInstalledLocation) {
  hooks.installPattern = 0;
  hooks.askFirstUse = true;
  makeDelegate();
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  EXPECT_TRUE(hooks.calls().contains("presentFirstUse"));
  EXPECT_FALSE(hooks.calls().contains("setInstallInfo"));

  RecordingShellHost installed;
  installed.installPattern = 3;
  // The default must equal the folder above the test binary for this program to count as the
  // installed copy. cleanPath resolves the "..", so /x/build/bin/.. is stored as /x/build.
  UserDefaults::standard().setObject("QuovaInstalledLocation", QDir::cleanPath(QCoreApplication::applicationDirPath() + "/.."));
  delegate.reset();
  delegate = std::make_unique<QXAppDelegate>(&installed);
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  EXPECT_TRUE(installed.calls().contains("setInstallInfo"));
  EXPECT_FALSE(installed.calls().contains("firstUseAskMeNextTime"));
}

TEST_F(Launch, AStartForAScriptShowsNoFirstUsePage) {
  hooks.installPattern = 0;
  hooks.askFirstUse = true;
  makeDelegate();
  delegate->setLaunchedWithOpenDocuments(true);
  // The only difference from the first launch of the previous test, where the same two host
  // answers do bring up the page.
  delegate->setLaunchedForScript(true);
  delegate->applicationDidFinishLaunching();
  EXPECT_FALSE(hooks.calls().contains("presentFirstUse"));
}

TEST_F(Launch, AnalyticsSettingsAreCopiedAndTheLaunchEventSent) {
  const QString etc = qvtest::TestRoot() + "/etc-quova";
  QDir().mkpath(etc);
  QFile ini(etc + "/tallyport.ini");
  ini.open(QIODevice::WriteOnly);
  ini.write("TRACKING_ENVIRONMENT=Test\n");
  ini.close();
  UserDefaults::standard().setObject("QuovaSystemConfigFolder", etc);
  UserDefaults::standard().setBool("AnalyticsDoNotSend", false);
  // The helper is a single shared object, so it is told to read the setting again after the
  // default has changed.
  QXTallyportHelper::sharedQXTallyportHelper().readOptOut();
  TallyportRecorder::shared().initializeAnswer = 0;
  makeDelegate();
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  QFile copy(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Vantu/Tallyport/tallyport.ini");
  ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
  // The copy must match the source byte for byte, including the line end.
  EXPECT_EQ(copy.readAll(), "TRACKING_ENVIRONMENT=Test\n");
  EXPECT_TRUE(delegate->productAnalyseInitSuccess());
  EXPECT_EQ(TallyportRecorder::shared().calls().first(), "initialize Quova Quova Mac");
  ASSERT_EQ(TallyportRecorder::shared().events().size(), 1);
  EXPECT_EQ(TallyportRecorder::shared().events().first().name, "application.launched");
  EXPECT_EQ(TallyportRecorder::shared().events().first().data, "vid=SGY3|x-at=SGY3|");
}

TEST_F(Launch, WithTheOptOutAtLaunchNoEventReachesTheLibrary) {
  UserDefaults::standard().setBool("AnalyticsDoNotSend", true);
  QXTallyportHelper::sharedQXTallyportHelper().readOptOut();
  TallyportRecorder::shared().initializeAnswer = 0;
  makeDelegate();
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  // Opting out holds back the events but not the library's initialization, which still succeeds.
  EXPECT_TRUE(delegate->productAnalyseInitSuccess());
  EXPECT_TRUE(TallyportRecorder::shared().events().isEmpty());
  delegate->terminateApplication();
  // Gives the termination its time on the fake clock before the quit and the release are checked.
  clock.advance(500ms);
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(TallyportRecorder::shared().events().isEmpty());
  EXPECT_EQ(TallyportRecorder::shared().calls().last(), "release");
}

TEST_F(Launch, NonArchivesArrivingTogetherShareOneDropWindow) {
  makeDelegate();
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  QStringList twelve;
  for (int i = 0; i < 11; ++i) twelve << makeFile(QString("note%1.txt").arg(i), "text");
  QDir().mkpath(qvtest::TestRoot() + "/files/folder");
  // A folder is the twelfth item, to show that folders share the batch with plain files and keep
  // their place in it.
  twelve << qvtest::TestRoot() + "/files/folder";
  delegate->openFiles(twelve);
  EXPECT_TRUE(delegate->dragNDropControllers().isEmpty());
  // Tests both sides of the 100 ms wait: at 99 ms there is no window yet, and the next millisecond
  // brings exactly one.
  clock.advance(99ms);
  EXPECT_TRUE(delegate->dragNDropControllers().isEmpty());
  clock.advance(1ms);
  ASSERT_EQ(delegate->dragNDropControllers().size(), 1);
  EXPECT_EQ(delegate->dragNDropControllers()[0]->filenames(), twelve);
  EXPECT_TRUE(controller().documents().isEmpty());
  // The cast relies on the drop windows here being the recording double; one entry, 0, means a
  // single page was recorded.
  EXPECT_EQ(static_cast<RecordingDropWindow*>(delegate->dragNDropControllers()[0])->pages, QList<int>{0});

  // Arrivals 50 ms apart join one batch; one a second later starts another window.
  const QString p = makeFile("p.pages"), q = makeFile("q.odt");
  // Moves well past the first batch so that p cannot fall into it.
  clock.advance(1s);
  delegate->openFiles({p});
  clock.advance(50ms);
  delegate->openFiles({q});
  clock.advance(1s);
  const QString r = makeFile("r.txt");
  delegate->openFiles({r});
  clock.advance(100ms);
  // The three windows are the first twelve items, then p and q together, then r alone.
  ASSERT_EQ(delegate->dragNDropControllers().size(), 3);
  EXPECT_EQ(delegate->dragNDropControllers()[1]->filenames(), (QStringList{p, q}));
  EXPECT_EQ(delegate->dragNDropControllers()[2]->filenames(), (QStringList{r}));
}

TEST_F(Launch, TwoFilesASecondApartGiveTwoWindows) {
  makeDelegate();
  delegate->setLaunchedWithOpenDocuments(true);
  delegate->applicationDidFinishLaunching();
  const QString a = makeFile("a.txt"), b = makeFile("b.txt");
  delegate->openFiles({a});
  // A second is far longer than the 100 ms wait, so the batch with a is closed before b arrives,
  // and its window stays open beside the new one.
  clock.advance(1s);
  delegate->openFiles({b});
  clock.advance(1s);
  ASSERT_EQ(delegate->dragNDropControllers().size(), 2);
  EXPECT_EQ(delegate->dragNDropControllers()[0]->filenames(), (QStringList{a}));
  EXPECT_EQ(delegate->dragNDropControllers()[1]->filenames(), (QStringList{b}));
}
