// The job wizard offscreen on its real pages: a new job's controls, its real add panel taking a folder
// and a file together, the page checks and side-bar jumps,
// closing with and without items, Finish writing the job file first (a failed write keeps the wizard),
// the schedule sheet refusing and then taking its settings, the filter window's buttons, and the
// summary view's text with its bold headings, and the touch bars of the wizard, its filter window and
// the password sheet. Every page and small window is saved as a screen.
#include <QFileDialog>
#include <QStandardItem>
#include <QTextCursor>

#include "core/backup/JobPasswordStore.h"
#include "platform/TouchBar.h"
#include "testsupport/FileDialogClicks.h"
#include "ui/backup/BackupReviewView.h"
#include "ui/backup/tests/WizardTestSupport.h"

using namespace quova;
using namespace std::chrono_literals;

using qvbackup::child;
using WizardTest = qvbackup::WizardTest;

// What a new job shows before anyone touches it comes from three places: the user's defaults, the
// home folder and the test clock, which stands at Thursday, March 5, 2026. The same clock gives
// the sub-folder name here and the dates in the tests further down, so moving it would change many
// expected strings.
TEST_F(WizardTest, ANewJobsControls) {
  // Set before the wizard is built, since its controls are filled from the defaults at that point.
  // Format 2 is LHA, which takes no encryption, so the encryption popup must be disabled and stand
  // at 0.
  UserDefaults::standard().setInteger("prefsDefaultFormat", 2);
  QXBackupWindowController w(&host);
  w.show();
  EXPECT_EQ(child<QLineEdit>(&w, "zipNameTextField")->text(), "Quova Backup");
  EXPECT_EQ(child<QComboBox>(&w, "formatPopup")->currentText(), "LHA");
  EXPECT_FALSE(child<QComboBox>(&w, "encryptionPopup")->isEnabled());
  EXPECT_EQ(child<QComboBox>(&w, "encryptionPopup")->currentIndex(), 0);
  EXPECT_TRUE(child<QPushButton>(&w, "passwordButton")->isHidden());
  // The default zip folder is not just a text: building the wizard also makes it on disk, which
  // the next check proves.
  EXPECT_EQ(child<QLineEdit>(&w, "zipPathTextField")->text(), QDir::homePath() + "/Archives/My Quova Files");
  EXPECT_TRUE(QFileInfo(QDir::homePath() + "/Archives/My Quova Files").isDir());
  EXPECT_EQ(child<QComboBox>(&w, "zipNameAppendPopup")->currentIndex(), 4);
  EXPECT_EQ(w.state().subFolder, "Thursday");
  EXPECT_FALSE(child<QPushButton>(&w, "finishButton")->isEnabled());
  EXPECT_EQ(child<QLabel>(&w, "currentlyScheduleInfoTextField")->text(), "Currently: not scheduled");
  // Watermark defaults stored once.
  const QVariantMap wm = UserDefaults::standard().dictionaryForKey("WatermarkSettingsKey");
  // The stored value is a transparency, while the watermark window's slider shows its opposite:
  // 0.75 here is 250 on the slider. The watermark test below relies on that.
  EXPECT_DOUBLE_EQ(wm.value("WatermarkTransparencyKey").toDouble(), 0.75);
  EXPECT_EQ(w.state().watermarkText, "Confidential, do not copy");
  EXPECT_EQ(w.state().fontSize, "25.000000");
  const QStringList names{"items", "zip-folder", "options", "zip-name", "photos", "schedule"};
  // Items come first because the wizard refuses to leave page 1 without them, and the loop has to
  // reach every page. The zip folder and zip name checks are met by the new job's defaults.
  addItems(w, {QDir::homePath() + "/docs"});
  for (int i = 0; i < 6; ++i) {
    // A side-bar button's id is 1000 plus the page index, so 1003 is the zip name page at index 3.
    // The tests below use these ids directly.
    w.sideBarButtonClicked(1000 + i);
    EXPECT_EQ(w.currentIndex(), i);
    qvtest::SaveScreens(&w, "backup-wizard-" + names[i]);
  }
  qvtest::SaveScreens(w.filterWindow(), "backup-wizard-filter");
  qvtest::SaveScreens(w.scheduleWindow(), "backup-wizard-schedule-window");
}

// "Add items... > This computer..." through the real panel: a folder and a file chosen together (a
// click and a Ctrl+click) both become items; the panel used to enter the folder instead.
TEST_F(WizardTest, ThisComputersPanelAddsAFolderAndAFileTogether) {
  const QString pick = QDir::homePath() + "/pick";
  QDir().mkpath(pick + "/docs");
  // The unnamed QFile is destroyed at the end of the statement, which closes it and leaves an
  // empty file behind for the panel to list.
  QFile(pick + "/a.txt").open(QIODevice::WriteOnly);
  QFile(pick + "/docs/b.txt").open(QIODevice::WriteOnly);
  QXBackupWindowController w(&host);
  w.show();
  // With no shared panels object the wizard opens its real file dialog instead of taking a
  // scripted answer. The fixture's object is put back right after the call, as later code in the
  // fixture may expect it.
  Panels::setShared(nullptr);
  bool clicked = false;
  // The answer is arranged before the call that opens the panel, because the items are read as
  // soon as that call returns. A row that can't be clicked makes the callback return false and
  // leaves the flag unset, so the check on it fails instead of the test passing with nothing
  // chosen.
  qvtest::AnswerFileDialogWhenShown([&](QFileDialog* panel) {
    if (!qvtest::ClickFileRow(panel, "docs") || !qvtest::ClickFileRow(panel, "a.txt", Qt::ControlModifier)) return false;
    QTest::mouseClick(qvtest::AcceptButton(panel), Qt::LeftButton);
    return clicked = true;
  });
  w.addItemsFromLocal(pick);
  Panels::setShared(&panels);
  EXPECT_TRUE(clicked);
  QStringList items = w.state().files;
  // Sorted so that the order in which the panel reports its selection does not matter; "a.txt"
  // then comes before "docs".
  items.sort();
  EXPECT_EQ(items, (QStringList{pick + "/a.txt", pick + "/docs"}));
  EXPECT_TRUE(child<QPushButton>(&w, "finishButton")->isEnabled());
}

TEST_F(WizardTest, PageChecksAndSideBar) {
  QXBackupWindowController w(&host);
  w.show();
  w.backClicked();  // nothing on page 1
  EXPECT_EQ(w.currentIndex(), 0);
  // Expected alerts are queued before the action that raises them, with the button to answer. The
  // message itself is looked up afterwards in the prompter's log.
  prompter.expectAlert("Quova Job", "OK");
  w.nextClicked();
  EXPECT_EQ(w.currentIndex(), 0);
  EXPECT_TRUE(prompter.log().join('\n').contains("Please specify at least one file or folder"));
  // Three paths go in and two stay, because a path already in the list is not added again. The
  // folder's row then starts as "Inc + Sub" and the file's as "Inc".
  addItems(w, {QDir::homePath() + "/docs", QDir::homePath() + "/docs", QDir::homePath() + "/a.txt"});
  EXPECT_EQ(w.state().files.size(), 2);  // the same folder once
  EXPECT_EQ(w.itemsTable()->item(0, 1)->text(), "Inc + Sub");
  EXPECT_EQ(w.itemsTable()->item(1, 1)->text(), "Inc");
  // Nothing selected to remove.
  prompter.expectAlert("Quova Job", "OK");
  w.removeItems();
  // Row 1 is the file, so the folder must be what is left. The job needs that one item for the
  // Next clicks that follow.
  w.itemsTable()->selectRow(1);
  w.removeItems();
  EXPECT_EQ(w.state().files, QStringList{QDir::homePath() + "/docs"});
  // Five steps lead from index 0 to index 5, the last page. Each of the pages in between passes
  // its check with the new job's defaults.
  for (int i = 0; i < 5; ++i) w.nextClicked();
  EXPECT_EQ(w.currentIndex(), 5);
  w.nextClicked();  // nothing on page 6
  EXPECT_EQ(w.currentIndex(), 5);
  // The zip name typed empty is refused when page 4 is left.
  w.sideBarButtonClicked(1003);
  QTest::keyClicks(child<QLineEdit>(&w, "zipNameTextField"), ".zip", Qt::NoModifier);
  child<QLineEdit>(&w, "zipNameTextField")->setText("zip.zip");
  // QLineEdit sends textEdited for a user's typing but not for setText, so the signal is sent by
  // hand. Without it the wizard's state would keep the earlier name and the page check would have
  // nothing to refuse.
  emit child<QLineEdit>(&w, "zipNameTextField")->textEdited("zip.zip");
  // The state holds the name without its zip ending, and "zip.zip" leaves nothing of it. Next must
  // then raise an alert and stay at index 3.
  EXPECT_EQ(w.state().zipName, "");
  prompter.expectAlert("Quova Job", "OK");
  w.nextClicked();
  EXPECT_EQ(w.currentIndex(), 3);
}

TEST_F(WizardTest, ASideBarJumpWithoutAZipFolderShowsPageTwo) {
  // The job has an item and a zip name but no zip path, so page 2 is the one that fails. The jump
  // aims at index 4 and has to end at index 1, where the fault can be mended, and not merely stay
  // where it was.
  BackupJobSettings job;
  job.originFiles = {"/home/u/docs"};
  job.zipName = "Nightly";
  QXBackupWindowController w(&host, writeJob(job));
  ASSERT_FALSE(w.isInvalid());
  w.show();
  EXPECT_EQ(w.windowTitle(), "Edit Quova Job");
  prompter.expectAlert("Quova Job", "OK");
  w.sideBarButtonClicked(1004);
  EXPECT_EQ(w.currentIndex(), 1);
  EXPECT_TRUE(prompter.log().join('\n').contains("Please specify the path of the zip file."));
  // An edited job's summary opens with the path of its file; writeJob puts that file in the home
  // folder as Edited.qjf.
  EXPECT_TRUE(w.reviewText().startsWith("Job file name: " + QDir::homePath() + "/Edited.qjf\n"));
}

TEST_F(WizardTest, FinishWritesTheJobThenRecentScheduleAndRun) {
  // A typed name and the file name it must lead to. "Nightly" gets the .qjf ending added, while
  // "Nightly.QJF" already has it in capitals and must be kept as typed, without a second ending.
  struct Case { const char* typed; const char* saved; };
  for (const Case c : {Case{"Nightly", "Nightly.qjf"}, Case{"Nightly.QJF", "Nightly.QJF"}}) {
    host.calls.clear();
    QXBackupWindowController w(&host);
    w.setSource("ToolsMenu");
    w.show();
    addItems(w, {QDir::homePath() + "/docs"});
    // Finish runs the job only when pressed on the last page, so the wizard is taken there first.
    // The next test covers Finish on page 1.
    w.sideBarButtonClicked(1005);
    const QString path = QDir::homePath() + "/Desktop/" + c.saved;
    QDir().mkpath(QDir::homePath() + "/Desktop");
    // The panel's answer is queued before Finish asks for it, and holds the name as typed, without
    // any ending added.
    panels.answer(PanelResult{true, {QDir::homePath() + "/Desktop/" + c.typed}, {}});
    w.finishClicked();
    // An assertion and not an expectation, since back() on an empty list is undefined.
    ASSERT_FALSE(panels.requests().isEmpty());
    // The suggested name writes the hour on a 12-hour clock: the test time is 21:07:09 and the
    // name says 09-07-09. Schedule identifiers use the 24-hour form of the same moment,
    // 20260305210709.
    EXPECT_EQ(panels.requests().back().fileName, "Quova Backup 2026-03-05-09-07-09.qjf");
    EXPECT_TRUE(QFile::exists(path)) << c.saved;
    EXPECT_FALSE(w.isVisible());
    // At this point the file is written, the wizard closed and the recent entry made, but the run
    // is still waiting on a timer. It comes after 500 ms of the test clock, carrying the source
    // set above.
    EXPECT_EQ(host.calls, QStringList{"recent " + path});
    clock.advance(500ms);
    EXPECT_EQ(host.calls, (QStringList{"recent " + path, "run " + path + " 1 ToolsMenu"}));
    const auto read = BackupJobFile::read(path);
    EXPECT_FALSE(read.isInvalid);
    EXPECT_EQ(read.settings.originFiles, QStringList{QDir::homePath() + "/docs"});
    // On a file system that ignores case both names are the same file, so a leftover from the
    // first pass could make the second pass's exists check succeed without a write.
    QFile::remove(path);
  }
}

TEST_F(WizardTest, ARunAfterFinishOnlyFromTheLastPageAndFullScreenLeftFirst) {
  QXBackupWindowController w(&host);
  w.show();
  addItems(w, {QDir::homePath() + "/docs"});
  panels.answer(PanelResult{true, {QDir::homePath() + "/A.qjf"}, {}});
  // Finish is pressed on page 1 here. Two seconds is well past the 500 ms delay, so a run that was
  // wrongly queued would have shown up in the host's calls.
  w.finishClicked();
  clock.advance(2s);
  EXPECT_EQ(host.calls, QStringList{"recent " + QDir::homePath() + "/A.qjf"});

  host.calls.clear();
  host.fullScreen = true;
  QXBackupWindowController v(&host);
  v.show();
  addItems(v, {QDir::homePath() + "/docs"});
  v.sideBarButtonClicked(1005);
  panels.answer(PanelResult{true, {QDir::homePath() + "/B.qjf"}, {}});
  v.finishClicked();
  clock.advance(500ms);
  // In full screen the first 500 ms end with leaving it, and the run follows another 500 ms later.
  // Checking the last call at both moments fixes the order as well as the delay.
  EXPECT_EQ(host.calls.back(), "leave full screen");
  clock.advance(500ms);
  EXPECT_TRUE(host.calls.back().startsWith("run "));
}

TEST_F(WizardTest, AFailedWriteKeepsTheWizardAndWritesNoSchedule) {
  // A folder no one can write in, even a test run as root: a plain file in the way.
  const QString locked = QDir::homePath() + "/locked";
  {
    // The inner scope closes the file before the wizard tries to use its path as a folder.
    // Creating a file below a plain file fails for every user.
    QFile f(locked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QXBackupWindowController w(&host);
  w.show();
  addItems(w, {QDir::homePath() + "/docs"});
  // A scripted dialog is named by its object name and is given an answer and an optional action,
  // which works on the real window before the answer is applied.
  prompter.expect({"dialog", "scheduleWindow", "accept", [](QDialog* d) {
                     JobScheduleSettings s;
                     s.type = 1;
                     // Times are counted in half hours from midnight: 19 steps are 570 minutes, or
                     // 9:30 AM. The same count is used for the job file's time index.
                     s.timeTag = 19;
                     static_cast<BackupScheduleWindow*>(d)->setSettings(s);
                   }});
  w.showScheduleOptions();
  EXPECT_EQ(child<QLabel>(&w, "currentlyScheduleInfoTextField")->text(), "Currently: every day at 9:30 AM");
  panels.answer(PanelResult{true, {locked + "/Nightly.qjf"}, {}});
  prompter.expectAlert("Quova Job", "OK");
  w.finishClicked();
  EXPECT_TRUE(prompter.log().join('\n').contains("The job file '" + locked + "/Nightly.qjf' could not be saved: "));
  EXPECT_TRUE(w.isVisible());
  // The identifier must stay empty after a failed write. A timer set up at this point would point
  // to a job file that does not exist, so neither the scheduler nor the host may have been called.
  EXPECT_TRUE(w.state().schedule.identifier.isEmpty());
  EXPECT_TRUE(host.calls.isEmpty());
  EXPECT_TRUE(scheduler.calls().isEmpty());
  // A later good write goes on from the same settings.
  panels.answer(PanelResult{true, {QDir::homePath() + "/Nightly.qjf"}, {}});
  // The same wizard is finished again without setting anything anew, which shows that the failure
  // left its items and schedule as they were.
  w.finishClicked();
  // The timer is unloaded before it is loaded, even for a new job. Its identifier is the test time
  // written as year, month, day, hour, minute and second.
  EXPECT_EQ(scheduler.calls(), (QStringList{"unload QuovaJob/20260305210709", "load QuovaJob/20260305210709"}));
  const auto stored = scheduler.stored(ScheduleKind::Job, "20260305210709");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->path, QDir::homePath() + "/Nightly.qjf");
  // The identifier is also written into the job file. That is what ties the two together: when the
  // job is edited later, the wizard finds its timer by this value.
  EXPECT_EQ(BackupJobFile::read(QDir::homePath() + "/Nightly.qjf").settings.scheduleIdentifier, "20260305210709");
}

TEST_F(WizardTest, TheScheduleSheetStaysOpenUntilItsSettingsHold) {
  QXBackupWindowController w(&host);
  // Makes the action for one showing of the sheet. Days and interval are captured by value because
  // the action runs later, when the sheet opens and the arguments are long gone.
  const auto weekly = [](QList<int> days, QString every) {
    return [days, every](QDialog* d) {
      JobScheduleSettings s;
      s.type = 2;
      s.timeTag = 19;
      s.weekdays = days;
      s.weeklyInterval = every;
      static_cast<BackupScheduleWindow*>(d)->setSettings(s);
    };
  };
  // This first try is wrong twice, with no days and with 53 weeks, yet only the alert about days
  // is expected: the days are checked before the interval.
  prompter.expect({"dialog", "scheduleWindow", "accept", weekly({}, "53")});
  prompter.expectAlert("Please choose at least one day of the week for this scheduled job to run.", "OK");
  // With days given, 53 is now the fault, one above the highest number allowed.
  prompter.expect({"dialog", "scheduleWindow", "accept", weekly({5, 1}, "53")});
  prompter.expectAlert("Please choose a number from 1 to 52 for the number of weeks.", "OK");
  prompter.expect({"dialog", "scheduleWindow", "accept", weekly({5, 1}, "2")});
  // One call works through the whole queue above. A refused OK brings the sheet up again instead
  // of returning, so it takes three showings and two alerts before the settings are accepted.
  w.showScheduleOptions();
  EXPECT_EQ(child<QLabel>(&w, "currentlyScheduleInfoTextField")->text(), "Currently: multiple days every 2 weeks at 9:30 AM");
  // The days come back in the order in which they were given and are not sorted.
  EXPECT_EQ(w.state().schedule.weekdays, (QList<int>{5, 1}));
  // Not scheduled again.
  prompter.expect({"dialog", "scheduleWindow", "accept", [](QDialog* d) {
                     // Default settings mean no schedule, so accepting them switches an existing
                     // schedule off.
                     static_cast<BackupScheduleWindow*>(d)->setSettings(JobScheduleSettings{});
                   }});
  w.showScheduleOptions();
  EXPECT_FALSE(w.state().scheduleEnabled);
}

TEST_F(WizardTest, ClosingAsksAsItemsAndModeSay) {
  {
    QXBackupWindowController w(&host);  // a new job without items closes at once
    w.show();
    w.close();
    EXPECT_FALSE(w.isVisible());
  }
  for (const char* answer : {"Cancel", "Don't save", "Save"}) {
    QXBackupWindowController w(&host);
    w.show();
    addItems(w, {QDir::homePath() + "/docs"});
    // With an item in the list, closing a new job asks first. Of the three answers only Cancel
    // keeps the window; "Don't save" and "Save" both end with it closed.
    prompter.expectAlert("Do you want to save changes made to the new job file?", answer);
    // Only Save goes on to ask where the file belongs, so the panel's answer is queued for that
    // pass alone.
    if (QString(answer) == "Save") panels.answer(PanelResult{true, {QDir::homePath() + "/Saved.qjf"}, {}});
    w.close();
    EXPECT_EQ(w.isVisible(), QString(answer) == "Cancel") << answer;
  }
  EXPECT_TRUE(QFile::exists(QDir::homePath() + "/Saved.qjf"));
  BackupJobSettings job;
  job.originFiles = {"/home/u/docs"};
  const QString path = writeJob(job);
  for (const char* answer : {"Yes", "No"}) {
    QXBackupWindowController w(&host, path);
    w.show();
    // Taking out the job's single item leaves the edited job changed and empty. Unlike a new job
    // without items, it does not close at once but asks.
    w.itemsTable()->selectRow(0);
    w.removeItems();
    prompter.expectAlert("Quova Job", answer);
    w.close();
    // The answers work the other way round from what the new job's alert might suggest: Yes keeps
    // the window open and No closes it.
    EXPECT_EQ(w.isVisible(), QString(answer) == "Yes") << answer;
  }
  // Neither answer writes anything, so the item removed in the wizard is still in the file.
  EXPECT_EQ(BackupJobFile::read(path).settings.originFiles, QStringList{"/home/u/docs"});
}

TEST_F(WizardTest, AnEditedJobWithoutScheduleTakesItsTimerBack) {
  BackupJobSettings job;
  job.originFiles = {"/home/u/docs"};
  job.zipPath = QDir::homePath();
  // The job file says it is scheduled, and its identifier is the key of the timer saved below. The
  // wizard needs the two to match in order to take the right timer away.
  job.scheduleType = 1;
  job.scheduleDailyInterval = 1;
  job.scheduleIdentifier = "20260101000000";
  const QString path = writeJob(job);
  Schedule s;
  s.key = "20260101000000";
  s.command = "runjob";
  s.path = path;
  s.agents = {ScheduleAgent{}};
  scheduler.save(s);
  // Saving the timer above may leave calls of its own in the record. They are cleared so that the
  // check at the end sees just what Finish did.
  scheduler.clearCalls();
  QXBackupWindowController w(&host, path);
  w.show();
  // The file gives no time index, and index 0 is midnight.
  EXPECT_EQ(child<QLabel>(&w, "currentlyScheduleInfoTextField")->text(), "Currently: every day at 12:00 AM");
  prompter.expect({"dialog", "scheduleWindow", "accept", [](QDialog* d) {
                     static_cast<BackupScheduleWindow*>(d)->setSettings(JobScheduleSettings{});
                   }});
  w.showScheduleOptions();
  w.finishClicked();
  // One unload and no load: the timer goes and no new one takes its place. The store must have
  // forgotten it too, or it could come back later.
  EXPECT_EQ(scheduler.calls(), QStringList{"unload QuovaJob/20260101000000"});
  EXPECT_FALSE(scheduler.stored(ScheduleKind::Job, "20260101000000"));
}

// A job the wizard saved (its empty weekday and month lists), and hand-made lists with numbers outside
// the week and the year, edited again: the schedule sheet opens and closes with OK on what the file
// holds, keeping only real days and months.
TEST_F(WizardTest, TheScheduleSheetOfAnEditedJobTakesOnlyRealDaysAndMonths) {
  const QString saved = QDir::homePath() + "/Desktop/Saved.qjf";
  {
    QXBackupWindowController w(&host);
    w.show();
    addItems(w, {QDir::homePath() + "/docs"});
    QDir().mkpath(QDir::homePath() + "/Desktop");
    panels.answer(PanelResult{true, {saved}, {}});
    w.finishClicked();
    ASSERT_TRUE(QFile::exists(saved));
  }
  QFile f(saved);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  ASSERT_TRUE(f.readAll().contains("scheduleWeeklyWeekdays=\"\""));
  BackupJobSettings odd;
  odd.originFiles = {"/home/u/docs"};
  odd.zipPath = QDir::homePath();
  odd.zipName = "Odd";
  odd.scheduleType = 2;
  odd.scheduleWeeklyInterval = 1;
  // Weekdays run from 1 to 7 and months from 1 to 12. Of "0", "3", "9" and "-1" only "3" is left,
  // and of "0", "13" and "2" only "2".
  odd.scheduleWeeklyWeekdays = {"0", "3", "9", "-1"};
  odd.scheduleMonthlyMonths = {"0", "13", "2"};
  const struct {
    QString path;
    QStringList weekdays, months;
  } cases[] = {{saved, {}, {}}, {writeJob(odd), {"3"}, {"2"}}};
  for (const auto& c : cases) {
    QXBackupWindowController w(&host, c.path);
    ASSERT_FALSE(w.isInvalid()) << c.path.toStdString();
    w.show();
    // The sheet gets OK without any change to it. What ends up in the file is therefore just what
    // the sheet made of the lists it was opened with.
    prompter.expect({"dialog", "scheduleWindow", "accept", {}});
    w.showScheduleOptions();
    panels.answer(PanelResult{true, {c.path}, {}});
    w.finishClicked();
    // Read back from disk and not taken from the wizard's state, so that both loading and writing
    // are covered.
    const BackupJobReadResult r = BackupJobFile::read(c.path);
    EXPECT_EQ(r.settings.scheduleWeeklyWeekdays, c.weekdays) << c.path.toStdString();
    EXPECT_EQ(r.settings.scheduleMonthlyMonths, c.months) << c.path.toStdString();
  }
}

TEST_F(WizardTest, ALogInAFolderNeedsItsFolder) {
  QXBackupWindowController w(&host);
  w.show();
  addItems(w, {QDir::homePath() + "/docs"});
  child<QCheckBox>(&w, "logCheckButton")->setChecked(true);
  QComboBox* place = child<QComboBox>(&w, "logPlacePopup");
  panels.answer(PanelResult{false, {}, {}});  // cancelled: the log stays beside the job file
  // A popup sends activated when a user picks an entry but not when its index is set in code, so
  // the choice is sent by hand. Entry 2 is the one that asks for a folder.
  emit place->activated(2);
  EXPECT_EQ(w.state().logType, 0);
  // After a cancelled panel the popup has to go back to 0 along with the state. Otherwise it would
  // show a folder choice that the job does not have.
  EXPECT_EQ(place->currentIndex(), 0);
  panels.answer(PanelResult{true, {QDir::homePath() + "/logs"}, {}});
  emit place->activated(2);
  EXPECT_EQ(w.state().logType, 2);
  EXPECT_EQ(child<QLabel>(&w, "logFolderTextField")->text(), QDir::homePath() + "/logs");
  EXPECT_TRUE(w.reviewText().contains("Log file name(sample): " + QDir::homePath() + "/logs/Quova Backup"));
}

TEST_F(WizardTest, TheWatermarkWindowKeepsItsTextAndTakesItsSettings) {
  QXBackupWindowController w(&host);
  w.show();
  BackupWatermarkWindow* wm = w.watermarkWindow();
  // OK with an empty text keeps the window; then its settings go into the job.
  prompter.expect({"dialog", "watermarkWindow", "accept", [](QDialog* d) {
                     static_cast<BackupWatermarkWindow*>(d)->textField()->clear();
                   }});
  prompter.expectAlert("", "OK");
  prompter.expect({"dialog", "watermarkWindow", "accept", [](QDialog* d) {
                     auto* m = static_cast<BackupWatermarkWindow*>(d);
                     // The slider runs from 0 to 1000 and shows opacity: (1 - 0.75) * 1000 = 250.
                     EXPECT_EQ(m->opacity()->value(), 250);  // transparency 0.75
                     m->textField()->setText("Draft");
                     // Button ids carry an offset: 1008 is placement 8 and 2002 is direction 2.
                     // The state holds the values without it.
                     m->placements()->button(1008)->setChecked(true);
                     m->directions()->button(2002)->setChecked(true);
                     m->opacity()->setValue(600);
                   }});
  w.watermarkClicked();
  EXPECT_TRUE(prompter.log().join('\n').contains("Please enter Watermark text."));
  EXPECT_EQ(w.state().watermarkText, "Draft");
  EXPECT_EQ(w.state().watermarkPlacement, 8);
  EXPECT_EQ(w.state().watermarkDirection, 2);
  // The slider's 600 becomes 1 - 0.6 = 0.4. The value is a float that went through a calculation,
  // so it is compared with a margin.
  EXPECT_NEAR(w.state().transparency, 0.4f, 1e-6);
  qvtest::SaveScreens(wm, "backup-wizard-watermark");
  // The font dialog's answer becomes the job's font.
  prompter.expect({"dialog", "fontPanel", "accept", [](QDialog* d) {
                     QFont f("Serif");
                     f.setPointSizeF(31);
                     static_cast<QFontDialog*>(d)->setCurrentFont(f);
                   }});
  wm->fontChooseAction();
  // A copy of the state, so reading the window's settings into it leaves the job itself alone.
  BackupWizardState s = w.state();
  wm->storeInto(s);
  // Font sizes are kept as text with six decimals, 31 becoming "31.000000". The job file and the
  // defaults use the same form.
  EXPECT_EQ(s.fontSize, "31.000000");
}

TEST_F(WizardTest, LoadingAJobSetsEveryControl) {
  // One row of the table: a label for failures, a change to an otherwise plain job, and the checks
  // on the wizard that loads it. A new setting in the job file needs only another row.
  struct Case {
    const char* field;
    std::function<void(BackupJobSettings&)> set;
    std::function<void(QXBackupWindowController&)> expect;
  };
  const QList<Case> cases = {
      {"zipName", [](BackupJobSettings& j) { j.zipName = "Nightly"; },
       [](QXBackupWindowController& w) { EXPECT_EQ(child<QLineEdit>(&w, "zipNameTextField")->text(), "Nightly"); }},
      {"zipPath", [](BackupJobSettings& j) { j.zipPath = "/home/u/out"; },
       [](QXBackupWindowController& w) { EXPECT_EQ(child<QLineEdit>(&w, "zipPathTextField")->text(), "/home/u/out"); }},
      {"compressionFormat", [](BackupJobSettings& j) { j.compressionFormat = 2; j.encryptionMode = 1; },
       [](QXBackupWindowController& w) {
         EXPECT_EQ(child<QComboBox>(&w, "formatPopup")->currentIndex(), 2);
         EXPECT_FALSE(child<QComboBox>(&w, "encryptionPopup")->isEnabled());
         // The job asks for encryption together with LHA, which has none. Loading drops the mode
         // to 0 instead of keeping a setting that the disabled popup could no longer change.
         EXPECT_EQ(w.state().encryptionMode, 0);
       }},
      {"zipAppendOption", [](BackupJobSettings& j) { j.zipAppendOption = 6; },
       [](QXBackupWindowController& w) {
         EXPECT_EQ(child<QComboBox>(&w, "zipNameAppendPopup")->currentIndex(), 6);
         // Entry 6 appends the day of the month, 05 on the test date.
         EXPECT_EQ(w.state().zipNameAppend, "05");
       }},
      {"jobType", [](BackupJobSettings& j) { j.jobType = 2; },
       [](QXBackupWindowController& w) {
         EXPECT_EQ(child<QComboBox>(&w, "jobTypePopup")->currentIndex(), 2);
         EXPECT_TRUE(child<QLabel>(&w, "jobTypeDescription")->text().startsWith("Zips files that already exist"));
       }},
      {"encryptionMode", [](BackupJobSettings& j) { j.encryptionMode = 2; },
       [](QXBackupWindowController& w) { EXPECT_EQ(child<QComboBox>(&w, "encryptionPopup")->currentIndex(), 2); }},
      {"showProgress", [](BackupJobSettings& j) { j.showProgress = false; },
       [](QXBackupWindowController& w) { EXPECT_TRUE(child<QCheckBox>(&w, "hideProgressCheckBox")->isChecked()); }},
      {"needSubfolder", [](BackupJobSettings& j) { j.needSubfolder = true; j.subfolderOption = 2; },
       [](QXBackupWindowController& w) {
         EXPECT_TRUE(child<QCheckBox>(&w, "subFolderCheckBox")->isChecked());
         EXPECT_TRUE(child<QComboBox>(&w, "subFolderPopup")->isEnabled());
         // Sub-folder entry 2 is the month as two digits, 03 for March.
         EXPECT_EQ(w.state().subFolder, "03");
       }},
      {"photo steps", [](BackupJobSettings& j) { j.needResizePhotos = true; j.resizeOption = 3; j.needConvertImage = true; j.convertOption = 4; },
       [](QXBackupWindowController& w) {
         EXPECT_TRUE(child<QCheckBox>(&w, "needResizeCheckBox")->isChecked());
         EXPECT_EQ(child<QComboBox>(&w, "resizeSizePopup")->currentIndex(), 3);
         EXPECT_TRUE(child<QCheckBox>(&w, "needConvertCheckBox")->isChecked());
         EXPECT_EQ(child<QComboBox>(&w, "convertFormatPopup")->currentIndex(), 4);
       }},
      {"watermark", [](BackupJobSettings& j) { j.needAddWatermark = true; j.watermarkText = "Mine"; j.transparency = 0.5f; },
       [](QXBackupWindowController& w) {
         EXPECT_TRUE(child<QCheckBox>(&w, "needWatermarkCheckBox")->isChecked());
         EXPECT_EQ(w.state().watermarkText, "Mine");
       }},
      {"no watermark keeps the job's font", [](BackupJobSettings& j) { j.fontName = "Serif"; j.fontSize = "40.000000"; },
       [](QXBackupWindowController& w) {
         EXPECT_EQ(w.state().fontName, "Serif");
         EXPECT_EQ(w.state().fontSize, "40.000000");
         // Font and text are treated differently when a job has no watermark: the font comes from
         // the file, while the text falls back to the default.
         EXPECT_EQ(w.state().watermarkText, "Confidential, do not copy");
       }},
      {"log", [](BackupJobSettings& j) { j.needLogging = true; j.useSummaryLog = true; j.appendLog = true; j.logType = 1; },
       [](QXBackupWindowController& w) {
         EXPECT_TRUE(child<QCheckBox>(&w, "logCheckButton")->isChecked());
         EXPECT_TRUE(child<QCheckBox>(&w, "summaryLogButton")->isChecked());
         EXPECT_TRUE(child<QCheckBox>(&w, "appendLogButton")->isChecked());
         EXPECT_EQ(child<QComboBox>(&w, "logPlacePopup")->currentIndex(), 1);
       }},
      {"sendEmail", [](BackupJobSettings& j) { j.sendEmail = true; },
       [](QXBackupWindowController& w) { EXPECT_EQ(child<QLabel>(&w, "emailStatusTextField")->text(), "Currently: enabled"); }},
      {"iCloud zip", [](BackupJobSettings& j) { j.zipPath = "/home/u/iCloud/Backups"; j.saveZipCloudName = "iCloud"; },
       [](QXBackupWindowController& w) {
         EXPECT_EQ(child<QLabel>(&w, "zipLocationLabel")->text(), "Location: iCloud");
         EXPECT_EQ(child<QLineEdit>(&w, "zipPathTextField")->text(), "/home/u/iCloud/Backups");
       }},
      {"monthly schedule", [](BackupJobSettings& j) {
         // Weekday 7 is Sunday and position 4 is the last one in the month. With two months
         // listed, the label speaks of selected months instead of naming them.
         j.scheduleType = 3; j.scheduleTimeIndex = 19; j.scheduleMonthlyUsingDay = false; j.scheduleMonthlyWeekday = 7;
         j.scheduleMonthlyWeekdaySpecific = 4; j.scheduleMonthlyMonths = {"1", "2"}; j.scheduleIdentifier = "20260101000000"; },
       [](QXBackupWindowController& w) {
         EXPECT_EQ(child<QLabel>(&w, "currentlyScheduleInfoTextField")->text(),
                   "Currently: the last Sunday of selected months at 9:30 AM");
       }},
      {"filter", [](BackupJobSettings& j) { j.includeArray = {"*.doc"}; j.excludeArray = {"*.tmp"}; },
       [](QXBackupWindowController& w) { EXPECT_EQ(w.filterWindow()->model().sampleLabel(), "Filter: (+*.doc; -*.tmp)"); }},
  };
  for (const Case& c : cases) {
    // Adds the row's label to any failure below, as the checks run inside lambdas whose line alone
    // may not tell which job was loaded.
    SCOPED_TRACE(c.field);
    BackupJobSettings job;
    job.originFiles = {"/home/u/docs"};
    c.set(job);
    // A fresh file and a fresh wizard for every row, so no setting can be left over from the row
    // before and make a check pass.
    QXBackupWindowController w(&host, writeJob(job));
    ASSERT_FALSE(w.isInvalid());
    EXPECT_TRUE(child<QPushButton>(&w, "finishButton")->isEnabled());
    EXPECT_EQ(w.itemsTable()->rowCount(), 1);
    c.expect(w);
  }
  // A file that is no job is refused before any page shows.
  QFile bad(QDir::homePath() + "/bad.qjf");
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("<other/>");
  // Closed before the wizard reads it, because the written bytes may still be in the buffer until
  // then.
  bad.close();
  EXPECT_TRUE(QXBackupWindowController(&host, bad.fileName()).isInvalid());
}

TEST_F(WizardTest, SaveWithJobAsksForThePasswordAndItsCautionCanBeSuppressed) {
  QXBackupWindowController w(&host);
  w.show();
  addItems(w, {QDir::homePath() + "/docs"});
  w.sideBarButtonClicked(1002);
  QComboBox* encryption = child<QComboBox>(&w, "encryptionPopup");
  // The button's effect is stored in the user's defaults, so it holds for later wizards too and
  // not just for this one.
  prompter.expectAlert("Quova Caution", "Don't show again");
  emit encryption->activated(1);
  EXPECT_EQ(UserDefaults::standard().integerForKey("kBackupHidePasswordAlert"), 1);
  EXPECT_FALSE(child<QPushButton>(&w, "passwordButton")->isHidden());
  // The mode is switched away and back to choose "Save with job" a second time. No alert is queued
  // for it, so one that still appeared would be unexpected.
  emit encryption->activated(0);
  emit encryption->activated(1);  // no caution now
  // Leaving the page without a password opens the password sheet instead.
  prompter.expect({"dialog", "QXBackupPasswordWindowController", "reject", {}});
  w.nextClicked();
  EXPECT_EQ(w.currentIndex(), 2);
  prompter.expect({"dialog", "QXBackupPasswordWindowController", "accept", [](QDialog* d) {
                     auto* p = static_cast<QXBackupPasswordWindowController*>(d);
                     // The password is typed into both fields, as the confirm button accepts the
                     // sheet only on a matching pair. Real key clicks are used so that the fields
                     // react as they do to a user.
                     QTest::keyClicks(p->hiddenNewPassword(), "s3cret");
                     QTest::keyClicks(p->hiddenVerifyPassword(), "s3cret");
                     p->confirmButton()->click();
                   }});
  child<QPushButton>(&w, "passwordButton")->click();
  EXPECT_EQ(w.state().password, "s3cret");
  w.nextClicked();
  EXPECT_EQ(w.currentIndex(), 3);
  EXPECT_TRUE(w.reviewText().contains("Password: Save with job\n Encryption method: "));
}

// A store that may refuse every password it is given.
class RefusingStore final : public JobPasswordStore {
 public:
  bool store(const QString& jobFile, const QString& password) override {
    // Refusing comes before anything is touched, so a password stored earlier for the same job
    // stays in memory. The test below depends on this to see whether the old one survives.
    if (refuse) return false;
    return memory.store(jobFile, password);
  }
  // Looking up and removing work even while storing is refused, so a job's earlier password can
  // still be read or lost.
  std::optional<QString> lookup(const QString& jobFile) override { return memory.lookup(jobFile); }
  void remove(const QString& jobFile) override { memory.remove(jobFile); }
  MemoryJobPasswordStore memory;
  bool refuse = true;
};

// With no place for a "Save with job" password, Finish says the job could not be saved and means it:
// a new job's file is not made, an edited job's file and its saved password stay as they were.
TEST_F(WizardTest, AJobWhosePasswordCannotBeKeptIsNotSaved) {
  RefusingStore store;
  // The wizard reaches the store through this shared pointer, not through its constructor, so it
  // has to be set before the first Finish.
  JobPasswordStore::setShared(&store);
  // Goes to the options page, picks "Save with job" and fills in the password sheet, the same
  // steps a user takes. The page is opened by its side-bar button, so the job needs an item
  // beforehand.
  const auto withPassword = [this](QXBackupWindowController& w, const char* password) {
    w.sideBarButtonClicked(1002);
    emit child<QComboBox>(&w, "encryptionPopup")->activated(1);
    prompter.expect({"dialog", "QXBackupPasswordWindowController", "accept", [password](QDialog* d) {
                       auto* p = static_cast<QXBackupPasswordWindowController*>(d);
                       QTest::keyClicks(p->hiddenNewPassword(), password);
                       QTest::keyClicks(p->hiddenVerifyPassword(), password);
                       p->confirmButton()->click();
                     }});
    child<QPushButton>(&w, "passwordButton")->click();
  };
  // Picking the encryption mode would otherwise raise the caution, for which no answer is queued.
  UserDefaults::standard().setInteger("kBackupHidePasswordAlert", 1);
  const QString made = QDir::homePath() + "/New.qjf";
  {
    QXBackupWindowController w(&host);
    w.show();
    addItems(w, {QDir::homePath() + "/docs"});
    withPassword(w, "s3cret");
    panels.answer(PanelResult{true, {made}, {}});
    prompter.expectAlert("Quova Job", "OK");
    w.finishClicked();
    EXPECT_TRUE(prompter.log().join('\n').contains("could not be saved: The password could not be saved with the job."));
    EXPECT_TRUE(w.isVisible());
    // A refused password must stop the save before a new file is left on disk. The host sees
    // neither a recent entry nor a run.
    EXPECT_FALSE(QFile::exists(made));
    EXPECT_TRUE(host.calls.isEmpty());
  }
  // An edited job keeps its file and its password.
  BackupJobSettings job;
  job.originFiles = {"/home/u/docs"};
  job.zipPath = QDir::homePath();
  job.zipName = "Kept";
  job.encryptionMode = 1;
  const QString edited = writeJob(job);
  // The store accepts for one moment, to put the job's old password in place, and then refuses
  // again.
  store.refuse = false;
  ASSERT_TRUE(store.store(edited, "old password"));
  store.refuse = true;
  QFile f(edited);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray before = f.readAll();
  // Closed so that the second open starts at the beginning and reads what is on disk by then.
  f.close();
  {
    QXBackupWindowController w(&host, edited);
    w.show();
    withPassword(w, "new password");
    // An edited job is saved where it is, without a panel.
    prompter.expectAlert("Quova Job", "OK");
    w.finishClicked();
    EXPECT_TRUE(w.isVisible());
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Compared byte for byte, so even a rewrite with the same settings in another form would be
  // noticed.
  EXPECT_EQ(f.readAll(), before);
  EXPECT_EQ(store.lookup(edited), "old password");
  // Once the password can be kept, the job is saved with it.
  store.refuse = false;
  {
    QXBackupWindowController w(&host);
    w.show();
    addItems(w, {QDir::homePath() + "/docs"});
    withPassword(w, "s3cret");
    panels.answer(PanelResult{true, {made}, {}});
    w.finishClicked();
    EXPECT_FALSE(w.isVisible());
  }
  // Read while the test's store is still the shared one, since it is the one that took this
  // password.
  EXPECT_EQ(BackupJobFile::read(made).settings.backupPassword, "s3cret");
  // The store is a local object and ends with the test. Without this reset the shared pointer
  // would be left pointing at it for the next test.
  JobPasswordStore::setShared(nullptr);
}

TEST_F(WizardTest, TheFilterWindowsButtons) {
  QXBackupWindowController w(&host);
  QXBackupFilterWindowController* f = w.filterWindow();
  f->show();
  EXPECT_EQ(child<QLabel>(f, "filterSampleLabel")->text(), "Filter: (+*.*)");
  EXPECT_FALSE(child<QPushButton>(f, "deleteFilterButton")->isEnabled());
  // Adds a row to the exclude list, which the next lines edit as a user would in place.
  child<QPushButton>(f, "addExcludeFilterButton")->click();
  ASSERT_EQ(f->excludeList()->count(), 1);
  prompter.expectAlert("", "OK");
  // Setting an item's text counts as an edit, and the window checks it at once. Excluding "*.*"
  // would leave nothing to zip, so it is answered with an alert.
  f->excludeList()->item(0)->setText("*.*");
  EXPECT_TRUE(prompter.log().join('\n').contains("*.* can not be used as an exclude pattern."));
  f->excludeList()->item(0)->setText("*.tmp");
  // The new window's one include pattern, "*.*", is replaced and not added to, so the label shows
  // "*.doc" alone.
  f->includeList()->item(0)->setText("*.doc");
  EXPECT_EQ(child<QLabel>(f, "filterSampleLabel")->text(), "Filter: (+*.doc; -*.tmp)");
  qvtest::SaveScreens(f, "backup-filter-edited");
  prompter.expect({"dialog", "QXBackupFilterWindowController", "accept", {}});
  // Up to here the filter window was used on its own. Opening it through the wizard and pressing
  // OK is what brings its patterns into the job's summary.
  w.filterSettingAction();
  EXPECT_TRUE(w.reviewText().contains("1 Included item(s)") && w.reviewText().contains("+  *.tmp\n"));
}

TEST_F(WizardTest, TheSubFolderWindow) {
  QXBackupWindowController w(&host);
  w.show();
  addItems(w, {QDir::homePath() + "/docs"});
  w.sideBarButtonClicked(1003);
  // Off: no sub-folder in the sample, though today's weekday is ready.
  EXPECT_EQ(w.state().subFolder, "Thursday");
  EXPECT_FALSE(w.sampleName().contains("/Thursday/"));
  prompter.expect({"dialog", "subfolderSettingWindow", "accept", [&](QDialog* d) {
                     child<QCheckBox>(d, "subFolderCheckBox")->setChecked(true);
                     EXPECT_TRUE(child<QComboBox>(d, "subFolderPopup")->isEnabled());
                     child<QComboBox>(d, "subFolderPopup")->setCurrentIndex(2);
                     // Setting the index moves the popup but does not send activated, so the
                     // signal follows by hand for the wizard to take the choice.
                     emit child<QComboBox>(d, "subFolderPopup")->activated(2);
                     qvtest::SaveScreens(d, "backup-wizard-subfolder");
                   }});
  w.subFolderOptionClicked();
  EXPECT_TRUE(w.state().needSubfolder);
  EXPECT_EQ(w.state().subfolderOption, 2);
  // The sub-folder goes between the zip folder and the zip name; entry 2 gives the month, 03.
  EXPECT_TRUE(w.sampleName().contains("/My Quova Files/03/Quova Backup")) << w.sampleName().toStdString();
  EXPECT_TRUE(child<QLabel>(&w, "sampleZipNameTextField")->text().contains("/03/"));
}

// The summary view holds the summary's text, its headings in bold and the rest plain, and follows a
// change of the items.
TEST_F(WizardTest, TheSummaryViewShowsTheTextWithItsHeadingsInBold) {
  QXBackupWindowController w(&host);
  w.show();
  addItems(w, {QDir::homePath() + "/docs", QDir::homePath() + "/a.txt"});
  BackupReviewView* view = w.reviewView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->toPlainText(), w.reviewText());
  // Gives the font weight of the character at an offset from the start of a piece of text. It uses
  // EXPECT and not ASSERT because ASSERT returns without a value and can't be used in a lambda
  // that returns one.
  auto weightAt = [&](const QString& text, int offset) {
    const int at = int(view->toPlainText().indexOf(text));
    EXPECT_GE(at, 0) << text.toStdString();
    QTextCursor cursor(view->document());
    // A cursor's charFormat describes the character before it, so the position is one past the
    // character wanted. Without the + 1, offset 0 would read the end of the line above.
    cursor.setPosition(at + offset + 1);
    return cursor.charFormat().fontWeight();
  };
  EXPECT_EQ(weightAt("Logging:", 0), QFont::Bold);
  EXPECT_EQ(weightAt("2 Included item(s)", 0), QFont::Bold);
  // The leading " -  " is four characters long, so offset 5 is the second character of the path,
  // well inside the plain text.
  EXPECT_NE(weightAt(" -  " + QDir::homePath() + "/a.txt", 5), QFont::Bold);
  // Nothing tells the view to refresh here; adding the item has to do it.
  addItems(w, {QDir::homePath() + "/b.txt"});
  EXPECT_EQ(view->toPlainText(), w.reviewText());
  EXPECT_TRUE(view->toPlainText().contains("3 Included item(s)"));
}

namespace {

// The bar's items: identifier, title and whether it is enabled.
QStringList barItems(TouchBar* bar) {
  QStringList out;
  // No bar gives an empty list, so a comparison with the expected items fails cleanly instead of
  // crashing.
  if (bar == nullptr) return out;
  for (int r = 0; r < bar->rowCount(); ++r) {
    const QStandardItem* i = bar->item(r);
    // An item reads as identifier, title and a mark when disabled, for example "x.back < Back
    // (off)". One comparison then covers order, titles and states together.
    out << QString("%1 %2%3").arg(i->data(TouchBar::kIdentifierRole).toString(), i->text(), i->isEnabled() ? "" : " (off)");
  }
  return out;
}

class TouchBarWizardTest : public WizardTest {
 protected:
  void SetUp() override {
    WizardTest::SetUp();
    // Switched on before the test body builds a wizard, as a wizard made without touch bars has
    // none to offer.
    TouchBar::setAvailableForTests(true);
  }
  void TearDown() override {
    // The switch is global, so it is turned off again for the tests that follow, in the reverse
    // order of the set-up.
    TouchBar::setAvailableForTests(false);
    WizardTest::TearDown();
  }
};

}  // namespace

// The wizard's bar follows its page and finish button and acts as its buttons; while the watermark or
// the sub-folder window is open it is that window's OK. The filter window's bar is one OK; the password
// sheet's is Cancel and its confirm button. Without touch bars there is none.
TEST_F(TouchBarWizardTest, TheWizardsTouchBars) {
  QXBackupWindowController w(&host);
  w.show();
  const QString g = "QXBackupWindowController.groupItem";
  ASSERT_NE(w.touchBar(), nullptr);
  EXPECT_EQ(w.touchBar()->customizationIdentifier(), "QXBackupWindowController.maintouchBar");
  // On page 1 there is nowhere to go back to, and without items there is nothing to finish, so
  // both start disabled.
  EXPECT_EQ(barItems(w.touchBar()), (QStringList{g + ".close Close", g + ".back < Back (off)", g + ".next Next >",
                                                 g + ".finish Finish (off)"}));
  // A press on a disabled item reports false, the others below report true.
  EXPECT_FALSE(w.touchBar()->press(g + ".back"));
  addItems(w, {QDir::homePath() + "/docs"});
  EXPECT_EQ(barItems(w.touchBar()).last(), g + ".finish Finish");
  EXPECT_TRUE(w.touchBar()->press(g + ".next"));
  // Lets any work that the press has queued run before the page is read. The bar is also asked for
  // anew in each check and not kept in a variable, since it may be replaced when the page changes.
  QCoreApplication::processEvents();
  EXPECT_EQ(w.currentIndex(), 1);
  EXPECT_EQ(barItems(w.touchBar())[1], g + ".back < Back");
  w.sideBarButtonClicked(1005);
  EXPECT_EQ(barItems(w.touchBar())[2], g + ".next Next > (off)");
  EXPECT_TRUE(w.touchBar()->press(g + ".back"));
  QCoreApplication::processEvents();
  EXPECT_EQ(w.currentIndex(), 4);

  prompter.expect({"dialog", "watermarkWindow", "accept", [&](QDialog* d) {
                     EXPECT_TRUE(w.showingWatermarkSetting());
                     EXPECT_EQ(barItems(w.touchBar()), QStringList{g + " OK"});
                     // The result is set to Rejected beforehand, so Accepted can only come from
                     // the press and not from the window's starting state.
                     d->setResult(QDialog::Rejected);
                     EXPECT_TRUE(w.touchBar()->press(g));
                     EXPECT_EQ(d->result(), QDialog::Accepted);
                   }});
  w.watermarkClicked();
  EXPECT_FALSE(w.showingWatermarkSetting());
  prompter.expect({"dialog", "subfolderSettingWindow", "accept", [&](QDialog* d) {
                     EXPECT_EQ(barItems(w.touchBar()), QStringList{g + " OK"});
                     d->setResult(QDialog::Rejected);
                     EXPECT_TRUE(w.touchBar()->press(g));
                     EXPECT_EQ(d->result(), QDialog::Accepted);
                   }});
  w.subFolderOptionClicked();
  // With both small windows closed, the wizard's own four items are back.
  EXPECT_EQ(barItems(w.touchBar()).size(), 4);

  TouchBar* filter = w.filterWindow()->touchBar();
  ASSERT_NE(filter, nullptr);
  EXPECT_EQ(filter->customizationIdentifier(), "QXBackupFilterWindowController.maintouchBar");
  EXPECT_EQ(barItems(filter), QStringList{"QXBackupFilterWindowController.closeItem OK"});
  w.filterWindow()->setResult(QDialog::Rejected);
  EXPECT_TRUE(filter->press("QXBackupFilterWindowController.closeItem"));
  EXPECT_EQ(w.filterWindow()->result(), QDialog::Accepted);

  QXBackupPasswordWindowController sheet("Zip");
  const QString p = "QXBackupPasswordWindowController.groupItem";
  EXPECT_EQ(barItems(sheet.touchBar()), (QStringList{p + ".cancel Cancel", p + ".ok Zip"}));
  // As with the sheet's own button, its OK on the bar needs the two fields to match.
  QTest::keyClicks(sheet.hiddenNewPassword(), "pw");
  QTest::keyClicks(sheet.hiddenVerifyPassword(), "pw");
  sheet.touchBar()->press(p + ".ok");
  EXPECT_EQ(sheet.result(), QDialog::Accepted);

  // The bar's Close asks as the close box does: with items, Cancel keeps the wizard.
  prompter.expectAlert("Do you want to save changes made to the new job file?", "Cancel");
  EXPECT_TRUE(w.touchBar()->press(g + ".close"));
  EXPECT_TRUE(w.isVisible());
  TouchBar::setAvailableForTests(false);
  // The wizard is asked to drop its bar while it is still open; a new one built after the switch
  // has none from the start.
  w.resetTouchBar();
  EXPECT_EQ(QXBackupWindowController(&host).touchBar(), nullptr);
}

// The small windows open over the wizard, wherever it stands: each is the wizard's child and is
// placed on it when shown.
TEST_F(WizardTest, TheSmallWindowsOpenOverTheWizard) {
  QXBackupWindowController w(&host);
  // Away from the screen's corner, so a window placed there by default is less likely to pass as
  // being over the wizard.
  w.move(150, 90);
  w.show();
  QCoreApplication::processEvents();
  addItems(w, {QDir::homePath() + "/docs"});
  // Queues a check for the next window of this name. The name is captured by value because it
  // belongs to this call, while the check runs later, when the window is opened.
  auto over = [&](const char* name, const char* answer) {
    prompter.expect({"dialog", name, answer, [&, name](QDialog* d) {
                       EXPECT_EQ(d->parentWidget(), &w) << name;
                       d->show();
                       QCoreApplication::processEvents();
                       // The position is read after the window is shown and its events have run,
                       // since placing happens on showing. Only its centre must lie on the wizard,
                       // so a window larger than the wizard's free space may reach past the edge.
                       EXPECT_TRUE(w.frameGeometry().contains(d->frameGeometry().center()))
                           << name << " at " << d->frameGeometry().x() << "," << d->frameGeometry().y();
                       d->hide();
                     }});
  };
  over("QXBackupFilterWindowController", "accept");
  w.filterSettingAction();
  over("scheduleWindow", "reject");
  w.showScheduleOptions();
  over("watermarkWindow", "reject");
  w.watermarkClicked();
  over("subfolderSettingWindow", "accept");
  w.subFolderOptionClicked();
  over("saveToCloudWindow", "reject");
  w.showSaveToCloudWindow();
  // The checks above live inside the scripted windows, so one that never opened would skip them
  // silently. An empty queue proves that all five were shown.
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join(", ").toStdString();
}
