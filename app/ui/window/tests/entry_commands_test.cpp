// The window's entry and archive commands through the real window and its sheets, over archives made
// by zip, 7z and python3 at test time: rename, move and new folder with their sheets, the delete
// confirmations, the folder made for the move sheet, testing, loading another archive into the window
// and deleting or renaming the archive's own file. After every change the archive passes `7z t` and
// `unzip -t`.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <thread>

#include "ArchiveWindowFixture.h"
#include "core/documents/EntryNameRules.h"
#include "core/documents/QXAddFolderSheet.h"
#include "core/documents/QXMoveSheet.h"
#include "core/documents/QXRenameSheet.h"
#include "core/documents/QXZipOperation.h"
#include "core/documents/QXZipRootFolder.h"
#include "core/documents/tests/OpsFixture.h"
#include "core/window/CloseSavePrompt.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/ViewActions.h"
#include "core/window/WindowHost.h"
#include "core/window/tests/HoldOperation.h"
#include "platform/Beep.h"
#include "platform/Panels.h"
#include "platform/WidgetPrompter.h"
#include "platform/Workspace.h"
#include "testsupport/Screens.h"
#include "ui/window/ArchiveEntryCommands.h"
#include "ui/window/QXTextBoxController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using qvwin::HoldOperation;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

// Answers the unsaved-archive question with a set code.
class FixedCloseSave : public CloseSavePrompt {
 public:
  // Cancel is the starting answer, so a test that sets nothing here keeps its archive in the
  // window.
  int answer = Cancel;
  // Counts how often the question was put, which lets a test tell a refusal after asking from one
  // that never asked.
  int runs = 0;
  bool warning = false;
  int showModal() override {
    ++runs;
    return answer;
  }
  // The setter below drops its value and this stays false, so a test cannot steer the save through
  // this flag; the answer code is the one thing that decides.
  bool isSaveClose() const override { return false; }
  void setIsSaveClose(bool) override {}
  void setMovedFileWarningShown(bool shown) override { warning = shown; }
  bool movedFileWarningShown() const override { return warning; }
};


// Shared base of the window tests. A test makes an archive, opens and selects, queues its prompt
// steps, and then gives the command, because a step has to be waiting before the sheet or alert
// appears. After that it calls waitScript() for the answers and idle() for the work behind them,
// and reads the archive back from disk.
class EntryCommandsTest : public qvwin::ArchiveWindowTest {
 protected:
  // The trash check is set through a static function, so it would outlive the test that put it
  // there; it is cleared before the window is taken down.
  void TearDown() override {
    Workspace::setTrashCheckForTests({});
    ArchiveWindowTest::TearDown();
  }
  // docs/report.txt, docs/guide.md, notes.txt, a.txt and pics/p.png, by `zip -r`.
  QString makeDocs(const QString& name = "docs.zip") {
    // The names are chosen for later steps: five files for the encryption count, two files and a
    // folder in the root for the delete and move tests, and "docs/" for the clash with a typed
    // "Docs".
    WriteFile(path("d/docs/report.txt"), "report");
    WriteFile(path("d/docs/guide.md"), "guide");
    WriteFile(path("d/notes.txt"), "notes");
    WriteFile(path("d/a.txt"), "a");
    WriteFile(path("d/pics/p.png"), "png");
    // zip runs inside d/, so the entries carry no "d/" prefix, and -r stores "docs/" and "pics/"
    // as entries of their own. Lists compared with names() therefore have to hold the folders too.
    Sh(path("d"), "zip -qr ../" + name + " .");
    return path(name);
  }
  ArchiveEntryCommands* commands() { return window->entryCommands(); }
  // Reads the file on disk and not the window's tree, so a change that reached only the tree would
  // show up as a failure. Sorting frees the comparisons from the order of entries in the archive.
  QStringList names(const QString& file) {
    QStringList l = unzipNames(file);
    l.sort();
    return l;
  }
  // Both peers find the archive sound.
  void expectSound(const QString& file) {
    // Starts at -1, so a command that leaves no status behind counts as a failure and not as a
    // pass.
    int status = -1;
    Sh(dir.path(), "7z t '" + file + "' >/dev/null", &status);
    EXPECT_EQ(status, 0) << "7z t " << file.toStdString();
    Sh(dir.path(), "unzip -tq '" + file + "' >/dev/null", &status);
    EXPECT_EQ(status, 0) << "unzip -t " << file.toStdString();
  }
  // Runs a sheet step: fill the dialog and answer it.
  void expectSheet(const QString& name, const QString& answer, std::function<void(QDialog*)> fill = {}) {
    // This queues the step and returns at once. The fill function runs later, while the sheet is
    // open, so whatever a test captures by reference has to live until waitScript() has returned.
    prompter.expect(PromptStep{"dialog", name, answer, std::move(fill)});
  }
  void waitScript() {
    // Zero remaining steps means that the prompts were answered, not that the work they started is
    // done, hence the idle() that follows in tests which read the archive. A failed ASSERT leaves
    // this helper alone; the test itself goes on.
    ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; })) << prompter.log().join('\n').toStdString();
  }
};

TEST_F(EntryCommandsTest, RenameMoveAndNewFolderThroughTheirSheets) {
  const QString zip = makeDocs();
  open(zip);
  // The sheet shows the name without its extension; "summary" keeps .txt.
  select({"docs/report.txt"});
  expectSheet("renameSheet", "accept", [&](QDialog* d) {
    auto* sheet = static_cast<QXRenameSheet*>(d);
    EXPECT_EQ(sheet->fileNameField()->text(), "report");
    // The label stays empty for an entry. It is filled when the archive's own file is renamed, as
    // ".zip" in the tests further down.
    EXPECT_EQ(sheet->archiveNameExtensionLabel()->text(), "");
    sheet->fileNameField()->setText("summary");
    qvtest::SaveScreens(d, "rename-sheet");
  });
  vc()->presentPanelToRenameFiles();
  waitScript();
  idle();
  EXPECT_TRUE(names(zip).contains("docs/summary.txt")) << names(zip).join(' ').toStdString();
  EXPECT_FALSE(names(zip).contains("docs/report.txt"));
  expectSound(zip);

  // An in-place edit is the whole new name.
  select({"notes.txt"});
  // This path skips the sheet and its rule of putting the old extension back. If that rule ran
  // here as well, "plan.txt" would become "plan.txt.txt", which the check below rules out.
  window->viewActions()->renameFiles("plan.txt");
  idle();
  EXPECT_TRUE(names(zip).contains("plan.txt"));
  EXPECT_FALSE(names(zip).contains("plan.txt.txt"));
  // A dot name beeps and changes nothing.
  select({"plan.txt"});
  // The count runs on through the whole test, so it is compared with its value just before the
  // refused name and not with zero.
  const int beeps = c->count("beep");
  window->viewActions()->renameFiles("..");
  idle();
  EXPECT_EQ(c->count("beep"), beeps + 1);
  EXPECT_TRUE(names(zip).contains("plan.txt"));

  // A move into pics/, then pics/ into docs/.
  select({"plan.txt"});
  expectSheet("moveSheet", "accept", [&](QDialog* d) {
    auto* sheet = static_cast<QXMoveSheet*>(d);
    // isVisibleTo() asks whether the field would show inside its sheet, so the answer does not
    // depend on the sheet itself being on screen.
    EXPECT_TRUE(sheet->fileNameField()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->fileNameField()->text(), "plan.txt");
    EXPECT_TRUE(sheet->selectFolder("pics/"));
    EXPECT_EQ(sheet->movePathField()->text(), "pics/");
    qvtest::SaveScreens(d, "move-sheet");
  });
  vc()->presentPanelToMoveFiles();
  waitScript();
  idle();
  EXPECT_TRUE(names(zip).contains("pics/plan.txt")) << names(zip).join(' ').toStdString();
  select({"pics/"});
  // The folder moves with all it holds. "pics/plan.txt", put there by the step before, must
  // therefore arrive as "docs/pics/plan.txt" beside p.png.
  expectSheet("moveSheet", "accept", [&](QDialog* d) { EXPECT_TRUE(static_cast<QXMoveSheet*>(d)->selectFolder("docs/")); });
  vc()->presentPanelToMoveFiles();
  waitScript();
  idle();
  EXPECT_TRUE(names(zip).contains("docs/pics/p.png")) << names(zip).join(' ').toStdString();
  EXPECT_TRUE(names(zip).contains("docs/pics/plan.txt"));
  expectSound(zip);

  // New folder: the reasons, the limits, then "docs2" in the root.
  vc()->navigateToObject(doc->rootFolder().get());
  // The window was taken back to the root first, because the sheet checks names against the folder
  // being shown and the new folder is made there.
  expectSheet("addFolderSheet", "accept", [&](QDialog* d) {
    auto* sheet = static_cast<QXAddFolderSheet*>(d);
    sheet->nameField()->setText("a:b");
    EXPECT_EQ(sheet->errorMessage(), "The following characters are invalid: \\ / : * ?");
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    qvtest::SaveScreens(d, "add-folder-sheet-refused");
    // The archive holds "docs/", so this clash is found without regard to case.
    sheet->nameField()->setText("Docs");
    EXPECT_EQ(sheet->errorMessage(), "A file or folder with this name already exists.");
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    // One character over the limit: OK is disabled but no message is given, so the message alone
    // does not tell whether a name is accepted. The 255 characters below are the longest name that
    // passes.
    sheet->nameField()->setText(QString(256, 'n'));
    EXPECT_TRUE(sheet->errorMessage().isEmpty());
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    sheet->nameField()->setText(QString(255, 'n'));
    EXPECT_TRUE(sheet->okButton()->isEnabled());
    // A name made of blanks counts as no name.
    sheet->nameField()->setText("   ");
    EXPECT_FALSE(sheet->okButton()->isEnabled());
    // Setting the name that is already there must not run the check again, so the counter has to
    // stand still.
    const int asked = sheet->checks();
    sheet->setFolderName("   ");
    EXPECT_EQ(sheet->checks(), asked);
    sheet->nameField()->setText("docs2");
    EXPECT_TRUE(sheet->okButton()->isEnabled());
    qvtest::SaveScreens(d, "add-folder-sheet");
  });
  vc()->presentAddFolderSheet();
  waitScript();
  idle();
  // The trailing slash matters: the empty folder is stored as a folder entry, not as a file called
  // "docs2".
  EXPECT_TRUE(names(zip).contains("docs2/"));
  expectSound(zip);
}

TEST_F(EntryCommandsTest, DeleteAsksByNameOrForSeveralAndReturnCancels) {
  const QString zip = makeDocs();
  open(zip);
  select({"a.txt"});
  // "Return" presses the default button instead of naming one, so this step fails to cancel as
  // soon as Delete becomes the default.
  prompter.expectAlert("Delete \"a.txt\"?", "Return");
  vc()->presentPanelToDeleteFiles();
  // The call returns while the question is still open, and the flag is up for that time. It has to
  // drop after Cancel as well as after Delete, or the archive would look as if a deletion were
  // still pending.
  EXPECT_TRUE(vc()->deleteFileFlag());
  waitScript();
  idle();
  EXPECT_FALSE(vc()->deleteFileFlag());
  EXPECT_TRUE(names(zip).contains("a.txt"));
  EXPECT_TRUE(prompter.log().join('\n').contains("answer: Cancel")) << prompter.log().join('\n').toStdString();
  prompter.expectAlert("Delete \"a.txt\"?", "Delete");
  // Nothing is selected again after Cancel, so the question naming a.txt also shows that the
  // selection survived.
  vc()->presentPanelToDeleteFiles();
  waitScript();
  idle();
  EXPECT_FALSE(names(zip).contains("a.txt"));
  // Two selected entries give the general question without a name. Deleting "docs/" takes
  // report.txt and guide.md along, and with a.txt gone already only "pics/" and its file are left.
  select({"notes.txt", "docs/"});
  prompter.expectAlert("Delete files?", "Delete");
  vc()->presentPanelToDeleteFiles();
  waitScript();
  idle();
  EXPECT_EQ(names(zip), (QStringList{"pics/", "pics/p.png"}));
  expectSound(zip);
  EXPECT_TRUE(prompter.log().join('\n').contains("These items will be deleted immediately."));

  // The real boxes: Return presses Cancel.
  for (const char* message : {"Delete \"a.txt\"?", "Delete files?"}) {
    // The button list is indexed from 0, so a default of 1 below means Cancel.
    AlertRequest alert{message, "This item will be deleted immediately. You can't undo this action.", {"Delete", "Cancel"}};
    alert.defaultButton = 1;
    // The box has the window as its parent but is owned here. Qt takes a deleted child off its
    // parent, so it goes at the end of each round without being deleted twice.
    std::unique_ptr<QMessageBox> box(static_cast<QMessageBox*>(makeAlertBox(alert, window.get())));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), "Cancel");
    qvtest::SaveScreens(box.get(), QString(message).startsWith("Delete \"") ? "delete-entry-confirmation" : "delete-entries-confirmation");
  }
}

// Delete pressed in the archive pane runs its Delete item; with the root folder selected, which
// validation leaves no Delete, the key asks nothing.
TEST_F(EntryCommandsTest, TheDeleteKeyOfTheArchivePane) {
  const QString zip = makeDocs();
  open(zip);
  select({"a.txt"});
  QWidget* view = window->contentView(vc()->shownViewType());
  ASSERT_NE(view, nullptr);
  // The key event is sent to the view itself, and the focus makes the pane the place where the
  // Delete item applies.
  view->setFocus();
  prompter.expectAlert("Delete \"a.txt\"?", "Delete");
  QTest::keyClick(view, Qt::Key_Delete);
  waitScript();
  idle();
  EXPECT_FALSE(names(zip).contains("a.txt"));

  vc()->currentViewObjectController()->setSelectedObjects({doc->rootFolder().get()});
  QTest::keyClick(view, Qt::Key_Delete);
  // No prompt is queued now, so waitScript() would return at once. A few passes of the event loop
  // give a question that should not come the chance to appear before the log is read.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(prompter.remaining(), 0);
  EXPECT_FALSE(prompter.log().join('\n').contains("Delete files?"));
}

TEST_F(EntryCommandsTest, TheMoveSheetsFolderIsMadeForRootFilesOnlyAndGoesWhileEmpty) {
  WriteFile(path("r/one.txt"), "1");
  WriteFile(path("r/two.txt"), "2");
  // Both files lie in the root and the archive has no folder at all, which is the case in which
  // the sheet gets a folder made for it.
  Sh(path("r"), "zip -q ../root.zip one.txt two.txt");
  const QString zip = path("root.zip");
  open(zip);
  // Cancel: the made folder goes again.
  select({"one.txt"});
  expectSheet("moveSheet", "reject", [&](QDialog* d) {
    // The sheet can choose "new folder/" only if it is already in the tree, so the true result
    // shows that the folder exists while the sheet is open.
    EXPECT_TRUE(static_cast<QXMoveSheet*>(d)->selectFolder("new folder/"));
  });
  vc()->presentPanelToMoveFiles();
  waitScript();
  idle();
  EXPECT_EQ(names(zip), (QStringList{"one.txt", "two.txt"}));
  // The flag marks that a folder was made for the move. It has to be down again after Cancel, or a
  // later move could take some other folder for the made one.
  EXPECT_FALSE(doc->addNewFolderForMove);

  // A folder a script added meanwhile (ahead of the made one by name) is not the made one and stays.
  select({"one.txt"});
  WriteFile(path("k/keep/x.txt"), "x");
  // The entry is added from within the open sheet, so "keep/" comes before "new folder/" when the
  // sheet closes. Removing simply the first folder would delete the wrong one.
  expectSheet("moveSheet", "reject", [&](QDialog*) { vc()->addFilesToArchive({path("k/keep")}, path("k"), {}, 0); });
  vc()->presentPanelToMoveFiles();
  waitScript();
  // Both the adding of keep/ and the removal of the made folder must have ended before the names
  // are read.
  idle();
  idle();
  EXPECT_EQ(names(zip), (QStringList{"keep/", "keep/x.txt", "one.txt", "two.txt"}));
  expectSound(zip);
  // The tree hands out plain pointers while deleteFiles() takes shared ones, hence
  // shared_from_this(). Without "keep/" the archive has root files alone again, as at the start of
  // the test.
  vc()->deleteFiles({doc->rootFolder()->entryForPath("keep/")->shared_from_this()});
  idle();

  // Confirmed into the root: nothing was put into the made folder, and it goes.
  select({"two.txt"});
  expectSheet("moveSheet", "accept", [&](QDialog* d) {
    auto* sheet = static_cast<QXMoveSheet*>(d);
    // The empty path is the root. The file stays where it was and only its name changes, so the
    // move acts as a rename from two.txt to three.txt.
    EXPECT_TRUE(sheet->selectFolder(""));
    sheet->fileNameField()->setText("three.txt");
  });
  vc()->presentPanelToMoveFiles();
  waitScript();
  idle();
  idle();
  EXPECT_EQ(names(zip), (QStringList{"one.txt", "three.txt"}));
  expectSound(zip);
}

// The move sheet starts from the folder the column view arrived at (a moving folder from the one
// holding it); the other views start it at the root.
TEST_F(EntryCommandsTest, TheMoveSheetStartsFromTheColumnViewsFolder) {
  WriteFile(path("n/docs/inner/deep.txt"), "deep");
  WriteFile(path("n/docs/report.txt"), "report");
  WriteFile(path("n/a.txt"), "a");
  WriteFile(path("n/pics/p.png"), "png");
  Sh(path("n"), "zip -qr ../nest.zip .");
  open(path("nest.zip"));
  // Filled by the sheet step inside startOf() and read after it returns, so it holds the index
  // path of the latest call.
  QList<int> started;
  // The folder the sheet shows chosen for the entries, cancelled.
  auto startOf = [&](const QStringList& moving) {
    QList<QXZipEntry*> entries;
    for (const QString& p : moving) entries << doc->rootFolder()->entryForPath(p);
    vc()->currentViewObjectController()->setSelectedObjects(entries);
    // Written by the sheet step while waitScript() runs, so it has no useful value until then, and
    // the lambda must not return earlier.
    QString shown;
    expectSheet("moveSheet", "reject", [&](QDialog* d) {
      auto* sheet = static_cast<QXMoveSheet*>(d);
      shown = sheet->movePathField()->text();
      // An empty path means the top folder of the columns, so a missing path is turned into {-1}
      // to keep the two apart.
      started = sheet->moveIndexPath().value_or(QList<int>{-1});
    });
    vc()->presentPanelToMoveFiles();
    waitScript();
    idle();
    return shown;
  };
  select({"docs/report.txt"});
  // The entry lies in "docs/", yet the start is the root: away from the columns the place of the
  // moved entry has no say.
  EXPECT_EQ(startOf({"docs/report.txt"}), "") << "outside the column view the move starts at the root";

  // The columns are built from the folder shown, so the root comes first; index paths in the cases
  // below then count from the root.
  vc()->navigateToObject(doc->rootFolder().get());
  vc()->viewTree();
  idle();
  // One click in the columns, the entries then moved, and the folder the sheet should start from.
  // With "docs/inner/" clicked, moving deep.txt starts at "docs/inner/", but moving the inner
  // folder itself starts at "docs/", since a folder cannot go into itself.
  struct Case {
    QString clicked;
    QStringList moving;
    QString start;
  } cases[] = {
      {"docs/inner/", {"docs/inner/"}, "docs/"},
      {"docs/inner/", {"docs/inner/deep.txt"}, "docs/inner/"},
      {"docs/", {"docs/"}, ""},
      {"docs/", {"docs/report.txt", "a.txt"}, "docs/"},
      {"pics/", {"pics/p.png"}, "pics/"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.clicked.toStdString() + " " + k.moving.join(',').toStdString());
    vc()->zipArchiveTreeController()->setSelectedObjects({doc->rootFolder()->entryForPath(k.clicked)});
    // Selecting from code does not count as a click, so the click handler is called by hand to
    // bring curIndexPath() up to date.
    vc()->treeViewClicked();
    const std::optional<QList<int>> from = vc()->curIndexPath();
    ASSERT_TRUE(from.has_value());
    EXPECT_EQ(startOf(k.moving), k.start);
    QList<int> expected = *from;
    // For a folder the last step is dropped to reach its holder: with "docs/" clicked the path has
    // one number, and without it the empty path of the root is left. The first moved entry
    // decides, which is how the case with report.txt and a.txt keeps "docs/".
    if (k.moving.first().endsWith('/')) expected.removeLast();
    EXPECT_EQ(std::vector<int>(started.begin(), started.end()), std::vector<int>(expected.begin(), expected.end()));
  }
  // Columns shown from docs/: a folder at their top moves from docs/ itself.
  vc()->navigateToObject(doc->rootFolder()->entryForPath("docs/"));
  // The columns now begin at "docs/", so the path of "inner" has a single number. Dropping it
  // leaves an empty path that stands for "docs/" and not for the archive's root, as the two checks
  // below show together.
  vc()->zipArchiveTreeController()->setSelectedObjects({doc->rootFolder()->entryForPath("docs/inner/")});
  vc()->treeViewClicked();
  EXPECT_EQ(startOf({"docs/inner/"}), "docs/");
  EXPECT_TRUE(started.isEmpty());
  // Every sheet of this test was cancelled, so the archive must hold exactly what zip put into it,
  // with no folder left over from a sheet.
  EXPECT_EQ(names(path("nest.zip")), (QStringList{"a.txt", "docs/", "docs/inner/", "docs/inner/deep.txt", "docs/report.txt",
                                                  "pics/", "pics/p.png"}));
}

TEST_F(EntryCommandsTest, TheRenameSheetsNameRules) {
  // Writes each call down as "name code path", with "(archive)" where no entry is given, so one
  // string shows all that the sheet reported.
  struct Recorder : RenameSheetDelegate {
    QStringList calls;
    void renameSheetEnded(const QString& target, int code, const EntryPtr& entry) override {
      calls << QString("%1 %2 %3").arg(target).arg(code).arg(entry ? entry->path() : QString("(archive)"));
    }
  } rec;
  const QString zip = makeDocs("report.zip");
  open(zip);
  QXRenameSheet sheet;
  // The sheet is handed a plain pointer. The recorder is declared before the sheet and so is
  // destroyed after it.
  sheet.setDelegate(&rec);
  // The archive itself: its unchanged name sends nothing.
  sheet.prepareForArchive(doc.get());
  EXPECT_EQ(sheet.fileNameField()->text(), "report");
  EXPECT_EQ(sheet.archiveNameExtensionLabel()->text(), ".zip");
  // The sheet is never shown in this test; the end of the dialog is reported by hand with the code
  // that the real one would give.
  sheet.renameSheetDidEnd(QDialog::Accepted);
  EXPECT_TRUE(rec.calls.isEmpty());
  // Then an entry takes that base name: the archive's old name no longer holds.
  const EntryPtr notes = doc->rootFolder()->entryForPath("notes.txt")->shared_from_this();
  sheet.prepareForArchive(doc.get(), notes);
  EXPECT_EQ(sheet.fileNameField()->text(), "notes");
  // "report" is the archive's own base name from the first preparation. A sheet that still held it
  // as the old name would take this for an unchanged name and send nothing.
  sheet.fileNameField()->setText("report");
  sheet.renameSheetDidEnd(QDialog::Accepted);
  // The delegate gets the bare typed name, without ".txt", and code 1 for accepted; adding the
  // extension is left to the name rules. value(0) gives an empty string if no call came, so the
  // check fails without reading past the list.
  EXPECT_EQ(rec.calls.value(0), "report 1 notes.txt");
  // Typing "/" or "\" gives "-"; an empty field does nothing; Cancel reports 0.
  sheet.fileNameField()->clear();
  // Real key presses are sent one by one, so the replacement has to work during typing and not
  // just on a whole text set at once.
  QTest::keyClicks(sheet.fileNameField(), "a/b\\c");
  EXPECT_EQ(sheet.fileNameField()->text(), "a-b-c");
  sheet.fileNameField()->clear();
  sheet.renameSheetDidEnd(QDialog::Accepted);
  EXPECT_EQ(rec.calls.size(), 1);
  sheet.fileNameField()->setText("x");
  // Unlike an empty name, Cancel does reach the delegate, with the typed text and code 0, so a
  // delegate must look at the code before it uses the name.
  sheet.renameSheetDidEnd(QDialog::Rejected);
  EXPECT_EQ(rec.calls.value(1), "x 0 notes.txt");
  // "." and ".." are refused with a beep.
  const int beeps = Beep::count();
  sheet.fileNameField()->setText("..");
  sheet.renameClicked();
  EXPECT_EQ(Beep::count(), beeps + 1);

  // Each row goes through getNewPath() and then withEntryExtension(). From "docs/report.txt" and
  // "summary" comes "docs/summary.txt"; "a/b.d/" shows that a folder keeps its extension and
  // closing slash too, "a/a/a.txt" that only the last part changes, and README that nothing is
  // added where there was no extension.
  struct Case {
    const char* path;
    const char* typed;
    const char* filename;
    bool folder;
    const char* result;
  } cases[] = {
      {"docs/report.txt", "summary", "report.txt", false, "docs/summary.txt"},
      {"notes.txt", "plan", "notes.txt", false, "plan.txt"},
      {"pics/", "photos", "pics", true, "photos/"},
      {"a/b.d/", "c", "b.d", true, "a/c.d/"},
      {"a/a/a.txt", "b", "a.txt", false, "a/a/b.txt"},
      {"README", "readme2", "README", false, "readme2"},
  };
  for (const Case& k : cases)
    EXPECT_EQ(EntryNameRules::withEntryExtension(EntryNameRules::getNewPath(k.path, k.typed), k.filename, k.folder), k.result)
        << k.path;
  // The last part of the path is kept and put behind the target folder. A folder keeps its closing
  // slash, and an empty target means the root, so "docs/a.txt" becomes "a.txt".
  EXPECT_EQ(EntryNameRules::moveFilePath("a.txt", "docs/"), "docs/a.txt");
  EXPECT_EQ(EntryNameRules::moveFilePath("pics/", "docs/"), "docs/pics/");
  EXPECT_EQ(EntryNameRules::moveFilePath("docs/a.txt", ""), "a.txt");
}

TEST_F(EntryCommandsTest, TestingShowsTheReportAndRefusesWhatCannotBeTested) {
  const QString zip = makeDocs();
  open(zip);
  expectSheet("testReport", "accept", [&](QDialog* d) { qvtest::SaveScreens(d, "test-report"); });
  vc()->presentPanelToShowDiagnostic();
  waitScript();
  idle();
  // The report object outlives its closed sheet, so the text can still be read here.
  ASSERT_NE(commands()->testReport(), nullptr);
  EXPECT_FALSE(commands()->testReport()->reportText().isEmpty());

  // A flipped byte: the error, with the tip first and red.
  Sh(dir.path(), "python3 -c \"import sys; b=bytearray(open(sys.argv[1],'rb').read()); i=b.find(b'report'); "
                 "b[i+30]^=0xff; open(sys.argv[1],'wb').write(b)\" '" + path("docs.zip") + "'");
  // The file was changed behind the window's back, so the document has to read it again before the
  // test runs on the damaged bytes.
  doc->rebuildArchiveWithRecentFileUrl(zip);
  idle();
  expectSheet("testReport", "accept");
  vc()->testFiles(1);
  waitScript();
  idle();
  const QString report = commands()->testReport()->reportText();
  EXPECT_FALSE(report.isEmpty());
  // A tip need not be there for each kind of error, so its colour is checked when there is one.
  if (!commands()->testReport()->testMsg().isEmpty()) {
    EXPECT_TRUE(commands()->testReport()->testMsg().startsWith("<span style=\"color:#d32f2f\">"));
  }

  // The report's composition.
  int red = -1;
  // With first argument 1 and a success, the last summary line moves to the top and the one before
  // it, "x", is left out; the lines of the files follow, each with its newline. With 2, in the
  // next check, the files come first and the summary ends the text.
  EXPECT_EQ(QXZipArchiveViewController::testReport(1, true, {"a OK", "b OK"}, {"x", "No errors"}, {}, {}, &red),
            "No errors\na OK\nb OK\n");
  EXPECT_EQ(QXZipArchiveViewController::testReport(2, true, {"a OK"}, {"No errors"}, {}, {}, &red), "a OK\nNo errors");
  EXPECT_EQ(QXZipArchiveViewController::testReport(1, false, {"a bad"}, {"1 error"}, {"CRC"}, "Tip", &red),
            "Tip\n\na bad\n1 error\nCRC");
  // A failure puts the tip in front, then a blank line, the files, the summary and the errors. The
  // number is how many characters at the start are to be red: "Tip" has 3.
  EXPECT_EQ(red, 3);
  // With "108" among the errors the report ends in the line about cancelling; neither the tip nor
  // the error texts appear, and so there is nothing to colour.
  EXPECT_EQ(QXZipArchiveViewController::testReport(2, false, {"a"}, {}, {"x", "108"}, "Tip", &red),
            "a\nOperation has been cancelled.");
  EXPECT_EQ(red, 0);
  // The first 3 characters are wrapped in the red span, newlines become breaks, and markup
  // characters in the text are escaped, so a file name cannot change how the report looks.
  EXPECT_EQ(ArchiveEntryCommands::reportHtml("Tip\n\nrest <b>", 3), "<span style=\"color:#d32f2f\">Tip</span><br><br>rest &lt;b&gt;");
}

TEST_F(EntryCommandsTest, OnlyTheTestableTypesAndNotAnEmptyArchiveAreTested) {
  makeDocs();
  Sh(path("d"), "tar -cf ../docs.tar docs");
  open(path("docs.tar"), "tar");
  // The title is left open here, and the wording is checked through the log below.
  prompter.expectAlert("", "ok");
  vc()->testFiles(1);
  waitScript();
  EXPECT_TRUE(prompter.log().join('\n').contains("This feature is not avaliable for this Quova file type."));
  // The refusal has to come before any operation is queued, or the document would be busy now.
  EXPECT_FALSE(doc->isBusy());
}

// Every testable format passes where its peer passes; a flipped byte in a member's data is an error,
// shown in the report alone, with the tip in red. Zipx and LHA archives are made by qvtool, RAR is the
// shared sample (no tool here writes one).
TEST_F(EntryCommandsTest, EveryTestableFormatPassesItsTest) {
  // Called for the files it lays out under d/; the zip it returns is not used here.
  makeDocs();
  const QString qvtool = QString(QV_BINARY_DIR) + "/bin/qvtool";
  Sh(path("d"), "'" + qvtool + "' add ../docs.zipx docs notes.txt a.txt >/dev/null");
  Sh(path("d"), "'" + qvtool + "' add ../docs.lha docs notes.txt a.txt >/dev/null");
  Sh(path("d"), "7z a -bd -y ../docs.7z . >/dev/null");
  // The environment wins over the folder set at build time, so the samples can lie elsewhere
  // without a rebuild.
  const char* shared = std::getenv("QV_SHARED_DIR");
  const QString rar = QString(shared ? shared : QV_SHARED_DIR) + "/fixtures/libarchive/rar/rar.rar";
  struct Case {
    QString file, type, peer;
  } table[] = {
      {path("docs.zipx"), "zipx", "7z t"},
      {path("docs.lha"), "lha", "lhasa t"},
      {path("docs.7z"), "7z", "7z t"},
      {rar, "rar", "bsdtar -tf"},
  };
  for (const Case& k : table) {
    // Like the engine's own RAR tests, a tree without the shared samples leaves RAR out.
    if (k.type == "rar" && !QFileInfo::exists(k.file)) continue;
    int status = -1;
    Sh(dir.path(), k.peer + " '" + k.file + "' >/dev/null 2>&1", &status);
    // The peer must pass the archive first. A failure further down then speaks about the program's
    // own test and not about a bad sample.
    ASSERT_EQ(status, 0) << k.peer.toStdString() << " " << k.file.toStdString();
    // The window shows the document, so it goes first; replacing the document under a living
    // window would leave that window with a dangling one.
    window.reset();
    doc = std::make_unique<QXZipArchive>();
    open(k.file, k.type);
    expectSheet("testReport", "accept");
    vc()->testFiles(1);
    waitScript();
    idle();
    ASSERT_NE(commands()->testReport(), nullptr) << k.type.toStdString();
    EXPECT_FALSE(commands()->testReport()->reportText().isEmpty()) << k.type.toStdString();
    EXPECT_FALSE(commands()->testReport()->testMsg().contains("color:#d32f2f"))
        << k.type.toStdString() << ": " << commands()->testReport()->reportText().toStdString();
  }

  // An LHA archive of one larger member with a byte in the middle of its data flipped: its peer fails
  // it, and so does ours.
  Sh(path("d"), "python3 -c \"import random; r=random.Random(7); open('big.txt','w').write(''.join(r.choice('abcdefgh ') for _ in range(20000)))\""
                " && '" + qvtool + "' add ../bad.lha big.txt >/dev/null"
                " && python3 -c \"import sys; b=bytearray(open(sys.argv[1],'rb').read()); b[len(b)//2]^=0xff; open(sys.argv[1],'wb').write(b)\" ../bad.lha");
  // The seed is fixed, so each run builds the same 20000 characters and hits the same byte. With a
  // single large member, the middle of the file lies in its packed data and not in a header.
  int status = -1;
  Sh(dir.path(), "lhasa t '" + path("bad.lha") + "' >/dev/null 2>&1", &status);
  EXPECT_NE(status, 0) << "lhasa finds the flipped byte";
  window.reset();
  doc = std::make_unique<QXZipArchive>();
  open(path("bad.lha"), "lha");
  // The report alone: no error alert besides it.
  const int shownBefore = int(prompter.log().size());
  expectSheet("testReport", "accept");
  vc()->testFiles(1);
  waitScript();
  idle();
  // An alert could still come after the operation has ended, so some more time passes before the
  // log is read.
  QTest::qWait(200);
  // The log covers the whole test, so only what was added since the damaged archive was opened is
  // searched for alerts.
  const QStringList shown = prompter.log().mid(shownBefore);
  EXPECT_FALSE(shown.join('\n').contains(" alert: ")) << shown.join('\n').toStdString();
  EXPECT_TRUE(prompter.failures().isEmpty()) << prompter.failures().join('\n').toStdString();
  ASSERT_NE(commands()->testReport(), nullptr);
  const QString report = commands()->testReport()->reportText();
  EXPECT_TRUE(report.contains("Testing big.txt\tFAILED")) << report.toStdString();
  EXPECT_TRUE(report.contains("Data error in file \"big.txt\"")) << report.toStdString();
}

// The whole archive encrypted with one password: its peer then needs that password for every file.
TEST_F(EntryCommandsTest, EncryptingTheArchiveProtectsEveryFile) {
  const QString zip = makeDocs();
  open(zip);
  vc()->encryptArchive(doc.get(), "pw");
  idle();
  const QString listing = Sh(dir.path(), "7z l -slt '" + zip + "'");
  // 7z prints one block for each entry. The five files must be marked as encrypted; the two
  // folders hold no data and do not count.
  EXPECT_EQ(listing.count("Encrypted = +"), 5) << listing.toStdString();
  int status = -1;
  // 7z takes the password straight after -p, so the two runs use "pw" and "wrong". The second must
  // fail, or the first would prove nothing about the protection.
  Sh(dir.path(), "7z t -ppw '" + zip + "' >/dev/null", &status);
  EXPECT_EQ(status, 0);
  Sh(dir.path(), "7z t -pwrong '" + zip + "' >/dev/null 2>&1", &status);
  EXPECT_NE(status, 0);
  EXPECT_NE(doc->rootFolder()->entryForPath("docs/report.txt"), nullptr) << "the tree is read again";
}

TEST_F(EntryCommandsTest, AnEmptyArchiveHasNothingToTest) {
  WriteFile(path("e/x"), "x");
  // The archive is made with one file, which is then deleted, leaving a valid archive without
  // entries.
  Sh(path("e"), "zip -q ../empty.zip x && zip -qd ../empty.zip x");
  open(path("empty.zip"));
  prompter.expectAlert("", "ok");
  vc()->testFiles(1);
  waitScript();
  EXPECT_TRUE(prompter.log().join('\n').contains("No files / folder were found to extract - nothing to do."));
}

TEST_F(EntryCommandsTest, AnotherArchiveComesIntoTheWindow) {
  const QString zip = makeDocs();
  WriteFile(path("o/other.txt"), "other");
  Sh(path("o"), "zip -q ../other.zip other.txt");
  open(zip);
  // Both switches are turned on beforehand, so that finding them off below shows that loading
  // another archive resets them.
  c->actionPane.needEncrypt = c->actionPane.needResizePhotos = true;
  EXPECT_TRUE(vc()->loadRecentArchiveWithUrl(path("other.zip")));
  idle();
  EXPECT_EQ(doc->filePath(), path("other.zip"));
  EXPECT_NE(doc->rootFolder()->entryForPath("other.txt"), nullptr);
  EXPECT_FALSE(c->actionPane.needEncrypt);
  EXPECT_FALSE(c->actionPane.needResizePhotos);
  EXPECT_EQ(c->count("noteRecent " + path("other.zip")), 1);
  qvtest::SaveScreens(window.get(), "another-archive-in-the-window");
}

TEST_F(EntryCommandsTest, ABusyArchiveKeepsItsWindow) {
  const QString zip = makeDocs();
  open(zip);
  prompter.expectAlert("Warning", "OK");
  // The operation runs on as long as this is true. It is shared and atomic because the test
  // changes it while the operation reads it.
  auto hold = std::make_shared<std::atomic<bool>>(true);
  doc->performOperation(std::make_shared<HoldOperation>(doc.get(), hold));
  EXPECT_FALSE(vc()->loadRecentArchiveWithUrl(path("other.zip")));
  *hold = false;
  // Comes after the release above; with the operation still held, the document could not come to
  // rest.
  idle();
  EXPECT_TRUE(prompter.log().join('\n').contains("Quova is currently busy."));
  EXPECT_EQ(doc->filePath(), zip);
  std::unique_ptr<QMessageBox> box(static_cast<QMessageBox*>(makeAlertBox(
      {"Warning", "Quova is currently busy. Please wait until the file is loaded completely and then switch to another file.", {}},
      window.get())));
  qvtest::SaveScreens(box.get(), "busy-alert");
}

// Cancel on the bar of a running operation keeps the bar, saying that it is stopping, until the
// operation has really ended; one still waiting in the queue leaves at once.
TEST_F(EntryCommandsTest, TheBarOfACancelledRunStaysUntilTheRunHasEnded) {
  open(makeDocs());
  QXZipBarController* bar = vc()->zipBarController();
  auto hold = std::make_shared<std::atomic<bool>>(true);
  auto running = std::make_shared<HoldOperation>(doc.get(), hold);
  // Takes the document's delegate, so that the end of this operation is reported along the same
  // way as that of a real one.
  running->setDelegate(doc->delegate());
  doc->performOperation(running);
  // Cancelling before this point would test the case of a queued operation, which behaves
  // differently and follows below.
  ASSERT_TRUE(WaitFor([&] { return running->isExecuting(); }));
  // The start is announced by hand to put the bar into its progress state for this operation.
  vc()->archivingOperationStartedArchivingFileCount(running.get(), 1);
  ASSERT_EQ(bar->mode(), QXZipBarController::Progress);
  bar->cancelOperation();
  // The operation is still held, so waiting for it to end is no choice here. A few passes of the
  // event loop let the bar react to the cancelling.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(running->isCancelled());
  EXPECT_EQ(bar->mode(), QXZipBarController::Progress) << "the bar left while the run went on";
  EXPECT_TRUE(bar->isMonitoring());
  EXPECT_EQ(bar->operationDescription, "Stopping…");
  qvtest::SaveScreens(window.get(), "zip-bar-stopping");
  *hold = false;
  // idle() runs inside the condition, so the news that the operation has ended can reach the bar
  // between two looks at it.
  ASSERT_TRUE(WaitFor([&] {
    idle();
    return !bar->isMonitoring();
  }));
  EXPECT_EQ(bar->mode(), QXZipBarController::Status);

  // Queued behind a running one and cancelled: its bar leaves at once.
  *hold = true;
  auto first = std::make_shared<HoldOperation>(doc.get(), hold);
  // Both operations share one flag, so the second has to wait in the queue for as long as the
  // first is held.
  auto queued = std::make_shared<HoldOperation>(doc.get(), hold);
  first->setDelegate(doc->delegate());
  queued->setDelegate(doc->delegate());
  doc->performOperation(first);
  doc->performOperation(queued);
  ASSERT_TRUE(WaitFor([&] { return first->isExecuting(); }));
  vc()->archivingOperationStartedArchivingFileCount(queued.get(), 1);
  queued->cancel();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  // The first operation is still running here, so the bar left because of the cancelling alone and
  // not because the document came to rest.
  EXPECT_FALSE(bar->isMonitoring());
  EXPECT_EQ(bar->mode(), QXZipBarController::Status);
  *hold = false;
  // The first operation, just released, has to end before the fixture takes the window and the
  // document down.
  idle();
}

class UnsavedArchiveTest : public EntryCommandsTest {
 protected:
  // A plain pointer to the question that the controller owns after SetUp(). It is valid while the
  // controller keeps that question, so a test must not set another one and go on using it.
  FixedCloseSave* question = nullptr;
  QString unsaved;
  void SetUp() override {
    EntryCommandsTest::SetUp();
    makeDocs();
    WriteFile(path("o/other.txt"), "other");
    Sh(path("o"), "zip -q ../other.zip other.txt");
    // An archive lying under this folder is what the window takes for a new one that was not saved
    // yet, which the last check of SetUp() confirms.
    const QString folder = QXZipArchiveViewController::newArchiveTempFolder() + "/u1";
    QDir().mkpath(folder);
    unsaved = folder + "/Untitled.zip";
    ASSERT_TRUE(QFile::copy(path("docs.zip"), unsaved));
    open(unsaved);
    auto q = std::make_unique<FixedCloseSave>();
    // Taken before the move below, since the unique_ptr is empty afterwards.
    question = q.get();
    vc()->setCloseSaveController(std::move(q));
    ASSERT_TRUE(vc()->isUnsavedArchive());
  }
};

TEST_F(UnsavedArchiveTest, CancelAndACancelledSavePanelKeepTheNewArchive) {
  question->answer = CloseSavePrompt::Cancel;
  EXPECT_FALSE(vc()->loadRecentArchiveWithUrl(path("other.zip")));
  question->answer = CloseSavePrompt::Save;
  // The answer is Save, but a result of 0 from the save panel means that it was cancelled. The
  // load must stop there as well, or the new archive would be lost without a copy.
  c->convertResult = 0;
  EXPECT_FALSE(vc()->loadRecentArchiveWithUrl(path("other.zip")));
  idle();
  EXPECT_EQ(doc->filePath(), unsaved);
  // One question for each attempt: the first Cancel is not remembered for the second load.
  EXPECT_EQ(question->runs, 2);
}

TEST_F(UnsavedArchiveTest, ASavedCopyComesFirstThenTheOtherArchiveLoads) {
  question->answer = CloseSavePrompt::Save;
  // A file in the way stays until the copy replaces it.
  WriteFile(path("out/saved.zip"), "in the way");
  c->convertResult = 1;
  c->convertPath = path("out/saved.zip");
  c->convertDirectory = path("out");
  EXPECT_TRUE(vc()->loadRecentArchiveWithUrl(path("other.zip")));
  // Two pieces of work follow each other, the copy and then the loading of the other archive, so
  // the queue is let run empty twice.
  idle();
  idle();
  EXPECT_EQ(doc->filePath(), path("other.zip"));
  // The text written to this path before is no archive, so equal names show that the copy really
  // took its place.
  EXPECT_EQ(names(path("out/saved.zip")), names(path("docs.zip")));
  EXPECT_EQ(UserDefaults::standard().stringForKey("DefaultSavePath"), path("out"));
}

TEST_F(UnsavedArchiveTest, TheOwnFileThroughALinkedFolderIsNeitherRemovedNorCopied) {
  question->answer = CloseSavePrompt::Save;
  // The target now has another path but is the same file. Comparing the two paths as text would
  // miss this, and clearing the way for the copy would remove the very archive that is to be
  // saved.
  ASSERT_TRUE(QFile::link(QFileInfo(unsaved).absolutePath(), path("linked")));
  c->convertResult = 1;
  c->convertPath = path("linked/Untitled.zip");
  // The bytes are taken before the attempt, and the file is closed again when the lambda returns,
  // so no open handle is in the way of the load.
  const QByteArray before = [&] {
    QFile f(unsaved);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  EXPECT_FALSE(vc()->loadRecentArchiveWithUrl(path("other.zip")));
  idle();
  EXPECT_EQ(doc->filePath(), unsaved);
  QFile f(unsaved);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST_F(EntryCommandsTest, TheArchiveFileGoesToTheTrashOrStaysWithItsError) {
  const QString zip = makeDocs();
  open(zip);
  // A refusing Trash: the alert, and the file, the window and the cloud side stay.
  Workspace::setTrashCheckForTests([](const QString&, QString* error) {
    *error = "refused by the test";
    return false;
  });
  // Steps are answered in the order they are queued: first the question, then the alert about the
  // refusal.
  prompter.expectAlert("Move \"docs.zip\" to trash?", "Delete");
  prompter.expectAlert("The file could not be moved to the Trash.", "OK");
  vc()->presentPanelToDeleteZipArchive();
  EXPECT_TRUE(vc()->deleteZipFlag());
  waitScript();
  EXPECT_FALSE(vc()->deleteZipFlag());
  EXPECT_TRUE(QFileInfo::exists(zip));
  // The cloud copy is touched only after the local file has really gone to the Trash; the other
  // order would lose the cloud copy while the file stayed.
  EXPECT_EQ(c->count("cloudDelete"), 0);
  EXPECT_TRUE(window->isVisible());
  // Return cancels.
  Workspace::setTrashCheckForTests({});
  prompter.expectAlert("Move \"docs.zip\" to trash?", "Return");
  vc()->presentPanelToDeleteZipArchive();
  waitScript();
  EXPECT_TRUE(QFileInfo::exists(zip));
  // Delete: into the XDG Trash, the cloud side after it, then the window closes.
  prompter.expectAlert("Move \"docs.zip\" to trash?", "Delete");
  // The window may be hidden or destroyed by the closing. This pointer turns null in the second
  // case, so the wait below can check both.
  QPointer<QXZipArchiveWindow> w(window.get());
  doc->addWindow(window.get());
  vc()->presentPanelToDeleteZipArchive();
  waitScript();
  EXPECT_FALSE(QFileInfo::exists(zip));
  EXPECT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash/files/docs.zip"));
  EXPECT_EQ(c->count("cloudDelete " + zip), 1);
  EXPECT_TRUE(WaitFor([&] { return !w || !w->isVisible(); }));
}

TEST_F(EntryCommandsTest, AFailedCloudDeleteIsShown) {
  const QString zip = makeDocs();
  open(zip);
  c->cloudDeleteError = "the cloud said no";
  prompter.expectAlert("The cloud copy could not be deleted.", "OK");
  // Called directly, so no question comes first. It reports success although the cloud side
  // failed, because the local file has been moved and is not brought back.
  EXPECT_TRUE(vc()->deleteZipArchive());
  waitScript();
  EXPECT_FALSE(QFileInfo::exists(zip));
}

TEST_F(EntryCommandsTest, TheArchiveFileIsRenamedInItsFolder) {
  WriteFile(path("p/x.txt"), "x");
  Sh(path("p"), "zip -q ../photos.zip x.txt");
  // What it contains does not matter; that the name is in use is enough to refuse the rename.
  WriteFile(path("taken.zip"), "another file");
  open(path("photos.zip"));
  expectSheet("renameSheet", "accept", [&](QDialog* d) {
    auto* sheet = static_cast<QXRenameSheet*>(d);
    EXPECT_EQ(sheet->fileNameField()->text(), "photos");
    EXPECT_EQ(sheet->archiveNameExtensionLabel()->text(), ".zip");
    sheet->fileNameField()->setText("holiday");
    qvtest::SaveScreens(d, "rename-archive-sheet");
  });
  vc()->presentPanelToRenameZipArchive();
  waitScript();
  idle();
  EXPECT_TRUE(QFileInfo::exists(path("holiday.zip")));
  EXPECT_FALSE(QFileInfo::exists(path("photos.zip")));
  EXPECT_EQ(doc->filePath(), path("holiday.zip"));
  EXPECT_EQ(c->count("cloudRename " + path("photos.zip") + " -> " + path("holiday.zip")), 1);
  // A taken name: the document's alert and the sheet again; nothing of the cloud side.
  prompter.expect(PromptStep{"alert", "", "OK", {}});
  // The sheet comes back so that another name can be typed; rejecting it ends the round.
  expectSheet("renameSheet", "reject");
  // The name is given without an extension, and the clash is with "taken.zip", so the archive's
  // own extension is added before the check.
  vc()->renameZipArchiveWithNewName("taken");
  waitScript();
  EXPECT_EQ(doc->filePath(), path("holiday.zip"));
  // Still the one call from the successful rename above, so the refused name told the cloud side
  // nothing.
  EXPECT_EQ(c->count("cloudRename"), 1);
  // A move that fails (the file went from under the window): its error, and nothing of the cloud side.
  ASSERT_TRUE(QFile::rename(path("holiday.zip"), path("aside.zip")));
  prompter.expectAlert("The archive could not be renamed.", "OK");
  vc()->renameZipArchiveWithNewName("elsewhere");
  waitScript();
  EXPECT_EQ(c->count("cloudRename"), 1);
  EXPECT_FALSE(QFileInfo::exists(path("elsewhere.zip")));
}

}  // namespace

namespace {

TEST(ConvertAndProtectSettings, TheFourSwitches) {
  struct Case {
    bool encrypt, resize, watermark, convert;
    // Each switch has its own bit, 1, 2, 4 and 8 in the order encrypt, resize, watermark and
    // convert, so all four together give 15.
    unsigned flags;
  } cases[] = {{false, false, false, false, 0}, {true, false, false, false, 1}, {false, true, false, false, 2},
               {false, false, true, false, 4}, {false, false, false, true, 8},  {true, true, true, true, 15}};
  for (const Case& k : cases) {
    ActionPaneState pane;
    pane.needEncrypt = k.encrypt;
    pane.needResizePhotos = k.resize;
    pane.needAddWatermark = k.watermark;
    pane.needConvertImage = k.convert;
    // Both selections are set in every round, also where their switch is off, so the checks below
    // show that a selection without its switch is ignored.
    pane.resizePhotosSelected = 2;
    pane.convertImageTypeSelected = 3;
    const auto s = QXZipArchiveViewController::convertAndProtectSettings(pane, "pw");
    EXPECT_EQ(s.flags, k.flags);
    EXPECT_EQ(s.encryptPassword, k.encrypt ? "pw" : "");
    // The resize option is the selected index plus one, so 2 gives 3, and 0 is left to mean no
    // resizing. The convert option further down takes the index as it is: 3 stays 3.
    EXPECT_EQ(s.resizeOption, k.resize ? 3 : 0);
    EXPECT_EQ(s.needConvertImage, k.convert);
    EXPECT_EQ(s.convertOption, k.convert ? 3 : 0);
  }
}

TEST_F(EntryCommandsTest, ApplyingTheOptionsShowsTheSummaryOnlyWhenAskedAndNotHidden) {
  const QString zip = makeDocs();
  open(zip);
  int summaries = 0;
  // Stands in for the summary dialog and counts how often it would have been shown.
  vc()->runAddComplete = [&](QXZipArchive*) { ++summaries; };
  c->actionPane.needAddWatermark = true;
  auto run = [&] {
    // Set again before each run, because the flag is down once a run has finished, as the check
    // near the end shows.
    doc->isInApplyAll = true;
    vc()->convertAndProtectForArchive(doc.get(), {});
    idle();
    idle();
  };
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", false);
  run();
  EXPECT_EQ(summaries, 0);
  UserDefaults::standard().setBool("prefsShowAddCompleteDialog", true);
  // Hides the summary for one run. It is cleared by that run, so the next one, with nothing else
  // changed, shows the summary.
  doc->hideAddComplete = true;
  run();
  EXPECT_EQ(summaries, 0);
  EXPECT_FALSE(doc->hideAddComplete);
  run();
  EXPECT_EQ(summaries, 1);
  EXPECT_FALSE(doc->isInApplyAll);
  // The options were applied in all three runs; the setting and the hiding affect the summary
  // alone.
  EXPECT_EQ(c->count("convertAndProtect"), 3);
  expectSound(zip);
}

}  // namespace
