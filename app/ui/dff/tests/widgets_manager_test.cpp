// The task manager and the task editor on the real widgets: the default tasks written once and listed
// first (a user task "documents" stays hidden), the title buttons as a table of selections, deletion
// at the close and its undo, a running task through a rebuild, dismissing results, the frequency cell
// (45 typed reads 30; an emptied field is refused), and the editor's finish with its messages, an
// edit that renames an active task, and the screens of both windows.
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableWidget>

#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/dff/DffTaskWriter.h"
#include "core/dff/QXDFFHelper.h"
#include "core/dff/tests/DffTestSupport.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "testsupport/Screens.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/ScriptedDffFolderPicker.h"
#include "testsupport/doubles/ScriptedPrompter.h"
#include "ui/dff/QXDuplicateFileFinderController.h"
#include "ui/dff/QXDuplicateFileFinderEditController.h"
#include "ui/dff/QXHighlightBox.h"

using namespace quova;
using qvdff::ReadFile;
using qvdff::WriteFile;

namespace {

// Drives the task manager window and the task editor through their real widgets and checks what
// reaches the task files, the active and running lists and the schedules. A manager test writes
// its task files first, then opens the window, selects rows and calls the action directly; the
// outcome is read back from the status cells, the boxes and the disk. Scripted doubles supply the
// time, the chosen folders and the answers to alerts, and an answer has to be queued before the
// step that asks for it.
class Manager : public qvdff::WindowTest {
 protected:
  // A user task as the editor writes it.
  QString UserTask(const QString& name, const QStringList& folders = {}) {
    DffTaskFields t;
    t.name = name;
    t.frequency = 7;
    t.targetFolders = folders;
    const QString p = DffTaskWriter::taskPath(DffTaskWriter::makeIdentifier(false));
    DffTaskWriter::writeTaskFile(p, t);
    return p;
  }
  QXDuplicateFileFinderController* Open() {
    window = new QXDuplicateFileFinderController;
    window->present();
    shown = window;
    QCoreApplication::processEvents();
    return window;
  }
  QStringList Names() {
    QStringList out;
    for (const auto& t : window->list().operations) out << t->name;
    return out;
  }
  // Gives -1 for a name that is not listed. Rows are looked up by name because the default tasks
  // come before the user's.
  int Row(const QString& name) {
    for (int r = 0; r < window->list().operations.size(); ++r)
      if (window->list().operations[r]->name == name) return r;
    return -1;
  }
  void Select(const QList<int>& rows) {
    window->dffTableView()->clearSelection();
    // Select without a clear adds each row to those before it, and Rows extends the choice from
    // column 0 to the full row. An empty list leaves nothing selected.
    for (int r : rows) window->dffTableView()->selectionModel()->select(window->dffTableView()->model()->index(r, 0),
                                                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  QString Status(int row) {
    QWidget* w = window->dffTableView()->cellWidget(row, 1);
    auto* l = w ? w->findChild<QLabel*>("statusText") : nullptr;
    return l ? l->text() : QString();
  }

  QPointer<QXDuplicateFileFinderController> window;
};

TEST_F(Manager, DefaultTasksComeFirstAndOnce) {
  UserTask("documents");
  UserTask("Zeta");
  UserTask("alpha");
  Open();
  // Five task files give four rows, as "documents" matches a default name apart from case. Zeta
  // ahead of alpha shows that the user's tasks are not sorted by name with case ignored.
  EXPECT_EQ(Names(), (QStringList{"Documents", "Downloads", "Zeta", "alpha"}));
  const QString docs = UserDefaults::standard().stringForKey("DocumentsDFFPath");
  EXPECT_TRUE(QFile::exists(docs));
  EXPECT_TRUE(window->list().operations[0]->isDefaultTask);
  EXPECT_EQ(window->list().operations[0]->targetFolders, QStringList{DffTaskWriter::defaultFolder("DocumentsDFFPath")});
  EXPECT_TRUE(schedules.isLoaded(ScheduleKind::DuplicateFinder, QXDFFHelper::taskKey(docs)));
  // The user tasks were written as bare files, so they are listed but not active; opening the
  // window made the default ones active.
  EXPECT_EQ(QXDFFHelper::activeNames(), (QStringList{"Documents", "Downloads"}));
  qvtest::SaveScreens(window, "dff-manager");
  window->refresh();
  EXPECT_EQ(UserDefaults::standard().stringForKey("DocumentsDFFPath"), docs);  // written once
  // A default task whose file went is written again under a new key.
  window->close();
  QFile::remove(docs);
  Open();
  EXPECT_NE(UserDefaults::standard().stringForKey("DocumentsDFFPath"), docs);
  EXPECT_EQ(Names().first(), "Documents");
}

TEST_F(Manager, TheTitleButtons) {
  UserTask("a");
  UserTask("b");
  UserTask("c");
  UserTask("r");
  Open();
  // These rows are used through two refreshes below, so running and marking must leave the order
  // alone.
  const int a = Row("a"), b = Row("b"), c = Row("c"), r = Row("r");
  // An entry in the running list is enough for the row to count as running. No scan is started, so
  // the state cannot end in the middle of the test.
  QXDFFHelper::addToRunningList(window->list().operations[r]->bgtFile);
  window->refresh();
  window->list().markForDeletion({c});
  window->refresh();
  using B = DffTaskList::Buttons;
  // Each case holds the selected rows and the flags expected for them. A marked or running task
  // blocks the ordinary actions: c alone gives undo, while a together with c gives no button at
  // all. A default task among the rows takes deletion away, and the second flag is on just for a
  // single row that is neither marked nor running.
  const struct {
    const char* name;
    QList<int> rows;
    B buttons;
  } cases[] = {
      {"none", {}, {}},
      {"one marked", {c}, {false, false, false, true}},
      {"one running", {r}, {}},
      {"one other", {a}, {true, true, true, false}},
      {"one default", {0}, {true, true, false, false}},
      {"several with a default", {0, a}, {true, false, false, false}},
      {"several", {a, b}, {true, false, true, false}},
      {"several marked", {c}, {false, false, false, true}},
      {"some marked", {a, c}, {}},
  };
  for (const auto& k : cases) {
    Select(k.rows);
    // The flags computed from the rows and the boxes driven by the table's selection are held
    // against the same values, so the two paths must agree.
    EXPECT_EQ(window->list().buttons(k.rows), k.buttons) << k.name;
    EXPECT_EQ(window->box("runBox")->isActionEnabled(), k.buttons.run) << k.name;
    EXPECT_EQ(window->box("deleteBox")->isActionEnabled(), k.buttons.remove) << k.name;
    EXPECT_EQ(window->box("undoBox")->isActionEnabled(), k.buttons.undo) << k.name;
  }
  EXPECT_EQ(Status(r), "Running");
  EXPECT_EQ(Status(c), "Deleted");
  EXPECT_EQ(Status(a), "Ready to run");
}

TEST_F(Manager, DeletionAtTheCloseAndUndo) {
  const QString keep = UserTask("keep");
  const QString gone = UserTask("gone");
  WriteFile(QXDuplicateFileFinderOperation(gone).resultPath(), "{}");
  Open();
  Select({Row("keep")});
  window->deleteAction();
  Select({Row("gone")});
  window->deleteAction();
  EXPECT_EQ(Status(Row("gone")), "Deleted");
  window->refresh();  // marks survive a rebuild
  EXPECT_EQ(Status(Row("gone")), "Deleted");
  Select({Row("keep")});
  window->undoDeleteAction();
  // A deletion is just a mark until the window closes, which is what makes the undo possible.
  EXPECT_TRUE(QFile::exists(gone));
  window->close();
  EXPECT_FALSE(QFile::exists(gone));
  EXPECT_FALSE(QFile::exists(QXDuplicateFileFinderOperation(keep).resultPath().replace("keep", "gone")));
  EXPECT_TRUE(QFile::exists(keep));
}

TEST_F(Manager, RunsResultsAndDismissal) {
  WriteFile(path("docs/a"), "same");
  WriteFile(path("docs/b"), "same");
  const QString task = UserTask("mine", {path("docs")});
  Open();
  Select({Row("mine")});
  window->runAction();
  EXPECT_EQ(Status(Row("mine")), "Running");
  EXPECT_TRUE(QXDFFHelper::runningList().contains(task));
  window->refresh();  // a running task stays running through a rebuild
  EXPECT_EQ(Status(Row("mine")), "Running");
  // The row is looked up again at each poll, so a list rebuilt at the end of the scan does no
  // harm.
  ASSERT_TRUE(qvdff::WaitUntil([&] { return Status(Row("mine")) == "Complete -"; }));
  EXPECT_FALSE(QXDFFHelper::runningList().contains(task));
  window->resultTabBtnAction();
  ASSERT_EQ(window->resultTableView()->rowCount(), 1);
  EXPECT_TRUE(window->box("resultDismissAllBox")->isActionEnabled());
  // Dismissing all needs no selection, while the action on a result needs a chosen row.
  EXPECT_FALSE(window->box("resultActionBox")->isActionEnabled());
  window->resultTableView()->selectRow(0);
  EXPECT_TRUE(window->box("resultActionBox")->isActionEnabled());
  qvtest::SaveScreens(window, "dff-manager-results");
  window->resultDismissAction();
  EXPECT_FALSE(QFile::exists(QXDuplicateFileFinderOperation(task).resultPath()));
  EXPECT_EQ(window->resultTableView()->rowCount(), 0);
  window->manageTabBtnAction();
  EXPECT_EQ(Status(Row("mine")), "Ready to run");
}

TEST_F(Manager, TheFrequencyCell) {
  const QString task = UserTask("mine");
  Open();
  QLineEdit* f = window->frequencyField(Row("mine"));
  ASSERT_NE(f, nullptr);
  // The typed digits replace the old 7. With the 4 in place, the 5 would make 45, above the limit
  // of 30, so the field becomes 30, and the file has it before the editing is finished.
  f->selectAll();
  QTest::keyClicks(f, "45");
  EXPECT_EQ(f->text(), "30");
  EXPECT_TRUE(ReadFile(task).contains("frequency=\"30\""));
  prompter.expectAlert("Quova", "OK");
  f->selectAll();
  QTest::keyClick(f, Qt::Key_Backspace);
  // The signal is sent by hand, as no Return or focus change happens here. The empty text is
  // refused, and field and file keep the last good value.
  emit f->editingFinished();
  EXPECT_EQ(f->text(), "30");
  EXPECT_TRUE(ReadFile(task).contains("frequency=\"30\""));
}

TEST_F(Manager, TheEditorFinishes) {
  FakeClock clock(QDateTime(QDate(2026, 6, 30), QTime(14, 10)));
  // The clock stands still at 14:10, and the proposed start time, the task key and the path used
  // further down depend on it.
  Clock::setShared(&clock);
  const QStringList names{"documents", "downloads", "taken"};
  {
    QXDuplicateFileFinderEditController editor(names);
    EXPECT_EQ(editor.timePicker()->time(), QTime(14, 30));
    // Each row has one fault and is otherwise complete, so its message can come from one check
    // alone. TAKEN against taken shows that names are compared without regard to case, and 0 lies
    // just below the range of 1 to 30.
    const struct {
      const char* name;
      QStringList folders;
      const char* frequency;
      const char* message;
    } refusals[] = {
        {"", {"/x"}, "7", "Please provide a name for the new folder maintenance tool."},
        {"n", {}, "7", "Please specify at least one folder to be scanned."},
        {"TAKEN", {"/x"}, "7", "There is already a folder maintenance tool with the name you provided."},
        {"n", {"/x"}, "0", "Please enter a frequency from 1 to 30 days."},
    };
    for (const auto& c : refusals) {
      editor.nameLabel()->setText(c.name);
      editor.targetFolders = c.folders;
      editor.frequencyLabel()->setText(c.frequency);
      prompter.expectAlert("Quova", "OK");
      EXPECT_FALSE(editor.finishAction()) << c.name;
      ASSERT_TRUE(qvdff::WaitUntil([&] { return prompter.remaining() == 0; }));
      EXPECT_TRUE(prompter.log().join('\n').endsWith(QString(c.message) + " | OK\nanswer: OK")) << prompter.log().join('\n').toStdString();
    }
    // The field still holds the n of the last refusal and 81 more are typed; the limit stops it at
    // 80.
    QTest::keyClicks(editor.nameLabel(), QString(81, 'n'));
    EXPECT_EQ(editor.nameLabel()->text().size(), 80);
    editor.frequencyLabel()->clear();
    // The field is not set again, so this 30 is the frequency the task is saved with.
    QTest::keyClicks(editor.frequencyLabel(), "45");
    EXPECT_EQ(editor.frequencyLabel()->text(), "30");
    editor.nameLabel()->setText("Photos");
    editor.targetFolders = {path("p")};
    editor.recurseCheckbox()->setChecked(true);
    editor.datePicker()->setDate(QDate(2026, 6, 30));
    // At 14:10 the time 9:00 on the same day is already past, and the editor still accepts it as
    // the start.
    editor.timePicker()->setTime(QTime(9, 0));
    QString refreshed;
    // The observer writes to a local of this block, so it is removed before the block ends.
    NotificationCenter::defaultCenter().addObserver("QXDFFRefreshNotification", [&](const Notification& n) { refreshed = n.object.toString(); }, this);
    qvtest::SaveScreens(&editor, "dff-editor");
    ASSERT_TRUE(editor.finishAction());
    NotificationCenter::defaultCenter().removeObserver(this);
    const QString p = editor.writtenTaskPath();
    EXPECT_EQ(refreshed, p);
    QXDuplicateFileFinderOperation t(p);
    EXPECT_EQ(t.name, "Photos");
    EXPECT_EQ(t.frequency, 30);
    EXPECT_TRUE(t.recurse);
    EXPECT_EQ(t.targetFolders, QStringList{path("p")});
    // The key is the clock's time as year, month, day, hour, minute and second, so 14:10:00 ends
    // it as 141000.
    EXPECT_EQ(QXDFFHelper::taskKey(p), "20260630141000");
    EXPECT_TRUE(QXDFFHelper::activeNames().contains("Photos"));
    EXPECT_TRUE(schedules.isLoaded(ScheduleKind::DuplicateFinder, QXDFFHelper::taskKey(p)));
  }
  // Editing: a case-only rename is accepted and the active name follows.
  const QString p = DffTaskWriter::taskPath("20260630141000");
  auto task = std::make_shared<QXDuplicateFileFinderOperation>(p);
  // The names in use include the task's own, so the check has to leave the edited task out, or no
  // edit could keep its name.
  QXDuplicateFileFinderEditController edit(task, {"documents", "downloads", "photos"});
  EXPECT_EQ(edit.windowTitle(), "Quova - Modify Duplicate File Finder");
  EXPECT_EQ(edit.nameLabel()->text(), "Photos");
  edit.nameLabel()->setText("PHOTOS");
  ASSERT_TRUE(edit.finishAction());
  EXPECT_EQ(edit.writtenTaskPath(), p);
  EXPECT_EQ(QXDuplicateFileFinderOperation(p).name, "PHOTOS");
  EXPECT_TRUE(QXDFFHelper::activeNames().contains("PHOTOS"));
  EXPECT_FALSE(QXDFFHelper::activeNames().contains("Photos"));
  Clock::setShared(nullptr);
}

}  // namespace

namespace {

TEST_F(Manager, TheEditorsCloudFoldersAreScanned) {
  Account();
  WriteFile(path("account/photos/A"), "same bytes");
  WriteFile(path("local/B"), "same bytes");
  auto photos = Stratoline::AsCloudFolder(Entry("photos"));
  ASSERT_NE(photos, nullptr);
  ScriptedDffFolderPicker picker;
  DffFolderPicker::setShared(&picker);
  picker.answers.push_back({DffFolderPicker::kChosen, {{photos, account, "a@b.c", "photos"}}});
  picker.answers.push_back({DffFolderPicker::kChosen, {{photos, account, "a@b.c", "photos"}}});  // the same again
  picker.answers.push_back({0, {{photos, account, "a@b.c", "other"}}});                        // cancelled
  QXDuplicateFileFinderEditController editor(QStringList{});
  editor.targetFolders = {path("local")};
  // The picker hands out one answer per call. The first adds a folder, the second is recognised as
  // the same one, and the third is ignored because its code is not kChosen, so "other" never
  // appears.
  for (int i = 0; i < 3; ++i) editor.addItemsFromCloud("Dropbox");
  EXPECT_EQ(editor.targetFolders, (QStringList{path("local"), "Dropbox(a@b.c)/photos"}));
  ASSERT_EQ(editor.cloudFolders.size(), 1);
  EXPECT_EQ(editor.cloudFolders[0].identifier, "acct");
  EXPECT_EQ(editor.cloudFolders[0].fileId.toStdString(), photos->entryId());
  // Removing the cloud row takes its record with it.
  editor.folderListTableView()->setCurrentRow(1);
  editor.removeAction();
  EXPECT_TRUE(editor.cloudFolders.isEmpty());
  picker.answers.push_back({DffFolderPicker::kChosen, {{photos, account, "a@b.c", "photos"}}});
  editor.addItemsFromCloud("Dropbox");
  editor.nameLabel()->setText("Mixed");
  ASSERT_TRUE(editor.finishAction());
  DffFolderPicker::setShared(nullptr);
  // Reading the task from its file proves that the cloud folder's record is saved and not just
  // held by the editor.
  auto task = std::make_shared<QXDuplicateFileFinderOperation>(editor.writtenTaskPath());
  ASSERT_EQ(task->cloudFolders.size(), 1);
  bool done = false;
  task->runWithCompletionBlock([&](QList<DffGroupPtr>, bool) { done = true; });
  ASSERT_TRUE(qvdff::WaitUntil([&] { return done; }));
  // One group of two joins local/B and the account's A, which hold the same bytes.
  ASSERT_EQ(task->result.size(), 1);
  EXPECT_EQ(task->result[0]->items.size(), 2);
}

// The Add Folder menu's clouds: with no account the item makes a new one, with one it takes that one,
// with several it has a sub-menu of their e-mail addresses and does nothing itself; each opens the
// picker on the account chosen, and Linkora on its own.
TEST_F(Manager, TheAddFolderMenuChoosesTheAccount) {
  // The registry is shared by the whole process, so the accounts added here are cleared at the
  // end.
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.addCloudAccountIdentifier("d1", "Dropbox", "one@x.y");
  registry.addCloudAccountIdentifier("d2", "Dropbox", "two@x.y");
  registry.addCloudAccountIdentifier("g1", "Google Drive", "g@x.y");
  ScriptedDffFolderPicker picker;
  DffFolderPicker::setShared(&picker);
  QXDuplicateFileFinderEditController editor(QStringList{});
  QMenu* menu = editor.addFolderMenu();
  // The menu is filled when it is about to show, and the signal is sent by hand because the menu
  // is never opened.
  emit menu->aboutToShow();
  auto item = [&](const QString& title) -> QAction* {
    for (QAction* a : menu->actions())
      if (a->text() == title) return a;
    return nullptr;
  };
  // This pointer is used again after the menu is refreshed, so a refresh must keep the action and
  // change just its sub-menu.
  QAction* dropbox = item("Dropbox...");
  ASSERT_TRUE(dropbox && dropbox->menu());
  QStringList emails;
  for (QAction* a : dropbox->menu()->actions()) emails << a->text();
  EXPECT_EQ(emails, (QStringList{"one@x.y", "two@x.y"}));
  dropbox->menu()->adjustSize();
  qvtest::SaveScreens(dropbox->menu(), "dff-editor-accounts");
  EXPECT_EQ(item("Google Drive...")->menu(), nullptr);
  dropbox->trigger();
  dropbox->menu()->actions()[1]->trigger();
  item("Google Drive...")->trigger();
  item("OneDrive...")->trigger();
  item("Linkora...")->trigger();
  EXPECT_EQ(picker.asked, (QStringList{"Dropbox", "Google Drive", "OneDrive", "Linkora"}));
  ASSERT_EQ(picker.askedAccounts.size(), 4);
  EXPECT_EQ(picker.askedAccounts[0], "d2");
  EXPECT_EQ(picker.askedAccounts[1], "g1");
  // With no account of that service a new identifier is made, and just its beginning is fixed.
  EXPECT_TRUE(picker.askedAccounts[2].startsWith("Quova OneDrive Auth")) << picker.askedAccounts[2].toStdString();
  EXPECT_EQ(picker.askedAccounts[3], "");
  // One account left: the sub-menu goes.
  registry.removeCloudAccountIdentifier("d1", "Dropbox");
  emit menu->aboutToShow();
  EXPECT_EQ(dropbox->menu(), nullptr);
  dropbox->trigger();
  // If no fifth request came, value gives an empty string, where an index past the end is not
  // allowed.
  EXPECT_EQ(picker.askedAccounts.value(4), "d2");
  DffFolderPicker::setShared(nullptr);
  registry.reset();
}

}  // namespace
