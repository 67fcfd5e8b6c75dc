// Closing an archive window: each check of the chain on `zip -r` fixtures (pending edits and a second
// close while their scan runs, a copy that cannot be removed, a busy archive keeping the copies and
// their watch, burn mode, the cloud reminder with its upload, the unsaved new archive and its dialog),
// only the last check lowering the window count, the clean-up at the close (a closing window's own
// previews stopped, another's kept), the archive file deleted
// before the close, the close-save dialog's keys and touch-bar items, and screens of the dialog and
// of each alert.
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/window/tests/AlertScreens.h"
#include "core/window/tests/ControllerRig.h"
#include "core/window/tests/KeepingPrompter.h"
#include "platform/NotificationCenter.h"
#include "platform/StringsTable.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/RecordingWindowHost.h"
#include "testsupport/doubles/ScriptedArchive.h"
#include "ui/window/QXCloseSaveWindowController.h"

using namespace quova;

namespace {

// The cloud tests count this notification to see that a Save has run its course: it comes after an
// upload that worked and after one that failed, but not after a cancelled one. The text must match
// the posted name exactly, or the counters stay at 0.
const QString kCloseAfterSave = "QXCloseApplicationAfterSaveCompletedNotification";

using qvwin::KeepingPrompter;

// Runs the close checks without a real window. The controller is the document's delegate, so a
// test asks `doc->windowShouldClose()` and reads the outcome from three places: the returned
// answer, the calls recorded in `c`, and the alerts kept in `keeping`. Where the close itself
// matters, the test calls `vc->windowWillClose()` by hand.
class CloseChainTest : public qvwin::WindowTest {
 protected:
  std::unique_ptr<QXZipArchive> doc = std::make_unique<QXZipArchive>();
  std::shared_ptr<RecordingWindowHost> c = std::make_shared<RecordingWindowHost>();
  std::shared_ptr<QXZipArchiveViewController> vc;
  // Borrowed: the controller takes ownership in `open()`, and each `open()` points this at a new
  // dialog.
  QXCloseSaveWindowController* dialog = nullptr;
  std::unique_ptr<KeepingPrompter> keeping;

  // Answers are still scripted on `prompter`; the wrapper around it also keeps each alert, so a
  // test can read its text and buttons. It is installed after the base set-up, so that a prompter
  // installed there cannot take its place.
  void SetUp() override {
    WindowTest::SetUp();
    keeping = std::make_unique<KeepingPrompter>(&prompter);
    Prompter::setShared(keeping.get());
  }
  // The controller goes before the document, because it was built on a raw pointer to it.
  // Resetting the engine host drops any factory a test installed, which may hold a reference to
  // that test's locals.
  void TearDown() override {
    vc.reset();
    doc.reset();
    QCoreApplication::processEvents();
    EngineHost::set({}, {});
    WindowTest::TearDown();
  }
  // Can be called again within a test, provided the old controller is gone before `doc` is
  // replaced. The events processed at the end let work queued by the loading and set-up run before
  // the test makes its first check.
  void open(const QString& file) {
    Load(*doc, file);
    vc = std::make_shared<QXZipArchiveViewController>(doc.get(), c);
    doc->setDelegate(vc);
    vc->setUp();
    auto d = std::make_unique<QXCloseSaveWindowController>();
    dialog = d.get();
    vc->setCloseSaveController(std::move(d));
    QCoreApplication::processEvents();
  }
  // A new archive that was never saved: the fixture in the folder of new archives.
  QString unsavedZip() {
    const QString folder = QXZipArchiveViewController::newArchiveTempFolder();
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString target = folder + "/Untitled.zip";
    // `QFile::copy` refuses to overwrite, and a looping test comes here once per case, so the file
    // of the previous pass has to go first.
    QFile::remove(target);
    EXPECT_TRUE(QFile::copy(makeZip(), target));
    return target;
  }
  // Stands for an entry the user opened in another program: a real file on disk that the
  // controller has been told to watch. Call it after `open()`, since it needs the controller.
  QString copyOfOpenedEntry(const QString& name) {
    const QString p = path("opened/" + name);
    qvdoc::WriteFile(p, "being edited");
    vc->addTemporaryOpenedFile(p);
    return p;
  }
  void saveAlertScreens(const QString& name) { qvwin::SaveLastAlertScreens(keeping->alerts, name); }
};

TEST_F(CloseChainTest, PendingEditsStartTheScanAndTheNextClosePassesIt) {
  open(makeZip());
  vc->setNeedUpdateFiles(true);
  c->filesChanged = true;
  // The double keeps the scan's completion in `pendingScan` instead of running it, so the test
  // decides when the scan ends.
  c->holdScan = true;
  const int windows = QXZipArchive::getNumberOfWindow();
  EXPECT_FALSE(doc->windowShouldClose());
  EXPECT_EQ(c->count("scanForChanges"), 1);
  // Starting the scan uses up the flag. If it stayed set, each further close would ask for another
  // scan and the window could never go.
  EXPECT_FALSE(vc->needUpdateFiles());
  // While the scan runs (and its prompts may follow), the window stays, and no second scan starts.
  EXPECT_TRUE(vc->isScanningForChanges());
  // Edits are flagged again during the scan, the case most likely to start a second one. The count
  // staying at 1 shows that the running scan holds the window by itself.
  vc->setNeedUpdateFiles(true);
  EXPECT_FALSE(doc->windowShouldClose());
  EXPECT_EQ(c->count("scanForChanges"), 1);
  // Cleared so that, once the scan ends, nothing is pending and the next close can run through to
  // the last check.
  vc->setNeedUpdateFiles(false);
  ASSERT_TRUE(c->pendingScan);
  c->pendingScan();
  EXPECT_FALSE(vc->isScanningForChanges());
  EXPECT_TRUE(doc->windowShouldClose());
  EXPECT_EQ(c->count("scanForChanges"), 1);
  // The count drops by one only now: the two refused closes above left it alone.
  EXPECT_EQ(QXZipArchive::getNumberOfWindow(), windows - 1);
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(CloseChainTest, ACopyThatCannotBeRemovedKeepsTheWindowAndNamesIt) {
  open(makeZip());
  const QString plain = copyOfOpenedEntry("notes.txt");
  // A non-empty folder where a copy was: it cannot be removed as a copy would be.
  const QString held = path("opened/Held Report.txt");
  qvdoc::WriteFile(held + "/inside", "x");
  vc->addTemporaryOpenedFile(held);
  prompter.expectAlert("File is still open", "OK");
  EXPECT_FALSE(doc->windowShouldClose());
  ASSERT_EQ(keeping->alerts.size(), 1);
  EXPECT_TRUE(keeping->alerts[0].informativeText.contains("The file Held Report.txt from this Zip file is still open"));
  // The alert gives the bare file name; the folder the copies live in must not show up in the
  // text.
  EXPECT_FALSE(keeping->alerts[0].informativeText.contains(path("opened")));
  saveAlertScreens("close-file-still-open");
  // Nothing was removed or forgotten by the check.
  EXPECT_TRUE(QFileInfo::exists(plain));
  EXPECT_EQ(vc->temporaryOpenedFiles().size(), 2);
  EXPECT_EQ(c->count("cleanFileList"), 0);
  // The other program let go: the window goes, and the copies with it.
  ASSERT_TRUE(QDir(held).removeRecursively());
  EXPECT_TRUE(doc->windowShouldClose());
  vc->windowWillClose();
  EXPECT_FALSE(QFileInfo::exists(plain));
  EXPECT_TRUE(vc->temporaryOpenedFiles().isEmpty());
  EXPECT_EQ(c->count("cleanFileList"), 1);
  EXPECT_EQ(prompter.remaining(), 0u);
}

// An extraction the engine's double holds: the archive is busy.
class WaitingOperation : public QXZipOperation {
 public:
  using QXZipOperation::QXZipOperation;

 protected:
  // Blocks inside the engine call for as long as the double holds it, which keeps the document
  // busy until the test releases "extractFiles".
  void operateOnArchive(QXZipArchive* archive) override {
    QvErrorRef error;
    setSuccess(archive->qvArchive()->extractFilesWithOptions(QvArcExtractOptions(), &error));
  }
};

TEST_F(CloseChainTest, ABusyArchiveKeepsItsWindowAndItsCopiesWatched) {
  const QString zip = makeZip();
  ScriptedArchive* engine = nullptr;
  // Installed before `open()`, because loading the archive is what asks for the document's engine.
  // `engine` is only a borrowed pointer to the first one made; the unique pointer goes to the
  // caller.
  EngineHost::set([&engine](const std::optional<std::string>& name, const std::optional<std::string>&) {
    auto a = std::make_unique<ScriptedArchive>(name.value_or(""));
    a->setMembers({{"a.txt", 1, 1}});
    a->holdCall("extractFiles");
    if (!engine) engine = a.get();  // the document's; previews make their own
    return std::unique_ptr<QvArchive>(std::move(a));
  });
  open(zip);
  ASSERT_NE(engine, nullptr);
  const QString copy = copyOfOpenedEntry("a.txt");
  auto op = std::make_shared<WaitingOperation>(doc.get());
  doc->performOperation(op);
  // Waited for with the event loop running: the call's start message hops to the main thread.
  ASSERT_TRUE(qvwin::WaitFor([&] {
    const auto calls = engine->calls();
    return std::find(calls.begin(), calls.end(), "extractFiles") != calls.end();
  }));
  ASSERT_TRUE(doc->isBusy());
  prompter.expectAlert("Warning", "OK");
  EXPECT_FALSE(doc->windowShouldClose());
  ASSERT_EQ(keeping->alerts.size(), 1);
  EXPECT_TRUE(keeping->alerts[0].informativeText.startsWith("Quova is currently busy."));
  saveAlertScreens("close-busy");
  EXPECT_TRUE(QFileInfo::exists(copy));
  EXPECT_TRUE(vc->temporaryOpenedFiles().contains(copy));
  EXPECT_EQ(c->count("cleanFileList"), 0);
  // The test must not end with the extraction still held: the operation works on `doc`, which the
  // tear-down destroys. Hence the wait for both the operation's end and an idle document.
  engine->release("extractFiles");
  ASSERT_TRUE(qvwin::WaitFor([&] { return op->isFinished() && !doc->isBusy(); }));
  QTest::qWait(20);
}

TEST_F(CloseChainTest, BurnModeAsksOnceAndEndsTheChain) {
  const struct {
    const char* answer;
    bool closes;
  } cases[] = {{"Close and discard", true}, {"Return to archive", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answer);
    doc = std::make_unique<QXZipArchive>();
    keeping->alerts.clear();
    // An unsaved new archive too: nothing after the burn question may ask.
    open(unsavedZip());
    vc->zipBarController()->setMode(QXZipBarController::Burn);
    doc->burnedToDisc = false;
    const int windows = QXZipArchive::getNumberOfWindow();
    prompter.expectAlert("Warning", k.answer);
    EXPECT_EQ(doc->windowShouldClose(), k.closes);
    ASSERT_EQ(keeping->alerts.size(), 1);
    EXPECT_EQ(keeping->alerts[0].informativeText, "Archive wasn't burned to disc, are you sure you want to discard it?");
    EXPECT_EQ(keeping->alerts[0].buttons, (QStringList{"Close and discard", "Return to archive"}));
    // The count is unchanged for both answers, even for the one that closes: the burn question
    // ends the chain before the last check, where the count is lowered.
    EXPECT_EQ(QXZipArchive::getNumberOfWindow(), windows);
    EXPECT_EQ(prompter.remaining(), 0u);
    if (!k.closes) saveAlertScreens("close-not-burned");
    // The next pass replaces `doc`, which destroys the old document, so the controller pointing at
    // it has to go first.
    vc.reset();
  }
}

// Burn mode alone does not raise the question; it takes burn mode together with an archive not yet
// burned.
TEST_F(CloseChainTest, AnArchiveBurnedToDiscIsNotAskedAbout) {
  open(makeZip());
  vc->zipBarController()->setMode(QXZipBarController::Burn);
  doc->burnedToDisc = true;
  EXPECT_TRUE(doc->windowShouldClose());
  EXPECT_TRUE(keeping->alerts.isEmpty());
}

// The archive is an ordinary local file that is marked as a cloud file after loading. The reminder
// then depends on whether the file's date has moved on since it was opened.
class CloudCloseTest : public CloseChainTest {
 protected:
  void openCloud(const QString& file) {
    open(file);
    doc->isCloudFile = true;
    c->cloudServiceName = "Dropbox";
  }
  // The file one second newer than when it was opened.
  void changeFile() {
    const QDateTime when = vc->modificationDateWhenOpen().addSecs(1);
    // Setting the date avoids a real wait. Fractions are cut off, yet the result is still later:
    // opened at 1000.9, plus one second is 1001.9, written as 1001, which is after 1000.9.
    qvdoc::Sh(dir.path(), "touch -d '@" + QString::number(when.toSecsSinceEpoch()) + "' '" + doc->filePath() + "'");
  }
};

TEST_F(CloudCloseTest, AFileAsOldAsAtOpeningClosesWithoutTheReminder) {
  openCloud(makeZip());
  EXPECT_TRUE(doc->windowShouldClose());
  EXPECT_TRUE(keeping->alerts.isEmpty());
  EXPECT_EQ(c->count("uploadToCloud"), 0);
}

TEST_F(CloudCloseTest, SaveUploadsAndThenCloses) {
  openCloud(makeZip());
  changeFile();
  QSignalSpy closed(doc.get(), &Document::closed);
  int posted = 0;
  NotificationCenter::defaultCenter().addObserver(kCloseAfterSave, [&](const Notification&) { ++posted; }, this);
  prompter.expectAlert(StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat"), "Save");
  // Save still answers false, since the upload has to come first. The document closes by itself
  // afterwards, which the `closed` signal shows.
  EXPECT_FALSE(doc->windowShouldClose());
  ASSERT_EQ(keeping->alerts.size(), 1);
  const AlertRequest& reminder = keeping->alerts[0];
  EXPECT_TRUE(reminder.informativeText.contains("tree.zip"));
  EXPECT_TRUE(reminder.informativeText.contains("Dropbox"));
  EXPECT_EQ(reminder.buttons, (QStringList{"Save", "Cancel", "Do Not Save"}));
  saveAlertScreens("close-cloud-reminder");
  EXPECT_EQ(c->count("uploadToCloud"), 1);
  EXPECT_EQ(posted, 1);
  ASSERT_TRUE(qvwin::WaitFor([&] { return closed.count() == 1; }));
  // A finished upload moves the remembered date up to the file's own, so the same change would not
  // bring the reminder again.
  EXPECT_EQ(vc->modificationDateWhenOpen(), vc->fileModificationDate());
  // The observer writes to the local `posted`, so it must be gone before the test returns.
  NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(CloudCloseTest, ASignedOutServiceSignsInBeforeTheUpload) {
  openCloud(makeZip());
  changeFile();
  auto service = Stratoline::LocalFolderService::create({path("clouds/dropbox").toStdString(), "acc1", "Dropbox", false});
  c->setArchiveCloudFile(PickerItemRef::initWithCloudService(service), {});
  prompter.expectAlert(StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat"), "Save");
  EXPECT_FALSE(doc->windowShouldClose());
  // Nothing is uploaded yet when the close returns: the sign-in finishes later, from the event
  // loop, and the upload follows it.
  EXPECT_EQ(c->count("uploadToCloud"), 0);
  ASSERT_TRUE(qvwin::WaitFor([&] { return c->count("uploadToCloud") == 1; }));
  EXPECT_TRUE(service->isLogin());
  EXPECT_EQ(service->requestCount(Stratoline::LocalFolderService::Op::Login), 1);
  // The dictionary is shared by the whole process; emptying it keeps this test's service out of
  // the next ones.
  QXSingletonCloudServiceDictionary::getInstance().reset();
}

TEST_F(CloudCloseTest, CancelKeepsTheWindowAndDoNotSaveGoesOnToTheLaterChecks) {
  openCloud(unsavedZip());
  doc->isCloudFile = true;
  changeFile();
  QSignalSpy closed(doc.get(), &Document::closed);
  const QString reminder = StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat");
  prompter.expectAlert(reminder, "Cancel");
  EXPECT_FALSE(doc->windowShouldClose());
  prompter.expectAlert(reminder, "Do Not Save");
  // A cloud archive is never "unsaved": the dialog comes only when it is also a new archive.
  EXPECT_TRUE(doc->windowShouldClose());
  EXPECT_EQ(c->count("uploadToCloud"), 0);
  QTest::qWait(20);
  // Answering true only permits the close. Unlike after Save, the document does not close itself
  // here.
  EXPECT_EQ(closed.count(), 0);
  EXPECT_EQ(prompter.remaining(), 0u);
}

TEST_F(CloudCloseTest, AFailedUploadKeepsTheWindowAndStillPosts) {
  openCloud(makeZip());
  changeFile();
  // Taken after the date change, to compare the bytes once the upload has failed.
  const QByteArray before = qvdoc::Sh(dir.path(), "sha256sum tree.zip").toUtf8();
  c->uploadSucceeds = false;
  QSignalSpy closed(doc.get(), &Document::closed);
  int posted = 0;
  NotificationCenter::defaultCenter().addObserver(kCloseAfterSave, [&](const Notification&) { ++posted; }, this);
  prompter.expectAlert(StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat"), "Save");
  EXPECT_FALSE(doc->windowShouldClose());
  QTest::qWait(20);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(closed.count(), 0);
  EXPECT_EQ(qvdoc::Sh(dir.path(), "sha256sum tree.zip").toUtf8(), before);
  // Asked again, the reminder comes again.
  prompter.expectAlert(StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat"), "Cancel");
  // The failed upload left the remembered date alone, so the file still counts as changed.
  EXPECT_FALSE(doc->windowShouldClose());
  EXPECT_EQ(keeping->alerts.size(), 2);
  // A cancelled upload gives up a waiting quit instead of posting.
  c->uploadCancelled = true;
  prompter.expectAlert(StringsTable::localized("kCloudZipFileSaveReminderMessageTextFormat"), "Save");
  EXPECT_FALSE(doc->windowShouldClose());
  QTest::qWait(20);
  // Still 1 from the failed upload above: the cancelled one added nothing.
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(c->count("abandonQuitAfterSave"), 1);
  EXPECT_EQ(closed.count(), 0);
  NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(CloudCloseTest, TheArchiveFileDeletedBeforeTheCloseStillLetsTheWindowGo) {
  openCloud(makeZip());
  ASSERT_TRUE(QFile::remove(doc->filePath()));
  const int windows = QXZipArchive::getNumberOfWindow();
  // With the file gone there is nothing to upload, so no reminder comes and the chain runs to its
  // end, lowering the count.
  EXPECT_TRUE(doc->windowShouldClose());
  EXPECT_TRUE(keeping->alerts.isEmpty());
  EXPECT_EQ(QXZipArchive::getNumberOfWindow(), windows - 1);
}

TEST_F(CloseChainTest, AnUnsavedNewArchiveAsksWithTheCloseSaveDialog) {
  const struct {
    const char* answer;
    bool moved;
    bool closes;
    QStringList calls;
  } cases[] = {{"0", false, true, {}}, {"1", true, false, {}}, {"2", false, false, {"convertPanel cloud 0"}}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answer);
    doc = std::make_unique<QXZipArchive>();
    c->calls.clear();
    const QString file = unsavedZip();
    open(file);
    ASSERT_TRUE(vc->isUnsavedArchive());
    doc->hasAddMovedFile = k.moved;
    // Starts as the opposite of what is expected, so the check below fails if the dialog never
    // ran.
    bool warningShown = !k.moved;
    prompter.expect({"dialog", "CloseSaveWindow", k.answer, [&](QDialog* d) {
                       // `isHidden()` tells whether the label itself was hidden, whereas
                       // `isVisible()` would also be false while the dialog is not on screen.
                       warningShown = !static_cast<QXCloseSaveWindowController*>(d)->hasMovedFileWarningLabel()->isHidden();
                     }});
    const int windows = QXZipArchive::getNumberOfWindow();
    EXPECT_EQ(doc->windowShouldClose(), k.closes);
    EXPECT_EQ(warningShown, k.moved);
    EXPECT_EQ(c->calls.filter("convertPanel"), k.calls);
    EXPECT_EQ(dialog->isSaveClose(), QString(k.answer) == "2");
    // Don't Save does not lower the window count either.
    EXPECT_EQ(QXZipArchive::getNumberOfWindow(), windows);
    // The save panel cancelled (its double does nothing): the archive stays where it is.
    EXPECT_TRUE(QFileInfo::exists(file));
    vc.reset();
  }
}

TEST_F(CloseChainTest, OnlyTheLastCheckLowersTheCountAndTheCloseCleansUp) {
  open(makeZip());
  const QString copy = copyOfOpenedEntry("b.txt");
  const int windows = QXZipArchive::getNumberOfWindow();
  EXPECT_TRUE(doc->windowShouldClose());
  EXPECT_EQ(QXZipArchive::getNumberOfWindow(), windows - 1);
  // Asked again once it may close (the quit closing what it asked): no second count.
  EXPECT_TRUE(doc->windowShouldClose());
  EXPECT_EQ(QXZipArchive::getNumberOfWindow(), windows - 1);
  // Set after the checks have passed, to show that the close itself clears the flag.
  vc->setNeedUpdateFiles(true);
  vc->windowWillClose();
  EXPECT_FALSE(vc->needUpdateFiles());
  EXPECT_FALSE(QFileInfo::exists(copy));
  // The filter keeps only these two kinds of call, and comparing the lists also fixes their order
  // and that each came once.
  EXPECT_EQ(c->calls.filter(QRegularExpression("^(getInfo|cleanFileList)")), (QStringList{"getInfo.drop", "cleanFileList"}));
}

// ---- the dialog ----

class CloseSaveDialogTest : public qvwin::WindowTest {
 protected:
  // Runs the dialog through the program's prompter, pressing the key once it is up.
  int runWithKey(QXCloseSaveWindowController& d, Qt::Key key) {
    Prompter::setShared(nullptr);
    // `showModal()` does not return until the dialog ends, so the key press is queued beforehand
    // and runs in the dialog's own event loop.
    QTimer::singleShot(0, [&d, key] {
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
      QTest::keyClick(&d, key);
    });
    const int code = d.showModal();
    // Put back so that the rest of the test and the tear-down meet the scripted prompter again.
    Prompter::setShared(&prompter);
    return code;
  }
};

TEST_F(CloseSaveDialogTest, ReturnSavesAndEscapeCancels) {
  QXCloseSaveWindowController d;
  EXPECT_EQ(runWithKey(d, Qt::Key_Return), 2);
  EXPECT_TRUE(d.isSaveClose());
  // The next run starts afresh.
  EXPECT_EQ(runWithKey(d, Qt::Key_Escape), 1);
  EXPECT_FALSE(d.isSaveClose());
  EXPECT_TRUE(d.saveButton()->isDefault());
  // In Qt an ampersand in a button's text marks its keyboard shortcut, so every button can be
  // reached by key.
  for (QPushButton* b : {d.noSaveButton(), d.cancelButton(), d.saveButton()}) EXPECT_TRUE(b->text().contains('&'));
}

TEST_F(CloseSaveDialogTest, TheButtonsAndTheTouchBarGiveTheSameCodes) {
  QXCloseSaveWindowController d;
  const auto items = d.touchBarItems();
  QStringList ids;
  for (const auto& i : items) ids << i.identifier;
  EXPECT_EQ(ids, (QStringList{"dontsave", "", "cancel", "save"}));
  EXPECT_TRUE(items[3].blueBezel);
  const struct {
    const char* id;
    QPushButton* button;
    int code;
  } cases[] = {{"dontsave", d.noSaveButton(), 0}, {"cancel", d.cancelButton(), 1}, {"save", d.saveButton(), 2}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.id);
    d.setIsSaveClose(false);
    d.show();
    d.touchBarButtonPushed(k.id);
    EXPECT_EQ(d.result(), k.code);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.isSaveClose(), k.code == 2);
    // Cleared between the two ways of pressing; otherwise the flag left by the touch bar's save
    // would hide a button that fails to set it.
    d.setIsSaveClose(false);
    d.show();
    k.button->click();
    EXPECT_EQ(d.result(), k.code);
    EXPECT_EQ(d.isSaveClose(), k.code == 2);
  }
}

TEST_F(CloseSaveDialogTest, Screens) {
  QXCloseSaveWindowController d;
  for (bool moved : {false, true}) {
    d.setMovedFileWarningShown(moved);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    EXPECT_EQ(d.hasMovedFileWarningLabel()->isVisible(), moved);
    qvtest::SaveScreens(&d, moved ? "close-save-dialog-moved-files" : "close-save-dialog");
    d.hide();
  }
}

}  // namespace

namespace {

// Two windows' thumbnails wait behind a held queue; the one that closes loses only its own.
TEST_F(CloseChainTest, AClosingWindowStopsOnlyItsOwnPreviews) {
  QDir().mkpath(path("pics"));
  QImage picture(64, 48, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(path("pics/p0.jpg")));
  // Both archives hold the same picture under the same name, so only the owning window tells their
  // previews apart.
  qvdoc::Sh(path("pics"), "zip -q ../a.zip p0.jpg && zip -q ../b.zip p0.jpg");
  open(path("a.zip"));
  QXZipArchive other;
  Load(other, path("b.zip"));
  auto otherVc = std::make_shared<QXZipArchiveViewController>(&other, c);
  other.setDelegate(otherVc);
  otherVc->setUp();
  // Shared by value with the block, so it outlives the test body if the body returns early; atomic
  // because the queue's thread reads it while the test's thread writes it.
  auto gate = std::make_shared<std::atomic<bool>>(false);
  PreviewQueue::shared().addBlock([gate] {
    while (!gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  });
  const auto mine = PreviewQueue::updateFilePreviews(doc.get(), doc->rootFolder().get(), vc);
  const auto theirs = PreviewQueue::updateFilePreviews(&other, other.rootFolder().get(), otherVc);
  ASSERT_FALSE(mine.empty());
  ASSERT_FALSE(theirs.empty());
  EXPECT_TRUE(doc->windowShouldClose());
  EXPECT_FALSE(mine[0]->isCancelled()) << "asking is not closing";
  vc->windowWillClose();
  // Opened only after the close, so the previews are still waiting when they are cancelled. Opened
  // earlier, they might have finished and there would be nothing left to stop.
  gate->store(true);
  ASSERT_TRUE(qvwin::WaitFor([] { return PreviewQueue::shared().operationCount() == 0; }));
  EXPECT_TRUE(mine[0]->isCancelled());
  EXPECT_FALSE(theirs[0]->isCancelled());
  otherVc.reset();
}

}  // namespace
