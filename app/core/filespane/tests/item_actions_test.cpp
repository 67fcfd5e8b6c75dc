// The files pane's item actions on real folders: rename (the name rules, the sheet, a name taken, a file
// appearing at the new name, cloud answers), delete to the XDG Trash (standard folders refused, the
// flat list after a stop, the offer to delete at once on another volume), paste from the clipboard (the
// replace prompt, identity by inode, failed copies keeping the target), add to the archive and the
// upkeep of the flat list.
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QStandardPaths>
#include <cerrno>

#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/filespane/FileRenameSheet.h"
#include "core/filespane/ItemFileOps.h"
#include "core/filespane/SystemFolders.h"
#include "core/filespane/tests/PaneRig.h"
#include "platform/StringsTable.h"
#include "platform/Workspace.h"

using namespace quova;
using namespace fptest;

namespace {

// Each test sets up a real folder or a fake account, loads it in a PaneRig, selects items by name
// and starts an action the way a menu or the selection bar would. Prompts holds the answers to the
// dialogs and alerts expected on the way; they are queued before the action starts, in the order
// they should come. Paste and delete work on a worker, so ended() has to return before the disk or
// the lists are read. Results are checked in up to three places: the files on disk, the shown
// folder and the flat list, which is gathered on its own and needs waitGathered() first.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Compares a file's content before and after an action without printing it. An unreadable file
// gives the hash of the marker text, which still differs from that of the file held before.
QByteArray sha(const QString& path) { return QCryptographicHash::hash(readAll(path), QCryptographicHash::Sha256); }

// Hidden files are listed too, so a temporary file left behind by a paste would show. It doesn't
// go into subfolders.
QStringList names(const QString& dir) {
  QStringList out = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  out.sort();
  return out;
}

void putOnClipboard(const QStringList& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  data->setUrls(urls);
  // The clipboard takes ownership of the data, so it isn't deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

// Puts a scripted prompter in place for one scope. Make it before the PaneRig: locals go in
// reverse order, so the pane is gone before its prompter.
struct Prompts {
  ScriptedPrompter prompter;
  Prompts() {
    // A failure the prompter reports fails the test at once, with its reason.
    prompter.setFailureHandler([](const QString& why) { ADD_FAILURE() << why.toStdString(); });
    Prompter::setShared(&prompter);
  }
  ~Prompts() {
    // An expected prompt that didn't come fails here, so a test needn't check for it itself. The
    // log shows which ones did come.
    EXPECT_EQ(prompter.remaining(), 0u) << prompter.log().join('\n').toStdString();
    // The prompter ends with this object, so nothing may still point to it.
    Prompter::setShared(nullptr);
  }
  void answerSheet(const QString& name) {
    // The name is captured by value, as the step runs when the sheet is shown, after this function
    // has returned.
    prompter.expect({"dialog", "renameSheet", "accept", [name](QDialog* d) {
                       d->findChild<QLineEdit*>("renameNameField")->setText(name);
                     }});
  }
  void cancelSheet() { prompter.expect({"dialog", "renameSheet", "reject", {}}); }
  // The answer is the button's number as text: "0" replaces and "2" stops the paste, while "1" is
  // used below where the folder must stay as it is.
  void replace(const QString& answer) { prompter.expect({"dialog", "ReplaceFileWindow", answer, {}}); }
};

// Selects the top-level items of those names in the shown folder.
void selectNamed(PaneRig& rig, const QStringList& wanted) {
  NodeList nodes;
  for (const QString& n : wanted)
    if (NodePtr c = rig.child(n)) nodes << c;
  // Names not found are left out above, so the count shows them. The assert leaves this helper
  // only; the calling test runs on, already marked as failed.
  ASSERT_EQ(nodes.size(), wanted.size());
  rig.pane->selectNodes(nodes);
}

bool waitGathered(PaneRig& rig) {
  return waitFor([&] {
    // The cast gives null for another kind of root, such as a fake account's, and the wait then
    // runs out instead of crashing.
    auto r = std::dynamic_pointer_cast<QXRootNodeFolder>(rig.pane->rootFolder());
    return r && r->hasGathered();
  });
}

QStringList flatNames(PaneRig& rig) {
  QStringList out;
  // For local folders only: the cast's result is used without a check. Paths are made relative to
  // the root, so a file in a subfolder reads like "ab/c.txt".
  auto r = std::dynamic_pointer_cast<QXNodeFolder>(rig.pane->rootFolder());
  for (const NodePtr& n : r->subFilesOfChildren()) out << QDir(rig.pane->rootFolder()->path()).relativeFilePath(n->path());
  out.sort();
  return out;
}

// A paste or delete runs on a worker: waits for its end.
bool ended(PaneRig& rig) {
  const bool done = waitFor([&] { return !rig.pane->itemActionRunning(); });
  // Lets work that the worker's end has queued for this thread run before the caller looks.
  QCoreApplication::processEvents();
  return done;
}

}  // namespace

TEST(ItemActions, RenameFollowsTheNameRules) {
  struct Case {
    QStringList files;  // in the folder; a trailing "/" makes a folder
    // typed is given without the extension, as in the sheet's field; the item keeps its own.
    QString item, typed;
    QString expect;  // the item's name after; empty: refused with the name-taken alert
  };
  // The taken names ignore case, as "A" is refused beside A.txt, but the extension is compared as
  // written: b.TXT doesn't block b.txt. A slash can't be in a file name and becomes a dash, so
  // "a/b" gives a-b.txt. A file can block a folder's new name, and typing the present name counts
  // as taken.
  const QList<Case> cases = {
      {{"report.txt"}, "report.txt", "summary", "summary.txt"},
      {{"README"}, "README", "NOTES", "NOTES"},
      {{"x.txt"}, "x.txt", "a/b", "a-b.txt"},
      {{"a.txt", "A.txt"}, "a.txt", "A", ""},
      {{"a.txt", "b.TXT"}, "a.txt", "b", "b.txt"},
      {{"dir/", "f"}, "dir", "f", ""},
      {{"report.txt"}, "report.txt", "report", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE((c.item + " -> " + c.typed).toStdString());
    const QString dir = makeFolder(root() + QString("/rename%1").arg(n++));
    // The two calls are cast to void because their results aren't used; makeFile also makes the
    // folder when it isn't there yet.
    for (const QString& f : c.files) f.endsWith('/') ? (void)makeFolder(dir + '/' + f) : (void)makeFile(dir + '/' + f);
    Prompts prompts;
    PaneRig rig(0);
    rig.load(dir);
    selectNamed(rig, {c.item});
    const QStringList before = names(dir);
    if (c.expect.isEmpty()) {
      // A folder has its own message, and "dir" is the one folder renamed in these cases.
      prompts.prompter.expectAlert(StringsTable::localized(c.item == "dir" ? "kRenameFolderRepetitiveNameAlertMessageText"
                                                   : "kRenameFileRepetitiveNameAlertMessageText"),
                                   "OK");
      // After the alert the sheet is offered again, so a refused rename needs this second answer
      // to end.
      prompts.cancelSheet();
    }
    rig.pane->viaViewInterfaceToRenameFiles(c.typed);
    // With no prompts expected this is true at once. Its result isn't used, since the end of
    // prompts reports what is left.
    waitFor([&] { return prompts.prompter.remaining() == 0; }, 3000);
    if (c.expect.isEmpty()) {
      EXPECT_EQ(names(dir), before);
      continue;
    }
    EXPECT_TRUE(QFileInfo::exists(dir + '/' + c.expect));
    EXPECT_FALSE(QFileInfo::exists(dir + '/' + c.item));
    ASSERT_TRUE(rig.settle());
    // The shown folder must have listed the new name too, not just the disk.
    EXPECT_TRUE(rig.child(c.expect));
  }
}

TEST(ItemActions, TheRenameSheetRenamesOrCancels) {
  const QString dir = makeFolder(root() + "/sheet");
  makeFile(dir + "/report.txt", "r");
  Prompts prompts;
  PaneRig rig(1);
  rig.load(dir);
  selectNamed(rig, {"report.txt"});
  // Queued before the sheet is asked for, since the prompter answers from its list.
  prompts.cancelSheet();
  rig.pane->presentPanelToRenameFilesInExpandedMode();
  // The field starts with the name alone; the .txt is kept aside and comes back when the file is
  // renamed.
  EXPECT_EQ(rig.pane->renameSheet()->nameField()->text(), "report");
  waitFor([&] { return prompts.prompter.remaining() == 0; });
  QCoreApplication::processEvents();
  EXPECT_EQ(names(dir), QStringList{"report.txt"});

  // A schedule on the old path, made only now, so that the rename below has one to carry over.
  QXScheduleForDeletionHelper::addDeletionScheduledForNode(DeletionNode::local(dir + "/report.txt"),
                                                          QDateTime::currentDateTime().addDays(3));
  prompts.answerSheet("summary");
  rig.pane->presentPanelToRenameFilesInExpandedMode();
  // Waits for the file itself, as the rename follows the sheet's answer.
  ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(dir + "/summary.txt"); }));
  EXPECT_EQ(readAll(dir + "/summary.txt"), "r");
  // The deletion schedule follows the new name.
  EXPECT_TRUE(QXScheduleForDeletionHelper::hasDeletionScheduledForPath(dir + "/summary.txt"));
  EXPECT_FALSE(QXScheduleForDeletionHelper::hasDeletionScheduledForPath(dir + "/report.txt"));
  // The flat list names it under the new path.
  ASSERT_TRUE(waitGathered(rig));
  // The old path must be gone from the list as well; with both in it the file would show twice.
  EXPECT_EQ(flatNames(rig), QStringList{"summary.txt"});
}

TEST(ItemActions, AFileAppearingAtTheNewNameSurvivesTheRename) {
  const QString dir = makeFolder(root() + "/race");
  makeFile(dir + "/a.txt", "mine");
  Prompts prompts;
  PaneRig rig(0);
  rig.load(dir);
  selectNamed(rig, {"a.txt"});
  // The hook makes b.txt after the name was found free. That is why the expected alert is "Rename
  // Fail" and not the one for a taken name.
  rig.pane->beforeRenameMoveForTests = [&] { makeFile(dir + "/b.txt", "someone else's"); };
  prompts.prompter.expectAlert("Rename Fail", "OK");
  rig.pane->viaViewInterfaceToRenameFiles("b");
  // Both contents are checked: a rename that replaced its target would lose the newcomer, and one
  // that swapped them would pass a test of names.
  EXPECT_EQ(readAll(dir + "/b.txt"), "someone else's");
  EXPECT_EQ(readAll(dir + "/a.txt"), "mine");
}

TEST(ItemActions, CloudRenameFailuresAlertAndOfferTheSheetAgain) {
  struct Case {
    long code;
    QString alert;
  };
  // 2001 and 2002 have messages of their own, about a taken and an invalid name; 1001 gives the
  // general one.
  for (const Case& c : QList<Case>{{2001, "kRenameFileRepetitiveNameAlertMessageText"},
                                   {2002, "kRenameFileInvalidNameAlertMessageText"},
                                   {1001, "kInternalErrorAlertMessageText"}}) {
    SCOPED_TRACE(c.code);
    Prompts prompts;
    PaneRig rig(0);
    auto account = FakeCloudNode::make("account", true);
    auto file = FakeCloudNode::make("notes.txt", false, "id-1");
    account->add(file);
    file->renameCode = c.code;
    rig.pane->loadFileWithPickItem(account);
    // The account's listing comes later than the load, so the item is waited for before it is
    // selected.
    ASSERT_TRUE(waitFor([&] { return rig.child("notes.txt") != nullptr; }));
    selectNamed(rig, {"notes.txt"});
    prompts.answerSheet("todo");
    prompts.prompter.expectAlert(StringsTable::localized(c.alert), "OK");
    // The second sheet follows the alert. Cancelling it ends the round, or the same code would
    // bring the alert once more.
    prompts.cancelSheet();
    rig.pane->presentPanelToRenameFilesInExpandedMode();
    ASSERT_TRUE(waitFor([&] { return prompts.prompter.remaining() == 0; }));
    QCoreApplication::processEvents();
    // One request only, and with the extension added to the typed name: the cancelled second sheet
    // sent nothing.
    EXPECT_EQ(file->renamedTo, QStringList{"todo.txt"});
    // The indicator has to go down on a failed answer too, or the pane would look busy from then
    // on.
    EXPECT_FALSE(rig.pane->waitIndicatorVisible());
  }
}

TEST(ItemActions, DeleteMovesToTheTrashAndStopsAtAStandardFolder) {
  const QString desktop = makeFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  // Checked first, because the whole test rests on the Desktop being refused and its file staying.
  ASSERT_TRUE(SystemFolders::isSystemPath(desktop));
  const QString home = QDir::homePath();
  makeFile(home + "/a-first.txt", "one");
  makeFile(desktop + "/kept.txt");
  Prompts prompts;
  PaneRig rig(0);
  rig.load(home);
  // The flat list must be complete before the delete; otherwise the file's absence from it later
  // would prove nothing.
  ASSERT_TRUE(waitGathered(rig));
  ASSERT_TRUE(flatNames(rig).contains("a-first.txt"));
  // The file comes before the Desktop, so it is already in the Trash when the refusal stops the
  // rest.
  selectNamed(rig, {"a-first.txt", "Desktop"});
  prompts.prompter.expectAlert("Delete Fail", "OK");
  rig.pane->presentPanelToDeleteFilesInExpandedMode();
  ASSERT_TRUE(ended(rig));
  EXPECT_FALSE(QFileInfo::exists(home + "/a-first.txt"));
  const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
  // The XDG Trash keeps the item under files and its origin in a .trashinfo file under info; both
  // are needed to put it back.
  EXPECT_EQ(readAll(trash + "/files/a-first.txt"), "one");
  EXPECT_TRUE(QFileInfo::exists(trash + "/info/a-first.txt.trashinfo"));
  EXPECT_TRUE(QFileInfo::exists(desktop + "/kept.txt"));
  // The trashed file leaves the flat list; the Desktop's files stay.
  EXPECT_FALSE(flatNames(rig).contains("a-first.txt"));
  EXPECT_TRUE(flatNames(rig).contains("Desktop/kept.txt"));
  ASSERT_TRUE(rig.settle());
  // What couldn't be deleted stays selected, and the trashed file is gone from the selection.
  EXPECT_EQ(rig.selectedNames(), QStringList{"Desktop"});
}

TEST(ItemActions, ATrashFailureOnAnotherVolumeOffersToDeleteAtOnce) {
  const QString desktop = makeFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
  const QString home = QDir::homePath();
  makeFile(home + "/a-stick.txt", "s");
  // Makes each move to the Trash fail without needing a real volume that has none. It stays in
  // force until it is cleared at the end.
  Workspace::setTrashCheckForTests([](const QString&, QString* error) {
    *error = "no trash here";
    return false;
  });
  // Only the file counts as being on another volume, so the Desktop doesn't qualify for the offer.
  SystemFolders::setOtherVolumeCheckForTests([](const QString& p) { return p.endsWith("a-stick.txt"); });
  {
    // The scope ends this pane and checks its prompts before the next part changes the volume
    // check.
    Prompts prompts;
    PaneRig rig(0);
    rig.load(home);
    selectNamed(rig, {"a-stick.txt", "Desktop"});
    // Return answers the default button, Cancel: nothing goes.
    prompts.prompter.expectAlert("Delete files?", "Cancel");
    rig.pane->presentPanelToDeleteFilesInExpandedMode();
    ASSERT_TRUE(ended(rig));
    ASSERT_TRUE(waitFor([&] { return prompts.prompter.remaining() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFileInfo::exists(home + "/a-stick.txt"));

    // Delete: the file goes at once; the Desktop folder never does.
    prompts.prompter.expectAlert("Delete files?", "Delete");
    // The second alert is for the Desktop, which stays refused although the user agreed to delete.
    prompts.prompter.expectAlert("Delete Fail", "OK");
    rig.pane->presentPanelToDeleteFilesInExpandedMode();
    ASSERT_TRUE(ended(rig));
    ASSERT_TRUE(waitFor([&] { return prompts.prompter.remaining() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(home + "/a-stick.txt"));
    EXPECT_TRUE(QFileInfo(desktop).isDir());
  }
  {
    // Elsewhere a failed move to the Trash is a plain failure.
    makeFile(home + "/here.txt");
    // The Trash still fails, but the item is now on the same volume: one "Delete Fail" and no
    // offer to delete at once.
    SystemFolders::setOtherVolumeCheckForTests([](const QString&) { return false; });
    Prompts prompts;
    PaneRig rig(0);
    rig.load(home);
    selectNamed(rig, {"here.txt"});
    prompts.prompter.expectAlert("Delete Fail", "OK");
    rig.pane->presentPanelToDeleteFilesInExpandedMode();
    ASSERT_TRUE(ended(rig));
    EXPECT_TRUE(QFileInfo::exists(home + "/here.txt"));
  }
  // Both checks are shared by the whole program, so empty functions put the normal behaviour back
  // for later tests.
  Workspace::setTrashCheckForTests({});
  SystemFolders::setOtherVolumeCheckForTests({});
}

TEST(ItemActions, ACloudDeleteConfirmsAndAlertsItsFailure) {
  Prompts prompts;
  PaneRig rig(0);
  auto account = FakeCloudNode::make("account", true);
  auto file = FakeCloudNode::make("old.zip", false);
  account->add(file);
  // The account answers the removal with an error, which has to come out as the second prompt
  // below.
  file->removeCode = 1001;
  rig.pane->loadFileWithPickItem(account);
  ASSERT_TRUE(waitFor([&] { return rig.child("old.zip") != nullptr; }));
  selectNamed(rig, {"old.zip"});
  // Cloud items are confirmed by name before anything is sent.
  prompts.prompter.expectAlert("Delete \"old.zip\"?", "Delete");
  prompts.prompter.expectAlert(StringsTable::localized("kInternalErrorAlertMessageText"), "OK");
  rig.pane->presentPanelToDeleteFilesInExpandedMode();
  ASSERT_TRUE(ended(rig));
  ASSERT_TRUE(waitFor([&] { return prompts.prompter.remaining() == 0; }));
  QCoreApplication::processEvents();
  // Sent once: the failure isn't tried again behind the user's back.
  EXPECT_EQ(file->removes, 1);
  EXPECT_FALSE(rig.pane->waitIndicatorVisible());
}

TEST(ItemActions, AFolderLeavesTheFlatListByWholeComponents) {
  const QString x = makeFolder(root() + "/x");
  // The folder "ab" and the file "abc.txt" start with the same letters. Dropping paths that merely
  // begin with ".../x/ab" would take the file as well.
  makeFile(x + "/ab/c.txt");
  makeFile(x + "/abc.txt");
  PaneRig rig(4);
  rig.load(x);
  ASSERT_TRUE(waitGathered(rig));
  EXPECT_EQ(flatNames(rig), (QStringList{"ab/c.txt", "abc.txt"}));
  // Changes to a view that shows the folder itself, as the flat list names only the files in it;
  // the gathered list stays.
  rig.pane->viewIcons();
  ASSERT_TRUE(rig.settle());
  rig.pane->removeSubFilesOfChildren({rig.child("ab")});
  EXPECT_EQ(flatNames(rig), QStringList{"abc.txt"});
  // Paths of a move into the archive: the folders list again and the flat list drops them.
  QFile::remove(x + "/abc.txt");
  // The file is removed from the disk first, because the folder is read again and would otherwise
  // list it once more.
  rig.pane->refreshAfterMoveToZip({x + "/abc.txt"});
  // Dropped before the settle below, so the flat list doesn't wait for the new listing.
  EXPECT_TRUE(flatNames(rig).isEmpty());
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.child("abc.txt"), nullptr);
}

TEST(ItemActions, PasteAsksBeforeReplacingAndKeepsWhatAFailedCopyWouldLose) {
  const QString x = makeFolder(root() + "/px");
  const QString src = makeFolder(root() + "/psrc");
  makeFile(x + "/same.txt", "held");
  makeFile(src + "/one.txt", "1");
  makeFile(src + "/two.txt", "new two");
  makeFile(x + "/two.txt", "old two");
  makeFile(src + "/three.txt", "3");
  Prompts prompts;
  PaneRig rig(0);
  rig.load(x);
  // Checked before anything is put on the clipboard by this test: with no files there, the menu
  // item hides.
  EXPECT_FALSE(rig.pane->validateMenuItem("pasteItem").visible);
  QGuiApplication::clipboard()->setText("just text");
  EXPECT_FALSE(rig.pane->validateMenuItem("pasteItem").visible);
  // Called although the menu item is hidden: with just text on the clipboard it must end without a
  // prompt or a change.
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  EXPECT_EQ(names(x), (QStringList{"same.txt", "two.txt"}));

  // Into its own folder: Replace leaves the file as it is.
  putOnClipboard({x + "/same.txt"});
  // One item gives this title; with two the number is in it, as below.
  EXPECT_EQ(rig.pane->validateMenuItem("pasteItem").title, "Paste Item");
  // Source and target are the same file here. A replace that first removed its target would have
  // nothing left to copy, which the hash would show.
  const QByteArray before = sha(x + "/same.txt");
  prompts.replace("0");
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  EXPECT_EQ(sha(x + "/same.txt"), before);
  prompts.replace("1");
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  // No second copy under another name has appeared from either answer.
  EXPECT_EQ(names(x), (QStringList{"same.txt", "two.txt"}));

  // A failing copy keeps the target byte for byte, says why, and the loop goes on.
  putOnClipboard({src + "/two.txt", src + "/three.txt"});
  EXPECT_EQ(rig.pane->validateMenuItem("pasteItem").title, "Paste 2 Items");
  prompts.replace("0");
  prompts.prompter.expectAlert("could not be pasted", "OK");
  // The failure hits the next copy only, which is that of two.txt, so three.txt after it can go
  // through.
  ItemFileOps::failNextCopyForTests(ENOSPC);
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  EXPECT_EQ(readAll(x + "/two.txt"), "old two");
  EXPECT_EQ(readAll(x + "/three.txt"), "3");
  // Nothing but the three names: what the failed copy had begun is gone too.
  EXPECT_EQ(names(x), (QStringList{"same.txt", "three.txt", "two.txt"}));
  const QStringList log = prompts.prompter.log();
  // The system's own reason has to be in the alert, not just that the paste failed.
  EXPECT_TRUE(log.join('\n').contains(QString::fromLocal8Bit(strerror(ENOSPC)))) << log.join('\n').toStdString();

  // Stop keeps what was copied before it.
  QFile::remove(x + "/three.txt");
  putOnClipboard({src + "/one.txt", src + "/two.txt", src + "/three.txt"});
  // One answer for three items: one.txt has no namesake and is copied without asking, two.txt asks
  // and stops, and three.txt isn't reached.
  prompts.replace("2");
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  EXPECT_EQ(readAll(x + "/one.txt"), "1");
  EXPECT_EQ(readAll(x + "/two.txt"), "old two");
  EXPECT_FALSE(QFileInfo::exists(x + "/three.txt"));

  // Replace with a real copy.
  putOnClipboard({src + "/two.txt"});
  // The same prompt as in the failed try, now with no failure armed, so the new content takes the
  // old one's place.
  prompts.replace("0");
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  EXPECT_EQ(readAll(x + "/two.txt"), "new two");
}

TEST(ItemActions, PasteComparesItemsByIdentity) {
  // /x/b/b into /x while /x/b exists: refused, both stay.
  const QString x = makeFolder(root() + "/ix");
  // The pasted item lies inside the one it would replace. Removing /x/b to make room would take
  // the source with it.
  makeFile(x + "/b/b/inner.txt", "inner");
  makeFile(x + "/b/other.txt", "other");
  // /a/X/f over /a/x/f: two items that differ only by case.
  const QString a = makeFolder(root() + "/ia");
  // The paths differ only in the case of one letter, so comparing them without case would take the
  // two files for one and copy nothing.
  makeFile(a + "/x/f", "lower");
  makeFile(a + "/X/f", "upper");
  // A folder over a folder.
  const QString dst = makeFolder(root() + "/idst");
  // Different file names in the two trees, so that a merge and a replacement give different
  // listings.
  makeFile(dst + "/tree/old.txt", "old");
  makeFile(root() + "/isrc/tree/new.txt", "new");
  Prompts prompts;
  PaneRig rig(0);

  rig.load(x);
  putOnClipboard({x + "/b/b"});
  prompts.replace("0");
  // The question comes first and the refusal after it, so both prompts are queued.
  prompts.prompter.expectAlert("can't be replaced by an item it holds", "OK");
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  EXPECT_EQ(readAll(x + "/b/b/inner.txt"), "inner");
  EXPECT_EQ(readAll(x + "/b/other.txt"), "other");

  rig.load(a + "/x");
  putOnClipboard({a + "/X/f"});
  prompts.replace("0");
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  // The content has to change here. Had the two been held to be the same item, "lower" would still
  // be there.
  EXPECT_EQ(readAll(a + "/x/f"), "upper");
  EXPECT_EQ(readAll(a + "/X/f"), "upper");

  rig.load(dst);
  putOnClipboard({root() + "/isrc/tree"});
  prompts.replace("0");
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  // old.txt is gone: the folder was replaced as a whole and not merged with the new one.
  EXPECT_EQ(names(dst + "/tree"), QStringList{"new.txt"});
  EXPECT_EQ(names(dst), QStringList{"tree"});

  // A folder into itself.
  rig.load(dst + "/tree");
  putOnClipboard({dst + "/tree"});
  // No replace prompt is queued, as this paste is refused before a name is compared. Copying a
  // folder into itself would keep adding to what is still to be copied.
  prompts.prompter.expectAlert("can't be pasted into itself", "OK");
  rig.pane->pasteItem();
  ASSERT_TRUE(ended(rig));
  EXPECT_EQ(names(dst + "/tree"), QStringList{"new.txt"});
}

TEST(ItemActions, AddSendsTheSelectionWithTheBarsAddWay) {
  const QString dir = makeFolder(root() + "/add");
  makeFile(dir + "/a.txt");
  makeFile(dir + "/b.txt");
  PaneRig rig(0);
  rig.load(dir);
  // Selected as b, a but sent as a, b below: the order comes from the pane and not from the
  // selecting.
  selectNamed(rig, {"b.txt", "a.txt"});
  // Each add item of the selection bar adds with its way.
  for (int way = 0; way <= 4; ++way) rig.pane->fileSelectionBarViewController()->addWaySelect(way);
  // Five calls, and the way of each is the number chosen in the bar, with nothing remembered from
  // the one before.
  EXPECT_EQ(rig.calls.filter("add "), (QStringList{"add a.txt,b.txt way 0", "add a.txt,b.txt way 1", "add a.txt,b.txt way 2",
                                                   "add a.txt,b.txt way 3", "add a.txt,b.txt way 4"}));
}

TEST(ItemActions, CloudAddsSendArchivesFirstAndATooLongNameAddsNothing) {
  Prompts prompts;
  PaneRig rig(0);
  QStringList sent;
  // Takes the place of the host's download, so the test sees what would be sent without any
  // transfer.
  rig.pane->host().downloadAndAddCloudItems = [&](const NodeList& items, int way) {
    QStringList n;
    for (const NodePtr& i : items) n << i->name();
    sent << QString("%1 way %2").arg(n.join(',')).arg(way);
  };
  auto account = FakeCloudNode::make("account", true);
  for (const QString n : {"a.zip", "notes.txt", "b.rar"}) account->add(FakeCloudNode::make(n, false));
  rig.pane->loadFileWithPickItem(account);
  ASSERT_TRUE(waitFor([&] { return rig.child("b.rar") != nullptr; }));
  selectNamed(rig, {"a.zip", "notes.txt", "b.rar"});
  rig.pane->fileSelectionBarViewController()->addWaySelect(3);
  // One choice in the bar makes two calls with the same way. The archives go together and first,
  // although notes.txt was listed between them.
  EXPECT_EQ(sent, (QStringList{"a.zip,b.rar way 3", "notes.txt way 3"}));

  // 304 characters, above the 255 bytes that common Linux file systems allow for one name, so the
  // download couldn't be stored under it.
  auto longName = FakeCloudNode::make(QString(300, 'n') + ".txt", false);
  account->add(longName);
  // Clears the account's known children, so that the pane lists it again and the added file shows.
  account->setChildren(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return rig.child(longName->name()) != nullptr; }));
  selectNamed(rig, {"a.zip", longName->name()});
  // Drops the two entries from the first add, so that the check below is about this one.
  sent.clear();
  prompts.prompter.expectAlert("Add Failed", "OK");
  rig.pane->addToZipFromLocal();
  // a.zip alone would have been fine, but one name that is too long stops the whole add before
  // anything is sent.
  EXPECT_TRUE(sent.isEmpty());
}
