// The standing-alone script commands in process: the tools reached through the document controller
// with the documented arguments, open-quietly's same-name rule, create's default type, choose-file on
// an open archive, e-mail files confirmed and cancelled, toggle-welcome, and one command at a time
// while a dialog is up.
#include "program/controller/CloudArchives.h"
#include "program/script/tests/ServerFixture.h"
#include "program/script/widgets/QXScriptEmailController.h"
#include "testsupport/doubles/RecordingToolHost.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "core/documents/PasswordFields.h"

using namespace quova;
using namespace qvscript;

namespace {

// Puts a recording tool host in place of the shared one for the length of each test, so a
// command's calls to the tools can be compared as text in tools.calls.
class CommandsTest : public ServerTest {
 protected:
  RecordingToolHost tools;
  void SetUp() override {
    ServerTest::SetUp();
    // The shared pointer refers to the fixture's own member and is set after the base is ready.
    // GoogleTest builds a new fixture for each test, so the recorder starts afresh each time.
    ToolHost::setShared(&tools);
  }
  void TearDown() override {
    // Cleared before the base is taken down and before tools is destroyed, or the shared pointer
    // would be left pointing at a dead object.
    ToolHost::setShared(nullptr);
    ServerTest::TearDown();
  }
};

}  // namespace

TEST_F(CommandsTest, TheToolsAreReachedWithTheirArguments) {
  ProgramScriptHost controllerHost(controller);
  // The server is rebuilt on the program's own host, since this test is about the path from a
  // command through that host to the tools.
  server = std::make_unique<ScriptServer>(controller, delegate.get(), &controllerHost);
  qvdoc::WriteFile(work + "/job.qvjob", R"({"zipPath": ")" + (work + "/job.zip").toUtf8() + R"(", "jobType": 0, "files": []})");
  qvdoc::WriteFile(work + "/bad.qvjob", "not a job");
  qvdoc::WriteFile(work + "/task.qvdff", "{}");
  tools.runJobs = false;
  EXPECT_EQ(Run({"runjob", "job.qvjob"}).status, 0);
  EXPECT_EQ(Run({"rundff", "task.qvdff"}).status, 0);
  // A task file that is gone fails the command, and no run starts.
  const auto gone = Run({"rundff", "gone.qvdff"});
  // The comparison of all calls below completes this check: a run started for gone.qvdff would add
  // a second duplicateFinder entry.
  EXPECT_NE(gone.status, 0);
  EXPECT_EQ(gone.errorString, "The file \"gone.qvdff\" doesn't exist.");
  EXPECT_EQ(Run({"runs4d"}).status, 0);
  EXPECT_EQ(Run({"vaultsend", "--TheFile", "a.txt", "--TheFile", "b.txt"}).status, 0);
  EXPECT_EQ(Run({"edit-job", "job.qvjob"}).status, 0);
  // Queued before the command that causes it, so the alert finds its answer whenever it comes up.
  prompter.expectAlert("Quova", "OK");
  EXPECT_EQ(Run({"edit-job", "bad.qvjob"}).status, 0);
  // The wizard comes up once the command has answered.
  EXPECT_EQ(tools.calls.join('\n').toStdString(), QStringList({
                             "runBackup " + work + "/job.qvjob NO QvContextMenu",
                             "duplicateFinder initWithBgtFile " + work + "/task.qvdff",
                             "runWithCompletionBlock",
                             "removeStartDate",
                             "doScheduleForDeletion",
                             "removeScheduledItemsBeforeCurrentTime nil",
                             "vaultsend initWithFiles " + work + "/a.txt," + work + "/b.txt",
                             "vaultsend front",
                             "backupWizard initwithBackupFile " + work + "/job.qvjob setSource QvContextMenu ",
                             "backupWizard initwithBackupFile " + work + "/job.qvjob setSource QvContextMenu showModal",
                             "backupWizard initwithBackupFile " + work + "/bad.qvjob setSource QvContextMenu isInvalid close",
                         }).join('\n').toStdString());
  // The invalid job's alert comes a second later, after the command has answered.
  EXPECT_EQ(prompter.remaining(), 1u);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }, 5000));
  EXPECT_TRUE(prompter.log().join("\n").contains("'" + work + "/bad.qvjob' does not appear to be a valid job specifications file."));
  // controllerHost is local to this test while server belongs to the fixture, so the server is
  // dropped here, while the host it points to still exists.
  server.reset();
}

TEST_F(CommandsTest, OpenQuietlyClosesAnArchiveOfTheSameNameFromAnotherFolder) {
  QDir().mkpath(work + "/x");
  QDir().mkpath(work + "/y");
  // The two archives share only their file name; folder and contents differ, so the match must be
  // made on the name alone.
  Zip("x/same.zip", {"one.txt"});
  Zip("y/same.zip", {"two.txt"});
  const ScriptResult first = Run({"open-quietly", "x/same.zip"});
  const ScriptResult second = Run({"open-quietly", "y/same.zip"});
  ASSERT_EQ(second.status, 0);
  EXPECT_NE(Doc(first), Doc(second));
  // The first archive closes some time after the second command has answered, so the count is
  // waited for instead of read at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller->documents().size() == 1; }, 20000));
  ASSERT_EQ(controller->documents().size(), 1);
  EXPECT_EQ(controller->documents().first()->filePath(), work + "/y/same.zip");
  // The id handed out for the closed archive no longer leads to a document; a script that kept it
  // gets nothing, not the archive that took its place.
  EXPECT_EQ(server->documentWithId(Doc(first)), nullptr);
  // An archive that is not there fails with its error.
  const ScriptResult missing = Run({"open-quietly", "nowhere/none.zip"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.lines, QStringList{});
}

TEST_F(CommandsTest, CreateWithoutATypeMakesAZipAndRecentDocumentsListsPaths) {
  const ScriptResult made = Run({"create", "--Location", "made.zip"});
  ASSERT_EQ(made.status, 0);
  // A command that answers with a document prints one line: the document's id, a tab and the path.
  EXPECT_EQ(made.lines, QStringList{Doc(made) + "\t" + work + "/made.zip"});
  EXPECT_EQ(Archive(Doc(made))->type(), "zip");
  // A created archive is also reported to the host as one that belongs to a script.
  EXPECT_EQ(host->scriptedArchives(), QList<Document*>{Archive(Doc(made))});
  const ScriptResult lha = Run({"create", "--Location", "old.lzh", "--Type", "lha"});
  EXPECT_EQ(Archive(Doc(lha))->type(), "lha");

  // Still empty after two archives were created: create does not by itself put an archive among
  // the recent documents.
  EXPECT_EQ(Run({"recent-documents"}).lines, QStringList{});
  // b.zip is noted first and a.zip last, and the list comes back newest first: a.zip, then b.zip.
  // The test makes neither file, so the listing does not depend on their being there.
  controller->noteNewRecentDocument(work + "/b.zip");
  controller->noteNewRecentDocument(work + "/a.zip");
  EXPECT_EQ(Run({"recent-documents"}).lines, (QStringList{work + "/a.zip", work + "/b.zip"}));
}

TEST_F(CommandsTest, ChooseFileOfAnOpenArchiveAnswersThatDocumentWithThePanelsPassword) {
  Zip("c.zip", {"a.txt"});
  const ScriptResult open = Run({"open-quietly", "c.zip"});
  // The answer is queued before the command runs, since the panel is asked for while Run is still
  // waiting.
  panels.answer({true, {work + "/c.zip"}, work});
  const ScriptResult chosen = Run({"choose-file"});
  ASSERT_EQ(chosen.status, 0) << chosen.errorLine().toStdString();
  // The same id and a count of one show that the chosen path was matched to the open document and
  // not opened a second time.
  EXPECT_EQ(Doc(chosen), Doc(open));
  EXPECT_EQ(controller->documents().size(), 1);
  ASSERT_EQ(panels.requests().size(), 1);
  EXPECT_EQ(panels.requests()[0].allowedExtensions, (QStringList{"zip", "zipx", "lha"}));
  EXPECT_EQ(panels.requests()[0].prompt, "Add to...");

  // Cancelled: no output, no error, and the next add does not filter.
  UserDefaults::standard().setInteger("ScriptSelectFilter", 0);
  const ScriptResult cancelled = Run({"choose-file"});
  EXPECT_EQ(cancelled.status, 0);
  EXPECT_EQ(cancelled.lines, QStringList{});
  EXPECT_EQ(UserDefaults::standard().integerForKey("ScriptSelectFilter"), -1);
}

TEST_F(CommandsTest, EmailFilesMakesAnEmptyArchiveFromTheDialogsChoice) {
  // The image lies below pics in a/b and has an upper-case extension, so finding it takes a search
  // through subfolders that ignores case.
  qvdoc::WriteFile(work + "/pics/a/b/deep.JPG", "j");
  qvdoc::WriteFile(work + "/notes.txt", "n");
  // The callback gets the dialog before it is accepted, so what it sets here is what the command
  // reads as the user's choice.
  prompter.expect({"dialog", "ScriptEmailDialog", "accept", [](QDialog* d) {
                     auto* e = qobject_cast<QXScriptEmailController*>(d);
                     EXPECT_TRUE(e->hasImages());  // an image two folders down counts
                     // The two indexes come back in the checks below: format 1 gives the .zipx
                     // ending, and image choice 4 is stored as defaultImageResize 4.
                     e->setFormatSelectionIndex(1);
                     e->setImageSelectionIndex(4);
                   }});
  const ScriptResult r = Run({"email-files", "--TheFile", "pics", "--TheFile", "notes.txt"});
  ASSERT_EQ(r.status, 0) << r.errorLine().toStdString();
  QXZipArchive* a = Archive(Doc(r));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->hideAddComplete.load());
  EXPECT_EQ(a->defaultImageResize.load(), 4);
  // The archive is named after pics, the first of the two items given.
  EXPECT_TRUE(a->filePath().endsWith("/pics.zipx")) << a->filePath().toStdString();
  EXPECT_TRUE(a->filePath().contains("/QuovaNewZipTempSubFolder/qvSE.")) << a->filePath().toStdString();

  // Cancelled: nothing is made or registered.
  const int before = int(controller->documents().size());
  prompter.expect({"dialog", "ScriptEmailDialog", "reject", {}});
  const ScriptResult none = Run({"email-files", "--TheFile", "notes.txt"});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.lines, QStringList{});
  EXPECT_EQ(int(controller->documents().size()), before);
}

TEST_F(CommandsTest, ADialogHoldsTheCommandsThatArriveBehindIt) {
  // Both variables are captured by reference, and the queued command may finish after Run has
  // returned; they live until the wait below has seen the result.
  std::optional<ScriptResult> later;
  bool laterRanDuringDialog = false;
  prompter.expect({"dialog", "ScriptEmailDialog", "reject", [&](QDialog*) {
                     // get-file-name needs no dialog and no archive, so only the command in front
                     // of it can hold it back.
                     auto line = ScriptCommandLine::parse({"get-file-name", "/x/y.txt"}, work);
                     server->submit(line.request, [&](const ScriptResult& r) { later = r; });
                     QTest::qWait(100);  // the event loop turns while the dialog is up
                     laterRanDuringDialog = later.has_value();
                   }});
  Run({"email-files", "--TheFile", "/etc/hostname"});
  // Tested from the value noted inside the callback: once Run returns, the dialog is gone and the
  // second command is free to run.
  EXPECT_FALSE(laterRanDuringDialog);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return later.has_value(); }));
  // "/x/y.txt" answers "y": the folder and the extension are both dropped.
  EXPECT_EQ(later->lines, QStringList{"y"});
}

TEST_F(CommandsTest, ToggleWelcomeTwiceLeavesTheFlag) {
  EXPECT_EQ(Run({"toggle-welcome"}).status, 0);  // no welcome controller: nothing
  // From true, the first toggle gives false and the second gives true again, so two calls leave
  // the flag as it was.
  host->welcomeEnabled = true;
  Run({"toggle-welcome"});
  EXPECT_EQ(host->welcomeEnabled, false);
  Run({"toggle-welcome"});
  EXPECT_EQ(host->welcomeEnabled, true);
  EXPECT_TRUE(host->calls().contains("welcome closeWindow"));
}

TEST_F(CommandsTest, AnArchiveOpenedWithTheOpenCommandIsDisplayedAndStaysOpenOnClose) {
  Zip("o.zip", {"a.txt"});
  const ScriptResult open = Run({"open", "o.zip"});
  ASSERT_EQ(open.status, 0) << open.errorLine().toStdString();
  ASSERT_EQ(open.lines.size(), 1);
  // This flag decides what close does. An archive opened for display belongs to the user as well,
  // so a script may not take it away.
  EXPECT_TRUE(Archive(Doc(open))->isDisplayed.load());
  // close answers 0 although the document stays: leaving a displayed archive open does not count
  // as a failure.
  EXPECT_EQ(Run({"close", "--document", Doc(open)}).status, 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return controller->documents().size() == 1; }, 20000));
  EXPECT_EQ(controller->documents().size(), 1);
}

TEST_F(CommandsTest, TheFirstAddToAnEmailArchiveSkipsTheAddCompleteWindowOnce) {
  // The preference is on, so if the window stays away after the first add, the archive's own flag
  // is the cause.
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", true);
  UserDefaults::standard().setInteger("ScriptSelectFilter", -1);
  qvdoc::WriteFile(work + "/a.txt", "a");
  prompter.expect({"dialog", "ScriptEmailDialog", "accept", {}});
  const QString doc = Doc(Run({"email-files", "--TheFile", "a.txt"}));
  ASSERT_TRUE(Archive(doc)->hideAddComplete.load());
  ASSERT_EQ(Run({"add-file", "--document", doc, "--TheFile", "a.txt", "--wait"}).status, 0);
  // The flag may be cleared a little after the command has answered, even with --wait, so it is
  // waited for. From then on the archive behaves like others.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !Archive(doc)->hideAddComplete.load(); }));
  EXPECT_FALSE(host->calls().join("\n").contains("runAddComplete"));
  qvdoc::WriteFile(work + "/b.txt", "b");
  ASSERT_EQ(Run({"add-file", "--document", doc, "--TheFile", "b.txt", "--wait"}).status, 0);
  // The second add to the same archive does bring the window, which shows that the skip was used
  // up by the first.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return host->calls().join("\n").contains("runAddComplete"); }));
  EXPECT_TRUE(host->calls().contains("trackEvent feature.file-add AddSource=QvContextMenu"));
}

TEST_F(CommandsTest, TheChoosingCommandsOpenOrMakeWhatWasChosen) {
  UserDefaults::standard().setInteger("ScriptSelectFilter", -1);
  // Create user-selected archive: a unique name in the chosen folder, the accessory's type.
  qvdoc::WriteFile(work + "/Backup.zip", "");
  panels.answer({true, {work + "/Backup.zip"}, work});
  const ScriptResult made = Run({"create-user-selected-archive", "--DefaultName", "Backup.zip", "--Location", "."});
  ASSERT_EQ(made.status, 0) << made.errorLine().toStdString();
  EXPECT_EQ(made.lines, QStringList{Doc(made) + "\t" + work + "/Backup 1.zip"});
  // "--Location ." was resolved against the working folder before it reached the panel, so the
  // panel starts in work.
  EXPECT_EQ(panels.requests().last().directory, work);
  EXPECT_FALSE(Archive(Doc(made))->isDisplayed.load());  // a script's close closes it
  EXPECT_EQ(Run({"create-user-selected-archive"}).lines, QStringList{});  // cancelled

  // Choose recent file: the drop window's choice and password.
  Zip("recent.zip", {"r.txt"});
  host->recentChoice = work + "/recent.zip";
  host->recentPassword = "typed";
  const ScriptResult recent = Run({"choose-recent-file"});
  ASSERT_EQ(recent.status, 0) << recent.errorLine().toStdString();
  EXPECT_EQ(Archive(Doc(recent))->password(), "typed");
  // An empty choice stands for the window being cancelled: no line is printed.
  host->recentChoice.reset();
  EXPECT_EQ(Run({"choose-recent-file"}).lines, QStringList{});

  // Add user files: the files chooser's paths go through the scripted add.
  qvdoc::WriteFile(work + "/pick/one.txt", "1");
  qvdoc::WriteFile(work + "/pick/two.txt", "2");
  // The fixture's host answers with these paths itself, so no open panel is involved here.
  host->filesChoice = QStringList{work + "/pick/one.txt", work + "/pick/two.txt"};
  const ScriptResult added = Run({"add-user-files", "--document", Doc(made), "--wait"});
  ASSERT_EQ(added.status, 0) << added.errorLine().toStdString();
  // The members are read from the archive on disk, which is possible straight after the command
  // because --wait holds the answer until the add is done.
  EXPECT_EQ(Members(work + "/Backup 1.zip"), (QStringList{"one.txt", "two.txt"}));
  EXPECT_TRUE(host->calls().contains("chooseFilesToAddForArchive " + work + "/Backup 1.zip"));
}

// The program's add user files: its open panel without the add-way choices; the chosen files, with the
// password typed in its accessory, go into the archive encrypted (7z reads them with it); a cancelled
// panel adds nothing.
TEST_F(CommandsTest, TheProgramsAddUserFilesAddsWhatItsPanelChose) {
  // The program's host, with its calls noted.
  ProgramScriptHost programHost(controller);
  // The recorder wraps the program's host: calls are noted and then passed on, so the real panel
  // code runs and can still be checked by its calls.
  RecordingScriptHost controllerHost(&programHost);
  server = std::make_unique<ScriptServer>(controller, delegate.get(), &controllerHost);
  // Off, so that the add complete window does not come up in a test that queues no answer for it.
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", false);
  Zip("target.zip", {"old.txt"});
  const QString doc = Doc(Run({"open", "target.zip"}));
  qvdoc::WriteFile(work + "/pick/one.txt", "1");
  qvdoc::WriteFile(work + "/pick/two.txt", "2");
  // Starts as true, so the later check for false passes only if the callback ran and found the
  // menu hidden.
  bool addWayShown = true;
  // The callback works on the accessory while the panel is being answered, in the place of a user
  // who ticks encryption and types the password.
  panels.answer({true, {work + "/pick/one.txt", work + "/pick/two.txt"}, work + "/pick"}, [&](const PanelRequest& r) {
    ASSERT_NE(r.accessory, nullptr);
    auto* addWay = r.accessory->findChild<QWidget*>("addWaySelectMenu");
    auto* encrypt = r.accessory->findChild<QCheckBox*>("encryptAddFiles");
    auto* fields = r.accessory->findChild<PasswordFields*>();
    ASSERT_TRUE(addWay && encrypt && fields);
    // isVisibleTo asks whether the menu would show if the accessory were shown. isVisible would be
    // false for any widget whose window is not on screen and so would prove nothing.
    addWayShown = addWay->isVisibleTo(r.accessory);
    encrypt->setChecked(true);
    fields->setPassword("pw");
  });
  const ScriptResult added = Run({"add-user-files", "--document", doc, "--wait"});
  ASSERT_EQ(added.status, 0) << added.errorLine().toStdString();
  EXPECT_FALSE(addWayShown);
  EXPECT_EQ(Members(work + "/target.zip"), (QStringList{"old.txt", "one.txt", "two.txt"}));
  QProcess peer;
  // A separate program reads the archive back. With -so it writes the member to standard output,
  // so "2", the content of two.txt, proves that the password "pw" really opens it.
  peer.start("7z", {"x", "-so", "-ppw", work + "/target.zip", "two.txt"});
  ASSERT_TRUE(peer.waitForFinished(10000));
  EXPECT_EQ(peer.readAllStandardOutput(), "2") << peer.readAllStandardError().toStdString();
  const QString listing = qvdoc::Sh(work, "7z l -slt target.zip");
  // Two encrypted entries, one.txt and two.txt; old.txt was there before the add and stays
  // unencrypted.
  EXPECT_EQ(listing.count("Encrypted = +"), 2) << listing.toStdString();

  panels.answer({false, {}, {}});
  EXPECT_EQ(Run({"add-user-files", "--document", doc, "--wait"}).status, 0);
  EXPECT_EQ(Members(work + "/target.zip"), (QStringList{"old.txt", "one.txt", "two.txt"}));
  // The second call proves that the cancelled command got as far as the chooser, so the unchanged
  // member list is due to the cancel.
  EXPECT_EQ(controllerHost.calls().count("chooseFilesToAddForArchive " + work + "/target.zip"), 2) << controllerHost.calls().join('\n').toStdString();
}

TEST_F(CommandsTest, OpenQuietlyOfACloudCopyOrAJobAnswersNoDocument) {
  // As in the program, the routing's unregistered answers are real archive documents.
  // A copy in the cloud download folder is fetched again, not opened; a job file runs its job.
  const QString copies = CloudArchives::downloadFolder() + "/1.000";
  QDir().mkpath(copies);
  Zip("copy.zip", {"one.txt"});
  ASSERT_TRUE(QFile::copy(work + "/copy.zip", copies + "/copy.zip"));
  qvdoc::WriteFile(work + "/job.qjf", "{}");
  tools.runJobs = false;  // the job's run itself is the job runner's
  for (const QString& path : {copies + "/copy.zip", work + "/job.qjf"}) {
    const ScriptResult r = Run({"open-quietly", path});
    // Routing these paths gives no registered document, so there is no id to print: the command
    // answers status 1 with no lines, and the controller's list stays empty.
    EXPECT_EQ(r.status, 1) << path.toStdString();
    EXPECT_EQ(r.lines, QStringList{}) << path.toStdString();
    EXPECT_TRUE(controller->documents().isEmpty()) << path.toStdString();
  }
  // Objects released with deleteLater wait for this event. Sending it here deletes them inside the
  // test, while the fixture is still whole.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CommandsTest, TheProgramsHostShowsTheAddCompleteSummaryAfterAScriptedAdd) {
  // The program's host, with its calls noted.
  ProgramScriptHost programHost(controller);
  RecordingScriptHost controllerHost(&programHost);
  server = std::make_unique<ScriptServer>(controller, delegate.get(), &controllerHost);
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", true);
  Zip("s.zip", {"a.txt"});
  const QString doc = Doc(Run({"open", "s.zip"}));
  qvdoc::WriteFile(work + "/b.txt", QByteArray(4000, 'b'));
  QString shown;
  // The label's text is copied out while the dialog is alive; the dialog cannot be relied on after
  // it has been accepted.
  prompter.expect({"dialog", "QXAddCompleteController", "accept", [&shown](QDialog* d) {
                     shown = d->findChild<QLabel*>("fileCountLabel")->text();
                   }});
  ASSERT_EQ(Run({"add-file", "--document", doc, "--TheFile", "b.txt", "--wait"}).status, 0);
  // The summary may come up after the command has answered, so the test waits until the queued
  // dialog has been used.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return prompter.remaining() == 0; }));
  // The label counts the archive's files and not those just added: a.txt was there, b.txt came in,
  // which makes 2.
  EXPECT_EQ(shown, "2");
  EXPECT_TRUE(controllerHost.calls().join("\n").contains("runAddComplete"));
}

TEST_F(CommandsTest, TheProgramsRecentChooserIsTheDropWindowsRecentListShownModally) {
  ProgramScriptHost controllerHost(controller);
  server = std::make_unique<ScriptServer>(controller, delegate.get(), &controllerHost);
  Zip("older.zip", {"o.txt"});
  Zip("newer.zip", {"n.txt"});
  // The order of these two calls sets the rows: newer.zip is noted last and stands in row 0,
  // older.zip in row 1.
  controller->noteNewRecentDocument(work + "/older.zip");
  controller->noteNewRecentDocument(work + "/newer.zip");
  // The second archive chosen, with encryption and a password typed in the plain field.
  prompter.expect({"dialog", "DragNDropChooseRecent", "accept", [](QDialog* d) {
                     auto* list = d->findChild<QListWidget*>("recentlyOpenedScroll");
                     ASSERT_NE(list, nullptr);
                     ASSERT_EQ(list->count(), 2);
                     EXPECT_EQ(list->currentRow(), 0);
                     // Moving away from the preselected row 0 shows that the answer follows the
                     // selection and is not simply the latest archive.
                     list->setCurrentRow(1);
                     // click goes the way a user's press does and emits clicked, which setChecked
                     // would not do.
                     d->findChild<QCheckBox*>("addToZipEncrypt")->click();
                     auto* fields = d->findChild<PasswordFields*>("addToZipPasswords");
                     // Showing the password switches which field is the visible one, so this comes
                     // before the field is asked for and typed into.
                     fields->setShowPassword(true);
                     QTest::keyClicks(fields->visiblePasswordField(), "typed");
                     d->findChild<QPushButton*>("zipButton")->click();
                   }});
  const ScriptResult chosen = Run({"choose-recent-file"});
  ASSERT_EQ(chosen.status, 0) << chosen.errorLine().toStdString();
  ASSERT_EQ(chosen.lines.size(), 1);
  // Only the end of the line is compared, because the document's id stands in front of the path.
  EXPECT_TRUE(chosen.lines[0].endsWith(work + "/older.zip")) << chosen.lines[0].toStdString();
  EXPECT_EQ(Archive(Doc(chosen))->password(), "typed");
  // Cancelled: nothing.
  prompter.expect({"dialog", "DragNDropChooseRecent", "reject", {}});
  EXPECT_EQ(Run({"choose-recent-file"}).lines, QStringList{});
}
