// The picker's state over local-folder accounts: the mode table, the history's edge cases, the
// selection rules, the names it proposes, the ten-second rule of the showings and the busy counts of
// two pickers open at once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "base/shell/TemporaryFolders.h"
#include "core/cloud/QXCloudServiceAccount.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/picker/CloudPickerState.h"
#include "core/picker/PickerModes.h"
#include "core/picker/PickerNames.h"
#include "core/picker/PickerSelection.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/FakeClock.h"

using namespace quova;
using namespace quova::picker;

namespace {

using qvcloud::Touch;

// Each TEST_F gets fresh user defaults, a clock that moves only when told to, an emptied registry
// and one local-folder account of five files, shown as "Dropbox" through the identifier "acct1".
// Listings arrive later than the call that starts them, so Listed() has to come before rows are
// read through Child() or Names().
class PickerState : public ::testing::Test {
 protected:
  // The tests look the account up as "acct1" without inserting it themselves, so the registry is
  // emptied before FilledAccount() runs; a reset after it could take the account away again.
  void SetUp() override {
    UserDefaults::setStandard(std::make_unique<UserDefaults>(qvtest::TestRoot() + "/defaults.ini"));
    Clock::setShared(&clock);
    QXSingletonCloudServiceDictionary::getInstance().reset();
    folder = qvtest::TestRoot() + "/account";
    account = qvcloud::FilledAccount(folder, {"a.zip", "b.txt", "docs/c.7z", "docs/deep/d.zip", "photos/e.jpg"});
  }
  // The shared clock points at a member of this fixture, which is destroyed after each test, so
  // the pointer has to be cleared here.
  void TearDown() override {
    QXSingletonCloudServiceDictionary::getInstance().reset();
    Clock::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  // Waits for the shown folder's listing.
  static void Listed(CloudPickerState& s) {
    // ASSERT_TRUE leaves only this helper when the wait runs out; the calling test goes on with
    // whatever rows there are.
    ASSERT_TRUE(qvcloud::WaitFor([&] { return s.model()->isRootListed(); }));
  }
  // Searches the shown folder's top rows only. A missing name is recorded as a failure and the
  // test goes on with a default item.
  static PickerItemRef Child(CloudPickerState& s, const QString& name) {
    for (const PickerItemRef& i : s.model()->topItems())
      if (i.name() == name) return i;
    ADD_FAILURE() << "no " << name.toStdString();
    return {};
  }
  QStringList Names(CloudPickerState& s) {
    QStringList out;
    for (const PickerItemRef& i : s.model()->topItems()) out << i.name();
    return out;
  }

  FakeClock clock;
  QString folder;
  std::shared_ptr<Stratoline::LocalFolderService> account;
};

TEST(PickerModesTable, EveryModeItsFilesSelectionPanelAndCode) {
  struct Row { int mode; Files files; bool multiple; const char* panel; int code; };
  const Row rows[] = {
      {0, Files::All, true, "addFilesView", 1},          {1, Files::Openable, true, "openView", 2},
      {2, Files::Unchanged, false, "", -1},              {3, Files::FoldersOnly, false, "saveZipView", 3},
      {4, Files::FoldersOnly, false, "unzipView", 4},    {5, Files::Unchanged, false, "onlyCancelView", -1},
      {6, Files::FoldersOnly, false, "saveJobView", 5},  {7, Files::All, true, "addFromJobView", 6},
      {8, Files::FoldersOnly, true, "addToDFFView", 7},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.mode);
    const ModeRow* m = modeRow(r.mode);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->files, r.files);
    EXPECT_EQ(m->multiple, r.multiple);
    EXPECT_EQ(m->panel, r.panel);
    EXPECT_EQ(m->code, r.code);
    // Modes 2 and 5 have no code and both hold -1, so the way back from code to mode is left out
    // for them.
    if (r.code >= 0) {
      EXPECT_EQ(modeOfCode(r.code), r.mode);
    }
  }
  // The table ends at mode 8; a number past either end gives null.
  EXPECT_EQ(modeRow(9), nullptr);
  EXPECT_EQ(modeRow(-1), nullptr);
}

TEST(PickerNamesRules, ProposalsTypedNamesAndSaveFormats) {
  EXPECT_EQ(proposedFolderName("untitled folder", {"a", "b"}), "untitled folder");
  // The suffix counts up from 1 to the first free name: with the plain name and "untitled folder
  // 1" taken, 2 is next.
  EXPECT_EQ(proposedFolderName("untitled folder", {"untitled folder", "untitled folder 1"}), "untitled folder 2");
  // Names are compared with regard to case, so "Untitled Folder" does not occupy "untitled
  // folder".
  EXPECT_EQ(proposedFolderName("untitled folder", {"Untitled Folder"}), "untitled folder");
  EXPECT_EQ(typedFolderName("a/b\\c"), "a-b-c");
  // Of these four only "./" is accepted: with its slash replaced, as typedFolderName() does, it
  // reads ".-" and is no longer a special name. The comparison on the right is true for that one
  // string.
  for (const char* refused : {"", ".", "..", "./"}) EXPECT_EQ(canCreateFolderNamed(refused), QString(refused) == "./") << refused;
  EXPECT_TRUE(canCreateFolderNamed("a/b"));
  EXPECT_EQ(typedSaveName("x/y\"z\\w"), "x-y-z-w");
  // The limit is 255 bytes with the dot and the extension counted: 251 + 4 fits, 252 + 4 is 256
  // and does not.
  EXPECT_TRUE(saveNameFits(QString(251, 'a'), "zip"));
  EXPECT_FALSE(saveNameFits(QString(252, 'a'), "zip"));
  // Two bytes a character: 126 of them and ".zip" are 256 bytes.
  EXPECT_FALSE(saveNameFits(QString(126, QChar(0xE9)), "zip"));

  // `selected` is 0 for zip, 1 for zipx and 2 for the third format item. While that item is hidden
  // its title is still "LHA", so the title alone does not tell whether it is shown.
  struct F { const char* name; bool third; const char* title; int selected; };
  // The extension is read without regard to case ("a.ZIPX" selects 1), and of a double one the
  // last part counts: "b.tar.gz" gives "gz".
  for (const F& f : {F{"a.zip", false, "LHA", 0}, F{"a.ZIPX", false, "LHA", 1}, F{"a.lha", true, "LHA", 2},
                     F{"a.7z", true, "7z", 2}, F{"b.tar.gz", true, "gz", 2}}) {
    SCOPED_TRACE(f.name);
    const SaveFormat got = saveFormatForArchiveName(f.name);
    EXPECT_EQ(got.thirdShown, f.third);
    EXPECT_EQ(got.thirdTitle, f.title);
    EXPECT_EQ(got.selected, f.selected);
  }
  EXPECT_EQ(extensionForFormatItem(0, "Zip"), "zip");
  EXPECT_EQ(extensionForFormatItem(1, "Zipx"), "zipx");
  EXPECT_EQ(extensionForFormatItem(2, "7Z"), "7z");
  const QStringList& open = canOpenFileTypes();
  for (const char* ext : {"zip", "zipx", "7z", "rar", "lha"}) EXPECT_TRUE(open.contains(ext)) << ext;
  EXPECT_FALSE(open.contains("txt"));
}

// Arguments in order: the proposed rows, the rows selected now, whether the open mode is on, and
// the two row tests. In open mode a proposal that mixes files with the folder comes out as files
// alone, whichever was selected first.
TEST(PickerSelectionRules, OpenModeKeepsAFolderAlone) {
  // Rows 0 and 1 files, 2 a folder, 3 a file that may not be picked.
  auto allowed = [](int r) { return r != 3; };
  auto isFolder = [](int r) { return r == 2; };
  EXPECT_EQ(listSelectionForProposed({0, 1, 3}, {}, true, allowed, isFolder), (QList<int>{0, 1}));
  // Files selected, the folder added: unchanged.
  EXPECT_EQ(listSelectionForProposed({0, 1, 2}, {0, 1}, true, allowed, isFolder), (QList<int>{0, 1}));
  // The folder selected, files added: the folder drops out.
  EXPECT_EQ(listSelectionForProposed({0, 2}, {2}, true, allowed, isFolder), (QList<int>{0}));
  // A folder proposed without any file is taken, even though a file was selected before.
  EXPECT_EQ(listSelectionForProposed({2}, {0}, true, allowed, isFolder), (QList<int>{2}));
  // Other modes keep folders beside files.
  EXPECT_EQ(listSelectionForProposed({0, 2}, {2}, false, allowed, isFolder), (QList<int>{0, 2}));
}

// What a picker hands back depends on its code and, for several picks under code 3, on the view.
// The items are compared by name and order: "folder" stands for the shown folder and "unchanged"
// for an answer without a value, which is not the same as an empty list.
TEST(PickerSelectionRules, PickedObjectsPerViewAndCode) {
  auto service = std::shared_ptr<Stratoline::CloudService>();
  PickerItemRef folder = PickerItemRef::initWithCloudService(service);
  PickerItemRef a = PickerItemRef::initWithLocalPath("/x/a", false), b = PickerItemRef::initWithLocalPath("/x/b", false);
  auto names = [](const std::optional<QList<PickerItemRef>>& items) {
    QStringList out;
    if (!items) return QStringList{"unchanged"};
    for (auto& i : *items) out << (i.isRoot() ? "folder" : i.name());
    return out;
  };
  for (View view : {View::Icons, View::List, View::Columns}) {
    SCOPED_TRACE(int(view));
    // Nothing is selected, so each code falls back in its own way: 1 and 6 take the listed items,
    // 3 to 5 give an empty list and 7 gives the shown folder.
    PickInput none{view, {}, {a, b}, {a, b}, folder};
    for (int code : {1, 6}) EXPECT_EQ(names(selectedObjectsFor(code, none)), (QStringList{"a", "b"}));
    for (int code : {3, 4, 5}) EXPECT_EQ(names(selectedObjectsFor(code, none)), QStringList{});
    EXPECT_EQ(names(selectedObjectsFor(7, none)), QStringList{"folder"});
    PickInput two{view, {b, a}, {a, b}, {a, b}, folder};
    EXPECT_EQ(names(selectedObjectsFor(1, two)), (QStringList{"b", "a"}));
    // Code 3 keeps both picks only in the icon view; the list and column views give the first
    // pick, b.
    EXPECT_EQ(names(selectedObjectsFor(3, two)), view == View::Icons ? (QStringList{"b", "a"}) : QStringList{"b"});
  }
  EXPECT_EQ(names(selectedObjectsFor(0, PickInput{View::List, {a}, {}, {}, folder})), QStringList{"unchanged"});
  // With nothing selected, code 2 answers from the fourth field, {b}, and not from the third, {a,
  // b}.
  EXPECT_EQ(names(selectedObjectsFor(2, PickInput{View::List, {}, {a, b}, {b}, folder})), QStringList{"b"});
}

// The history is a list with an index into it, and both are checked because a step back moves the
// index only: the entries ahead stay until another folder is entered.
TEST_F(PickerState, HistoryMovesAndAnEqualFolderReEntered) {
  CloudPickerState s;
  s.setPickerCloudServiceName("Dropbox");
  s.setCloudIdentifier("acct1");
  s.changeCloudService("Dropbox");
  Listed(s);
  EXPECT_EQ(Names(s), (QStringList{"a.zip", "b.txt", "docs", "photos"}));
  EXPECT_FALSE(s.canGoBack());
  const PickerItemRef docs = Child(s, "docs");
  s.gotoFolder(docs);
  Listed(s);
  EXPECT_EQ(Names(s), (QStringList{"c.7z", "deep"}));
  s.gotoFolder(Child(s, "deep"));
  Listed(s);
  EXPECT_EQ(s.history().items().size(), 3);
  // Two steps in a row without waiting: the index moves at once, while the folder's listing
  // follows later and is waited for before the next Child().
  s.goBack();
  s.goBack();
  EXPECT_EQ(s.history().index(), 0);
  EXPECT_TRUE(s.canGoForward());
  // Entering docs again from the root: the forward entries go and docs is appended again.
  Listed(s);
  s.gotoFolder(Child(s, "docs"));
  EXPECT_EQ(s.history().items().size(), 2);
  EXPECT_EQ(s.history().index(), 1);
  EXPECT_FALSE(s.canGoForward());
  // An equal folder already in the history moves the index to it.
  s.setCurrentRootFolder(s.history().items().first());
  EXPECT_EQ(s.history().index(), 0);
  EXPECT_EQ(s.history().items().size(), 2);
  // Files are not entered; back at the first entry does nothing.
  Listed(s);
  s.gotoFolder(Child(s, "a.zip"));
  EXPECT_EQ(s.history().index(), 0);
  s.goBack();
  EXPECT_EQ(s.history().index(), 0);
  s.setCurrentRootFolder(std::nullopt);
  EXPECT_EQ(s.history().index(), -1);
  s.refreshCloudServiceItems();  // with no folder: nothing
}

TEST_F(PickerState, AFolderRemovedMeanwhileListsEmptyAndBackStillWorks) {
  CloudPickerState s;
  s.setCloudIdentifier("acct1");
  s.changeCloudService("Dropbox");
  Listed(s);
  s.gotoFolder(Child(s, "photos"));
  Listed(s);
  EXPECT_EQ(Names(s), QStringList{"e.jpg"});
  ASSERT_TRUE(QDir(folder + "/photos").removeRecursively());
  s.refreshCloudServiceItems();
  Listed(s);
  EXPECT_TRUE(Names(s).isEmpty());
  // The root is listed again rather than shown from its earlier rows: photos is missing from it
  // now.
  s.goBack();
  Listed(s);
  EXPECT_EQ(Names(s), (QStringList{"a.zip", "b.txt", "docs"}));
}

// Only advance() makes time pass between an end and the next showing. A short gap keeps folder and
// history, a change of account adds to the history, and a long gap starts it afresh.
TEST_F(PickerState, ShowingsWithinTenSecondsKeepTheFolder) {
  CloudPickerState s;
  s.setPickerCloudServiceName("Dropbox");
  s.setCloudIdentifier("acct1");
  s.changePickerWindowStyle(kModeOpen);
  // An empty answer means the showing began as asked; a text tells of a problem.
  EXPECT_TRUE(s.beginShowing().isEmpty());
  Listed(s);
  s.gotoFolder(Child(s, "docs"));
  s.endShowing(kCodeCancel, {});
  clock.advance(std::chrono::seconds(9));
  s.beginShowing();
  EXPECT_EQ(s.currentRootFolder()->name(), "docs");
  EXPECT_EQ(s.history().items().size(), 2);
  s.endShowing(kCodeCancel, {});

  // Another account of the service within 10 s: its root is appended to the history.
  Touch(qvtest::TestRoot() + "/other/z.zip");
  auto other = qvcloud::LocalAccount(qvtest::TestRoot() + "/other");
  QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("acct2", other);
  s.setCloudIdentifier("acct2");
  s.beginShowing();
  EXPECT_TRUE(s.currentRootFolder()->isRoot());
  EXPECT_EQ(s.currentRootFolder()->cloudService(), other);
  // Root and docs of the first account plus the root of the second; the clock has not moved since
  // the last end.
  EXPECT_EQ(s.history().items().size(), 3);
  Listed(s);
  EXPECT_EQ(Names(s), QStringList{"z.zip"});
  s.endShowing(kCodeCancel, {});

  // After more than 10 s: the root alone.
  s.setCloudIdentifier("acct1");
  // One millisecond past the limit, the nearest whole value that has to count as too late.
  clock.advance(std::chrono::milliseconds(10001));
  s.beginShowing();
  EXPECT_TRUE(s.currentRootFolder()->isRoot());
  EXPECT_EQ(s.currentRootFolder()->cloudService(), account);
  EXPECT_EQ(s.history().items().size(), 1);
  s.endShowing(kCodeCancel, {});
}

TEST_F(PickerState, AFileWhereTheTemporaryFolderShouldBeGivesBrowseOnly) {
  const QString base = TemporaryFolders::directory().isEmpty() ? QDir::tempPath() : TemporaryFolders::directory();
  Touch(base + "/" + CloudPickerState::kTempSubFolder);
  CloudPickerState s;
  s.setCloudIdentifier("acct1");
  s.setPickerCloudServiceName("Dropbox");
  s.changePickerWindowStyle(kModeOpen);
  // The showing is not refused outright: it answers with a text and goes on in browse-only mode,
  // in place of the open mode asked for.
  EXPECT_FALSE(s.beginShowing().isEmpty());
  EXPECT_EQ(s.pickerStyleMask(), kModeBrowseOnly);
  s.endShowing(kCodeCancel, {});
}

// A picker has to give back exactly the names it counted when its showing began, not those in the
// table when it ends. Both orders of ending are run, because the name added in between is counted
// by the second picker alone.
TEST_F(PickerState, TwoPickersAndAServiceAddedMeanwhileEndAtZero) {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.setCloudService("Dropbox", account);
  for (bool firstEndsFirst : {true, false}) {
    SCOPED_TRACE(firstEndsFirst);
    CloudPickerState one, two;
    for (CloudPickerState* s : {&one, &two}) {
      s->setCloudIdentifier("acct1");
      s->setPickerCloudServiceName("Dropbox");
    }
    one.beginShowing();
    // A name joins the table while the first picker shows.
    registry.setCloudService("Google Drive", qvcloud::LocalAccount(qvtest::TestRoot() + "/g", "GoogleDrive"));
    two.beginShowing();
    EXPECT_EQ(registry.usingCount("Dropbox"), 2);
    EXPECT_EQ(registry.usingCount("Google Drive"), 1);
    (firstEndsFirst ? one : two).endShowing(kCodeCancel, {});
    // If the first picker ended, the second still holds the added name (1). If the second ended,
    // its hold is gone and the first never had one (0).
    EXPECT_EQ(registry.usingCount("Google Drive"), firstEndsFirst ? 1 : 0);
    EXPECT_EQ(registry.usingCount("Dropbox"), 1);
    (firstEndsFirst ? two : one).endShowing(kCodeCancel, {});
    (firstEndsFirst ? two : one).endShowing(kCodeCancel, {});  // a second end lowers nothing
    for (const QString& name : registry.cloudServiceDictionary().keys()) EXPECT_EQ(registry.usingCount(name), 0) << name.toStdString();
    // The added name is taken out again, so that the next round also meets it as new while the
    // first picker shows.
    registry.setCloudService("Google Drive", nullptr);
    registry.cloudServiceDictionary();
  }
}

TEST_F(PickerState, AllowedItemsPerModeAndSortKeys) {
  CloudPickerState s;
  s.setCloudIdentifier("acct1");
  s.changeCloudService("Dropbox");
  Listed(s);
  auto allowed = [&](const char* name) { return s.itemTypeIsAllows(Child(s, name)); };
  s.changePickerWindowStyle(kModeOpen);
  EXPECT_TRUE(allowed("a.zip"));
  EXPECT_FALSE(allowed("b.txt"));
  EXPECT_TRUE(allowed("docs"));
  EXPECT_TRUE(s.allowsMultipleSelection());
  s.changePickerWindowStyle(kModeNone);  // keeps the open mode's types
  EXPECT_FALSE(allowed("b.txt"));
  EXPECT_TRUE(allowed("a.zip"));
  EXPECT_FALSE(s.allowsMultipleSelection());
  for (int mode : {kModeSave, kModeUnzip, kModeJobFolder, kModeDffFolders}) {
    s.changePickerWindowStyle(mode);
    EXPECT_FALSE(allowed("a.zip")) << mode;
    EXPECT_TRUE(allowed("docs")) << mode;
  }
  s.changePickerWindowStyle(kModeAddFiles);
  EXPECT_TRUE(allowed("b.txt"));

  s.sortByColumn(3);  // kind: folders, then by extension
  EXPECT_EQ(s.sortKey(), "kind");
  s.sortByColumn(0);
  EXPECT_EQ(Names(s), (QStringList{"a.zip", "b.txt", "docs", "photos"}));
  s.sortByColumn(9);
  EXPECT_EQ(s.sortKey(), "");
  s.setViewType(2);
  EXPECT_EQ(s.viewType(), 2);
  UserDefaults::standard().setInteger(CloudPickerState::kViewTypeKey, 1);
  EXPECT_EQ(s.storedViewType(), 1);
}

// The rows' flags are worked out with the rows, off the main thread: a mode set before, during or
// after the listing, and a folder listed later, each give the flags of the mode in force.
TEST_F(PickerState, RowFlagsFollowTheModeInForce) {
  CloudPickerState s;
  s.setCloudIdentifier("acct1");
  s.changePickerWindowStyle(kModeOpen);
  s.changeCloudService("Dropbox");
  s.changePickerWindowStyle(kModeSave);  // while the listing runs
  Listed(s);
  PickerItemModel* m = s.model();
  auto row = [&](const QString& name, const QModelIndex& parent = {}) {
    for (int r = 0; r < m->rowCount(parent); ++r)
      if (m->index(r, 0, parent).data().toString() == name) return m->index(r, 0, parent);
    ADD_FAILURE() << "no " << name.toStdString();
    return QModelIndex();
  };
  // Three sources have to agree on a row: the flag a view reads, the model's own role and the
  // state's rule applied to the item. A flag left over from an earlier mode would differ from the
  // rule.
  auto selectable = [&](const QModelIndex& i) {
    const bool flag = m->flags(i) & Qt::ItemIsSelectable;
    EXPECT_EQ(flag, i.data(PickerItemModel::kAllowedRole).toBool());
    EXPECT_EQ(flag, s.itemTypeIsAllows(*m->itemAt(i)));
    return flag;
  };
  EXPECT_FALSE(selectable(row("a.zip")));
  EXPECT_TRUE(selectable(row("docs")));
  // A file is marked as never having children, so a tree view offers no expander for it; a folder
  // must lack the mark even before it is listed.
  EXPECT_TRUE(m->flags(row("a.zip")) & Qt::ItemNeverHasChildren);
  EXPECT_FALSE(m->flags(row("docs")) & Qt::ItemNeverHasChildren);
  EXPECT_TRUE(m->flags(row("docs")) & Qt::ItemIsEnabled);

  s.changePickerWindowStyle(kModeOpen);
  EXPECT_TRUE(selectable(row("a.zip")));
  EXPECT_FALSE(selectable(row("b.txt")));

  // This index is kept across the listing and two mode changes, so a mode change has to update the
  // flags in place: a model reset would leave the index invalid.
  const QModelIndex docs = row("docs");
  m->fetchMore(docs);
  s.changePickerWindowStyle(kModeAddFiles);  // while the folder is listed
  // docs holds c.7z and deep, so two rows mean that its listing is complete.
  ASSERT_TRUE(qvcloud::WaitFor([&] { return m->rowCount(docs) == 2; }));
  EXPECT_TRUE(selectable(row("c.7z", docs)));
  s.changePickerWindowStyle(kModeUnzip);
  EXPECT_FALSE(selectable(row("c.7z", docs)));
  EXPECT_TRUE(selectable(row("deep", docs)));
  EXPECT_FALSE(selectable(row("b.txt")));
}

TEST_F(PickerState, ASignOutIsRefusedExactlyWhileAPickerShows) {
  auto& registry = QXSingletonCloudServiceDictionary::getInstance();
  registry.setCloudService("Dropbox", account);
  auto dropbox = QXCloudServiceAccount::create("Dropbox", account);
  CloudPickerState s;
  s.setCloudIdentifier("acct1");
  s.setPickerCloudServiceName("Dropbox");
  EXPECT_FALSE(dropbox->cloudServiceIsBusy());
  s.beginShowing();
  EXPECT_TRUE(dropbox->cloudServiceIsBusy());
  // A second showing of the same picker without an end holds one count, not two.
  s.beginShowing();
  EXPECT_EQ(registry.usingCount("Dropbox"), 1);
  s.endShowing(kCodeCancel, {});
  EXPECT_FALSE(dropbox->cloudServiceIsBusy());
}

TEST_F(PickerState, AnAccountUpdateRebuildsTheShownRoot) {
  CloudPickerState s;
  s.setCloudIdentifier("acct1");
  s.changeCloudService("Dropbox");
  Listed(s);
  s.gotoFolder(Child(s, "docs"));
  Listed(s);
  // Another cloud's update, and one without a service, change nothing.
  s.handleCloudServiceAccountNeedUpdate(qvcloud::LocalAccount(qvtest::TestRoot() + "/g", "GoogleDrive"));
  s.handleCloudServiceAccountNeedUpdate(nullptr);
  EXPECT_EQ(s.currentRootFolder()->name(), "docs");
  // An update of the shown account drops the whole history, so docs is left for the root and
  // nothing remains to go back to.
  s.handleCloudServiceAccountNeedUpdate(account);
  EXPECT_TRUE(s.currentRootFolder()->isRoot());
  EXPECT_EQ(s.history().items().size(), 1);
  Listed(s);
  EXPECT_EQ(Names(s), (QStringList{"a.zip", "b.txt", "docs", "photos"}));
}

TEST_F(PickerState, AnotherServiceNeverShowsTheAccountOfTheIdentifiersCloud) {
  CloudPickerState s;
  s.setCloudIdentifier("acct1");
  s.changeCloudService("Dropbox");
  EXPECT_EQ(s.currentRootFolder()->cloudService(), account);
  // The identifier still names the Dropbox account while another service is asked for, so it must
  // not decide the account on its own.
  for (const QString& other : {QString("Google Drive"), QString("OneDrive")}) {
    s.changeCloudService(other);
    EXPECT_NE(s.currentRootFolder()->cloudService(), account) << other.toStdString();
  }
  s.changeCloudService("Dropbox");
  EXPECT_EQ(s.currentRootFolder()->cloudService(), account);
}

}  // namespace
