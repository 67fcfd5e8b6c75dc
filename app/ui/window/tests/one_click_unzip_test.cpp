// One-click unzip from the action pane of a real window: the folder name rule as a table, the Desktop
// unzip against tar's own (and its second run into the same folder), names that would climb out of the
// destination, folders that cannot be made, the first use of the last unzip folder, a signed-out cloud,
// the destination menu with its one extra item, the cloud drive below the Library folder, the hidden
// control of a new archive, the cloud walk on local-folder accounts (the files unzipped into the
// account's folder) and the label following the last unzip folder in every window.
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

#include "PaneWindowFixture.h"
#include "base/shell/TemporaryFolders.h"
#include "core/cloud/QXSingletonCloudServiceDictionary.h"
#include "core/window/OneClickDestination.h"
#include "core/window/QXZipArchiveViewController.h"
#include "core/window/WindowHost.h"
#include "platform/FolderPanel.h"
#include "platform/NotificationCenter.h"
#include "stratoline/CloudServiceFactory.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/Screens.h"
#include "ui/window/OcuSegmentedControl.h"
#include "ui/window/QXActionPaneViewController.h"
#include "ui/window/QXZipArchiveWindow.h"

using namespace quova;
using qvwin::Sh;
using qvwin::WaitFor;
using qvwin::WriteFile;

namespace {

// Drives the unzip button of real windows over archives made with command line tools, then
// compares the disk, the pane's destination and the stored defaults with what is expected. Shared
// user defaults decide where a pane starts, so tests set them before opening a window, while
// answers for the folder panel and the prompter are queued before the click that needs them. After
// a click, a test settles the event loop or waits for the document to go idle before it looks at
// results. Cloud tests reach their account through a process-wide dictionary, with a local folder
// playing the remote side.
TEST(OneClickDestinationTest, TheFolderNameNeverLeavesTheDestination) {
  // On disk "photos.tar.gz" becomes "photos", but in the cloud only the last extension goes,
  // leaving "photos.tar". Taking ".zip" off "...zip" would leave "..", the parent folder, and off
  // "..zip" would leave ".", the destination itself, so both become "Unzipped". ".zip" has nothing
  // before its extension and keeps its whole name.
  struct Case {
    const char* archive;
    const char* local;
    const char* cloud;
  } cases[] = {{"photos.tar.gz", "photos", "photos.tar"}, {"report.final.zip", "report", "report.final"},
               {"plain.zip", "plain", "plain"},           {"...zip", "Unzipped", "Unzipped"},
               {"..zip", "Unzipped", "Unzipped"},         {".zip", ".zip", ".zip"},
               {"noextension", "noextension", "noextension"}};
  for (const Case& k : cases) {
    OneClickDestination d(QString("/some/folder/") + k.archive);
    EXPECT_EQ(OneClickDestination::localFolderName(d.archiveBaseName()), k.local) << k.archive;
    EXPECT_EQ(OneClickDestination::cloudFolderName(d.archiveBaseName()), k.cloud) << k.archive;
  }
}

class OneClickUnzipTest : public qvwin::PaneWindowTest {
 protected:
  // The Desktop as OneClickDestination itself resolves it, so that expectations and the tested
  // code speak of the same folder.
  QString desktop;

  void SetUp() override {
    PaneWindowTest::SetUp();
    desktop = OneClickDestination::desktopPath();
    // The dictionary outlives a test. It is emptied here and again in TearDown, so that an account
    // registered by one test is not found by the next.
    QXSingletonCloudServiceDictionary::getInstance().reset();
  }
  void TearDown() override {
    PaneWindowTest::TearDown();
    QXSingletonCloudServiceDictionary::getInstance().reset();
  }
  static QToolButton* unzipOf(const Open& w) { return w.pane()->ocuSegmentControl()->segment(0); }
  // Waits up to 60 seconds for the document's operations, then lets the window catch up. A failed
  // ASSERT_TRUE returns from this helper only, so the calling test still runs on to its own
  // checks.
  void idle(Open& w) {
    ASSERT_TRUE(WaitFor([&] { return !w.doc->isBusy(); }, 60000));
    settle();
  }
  // Both keys are written before open(), so the pane already stands at this folder when the window
  // appears. A test that skips this call starts at the last unzip folder instead.
  void chooseFolder(const QString& folder) {
    UserDefaults::standard().setInteger("PrefsExtractFolderType", 2);
    UserDefaults::standard().setObject("prefsUserSelectFolderPath", folder);
  }
  // photos.tar.gz (bsdtar): a.txt and sub/b.txt.
  QString makePhotos(const QString& name = "photos.tar.gz") {
    // The same two members, one at the top and one in a subfolder, serve every archive made here;
    // the subfolder shows whether a tree survives. The archive name goes into the shell command
    // inside single quotes, so it must not contain one.
    WriteFile(path("photos-src/a.txt"), "alpha");
    WriteFile(path("photos-src/sub/b.txt"), "beta");
    Sh(path("photos-src"), "bsdtar -czf '../" + name + "' a.txt sub");
    return path(name);
  }
  // The archives get a folder of their own, "zips", so that making one does not change the
  // destination folders whose listings are compared before and after.
  QString makeZipNamed(const QString& name) {
    WriteFile(path("zip-src/a.txt"), "alpha");
    WriteFile(path("zip-src/sub/b.txt"), "beta");
    QDir().mkpath(path("zips"));
    Sh(path("zip-src"), "zip -qr '../zips/" + name + "' a.txt sub");
    return path("zips/" + name);
  }
  // Relative paths of everything below the folder, hidden files and the folder itself (".")
  // included, so a stray file makes a comparison fail. LC_ALL=C sorts by bytes and keeps the order
  // independent of the machine's locale.
  QStringList listing(const QString& folder) {
    return Sh(folder, "find . | LC_ALL=C sort").split('\n', Qt::SkipEmptyParts);
  }
  // Counts in the destination's own menu model, not in the QMenu. A separator carrying the extra
  // tag is left out, so one extra folder with its separator counts as 1.
  int extraItems(QXActionPaneViewController* pane) {
    int n = 0;
    for (const auto& m : pane->destination().menu()) n += m.tag == OneClickDestination::ExtraTag && !m.separator;
    return n;
  }
  // Finds the action by the tag kept in its data, or returns null. Separators are skipped because
  // an action without data reads as tag 0 and could pass for a real item.
  QAction* menuAction(QXActionPaneViewController* pane, int tag) {
    for (QAction* a : pane->ocuMenu()->actions())
      if (!a->isSeparator() && a->data().toInt() == tag) return a;
    return nullptr;
  }
};

TEST_F(OneClickUnzipTest, UnzipToTheDesktopLeavesTheGzipMemberAndASecondRunReusesTheFolder) {
  chooseFolder(desktop);
  Open& w = open(makePhotos(), "tar.gz");
  EXPECT_TRUE(w.pane()->ocuSegmentControl()->isVisible());
  EXPECT_EQ(w.pane()->destination().label(), "Desktop");
  EXPECT_EQ(w.pane()->destination().image(), "icon_location_desktop");
  // The setting is a chosen folder, yet its path is the Desktop, so the fixed Desktop item is
  // checked and no extra item is needed.
  EXPECT_EQ(w.pane()->destination().checkedTag(), OneClickDestination::DesktopTag);
  EXPECT_EQ(unzipOf(w)->toolTip(), "Unzip to a location you specify");
  unzipOf(w)->click();
  idle(w);
  // The engine shows a gzip file as its one member, photos.tar: that alone lands in Desktop/photos, the
  // very bytes gunzip gives.
  int status = -1;
  // The status of the pipeline is that of cmp: 0 only when the bytes are equal, and not 0 when the
  // extracted file is missing. Starting from -1 keeps an unset status from passing.
  Sh(dir.path(), "gunzip -c photos.tar.gz | cmp - '" + desktop + "/photos/photos.tar'", &status);
  EXPECT_EQ(status, 0);
  // Hidden entries are listed too, so a leftover temporary file beside the member would be
  // noticed.
  EXPECT_EQ(QDir(desktop + "/photos").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList{"photos.tar"});
  // The folder stored is the destination, not the "photos" folder made inside it; otherwise the
  // next unzip would nest one level deeper.
  EXPECT_EQ(UserDefaults::standard().stringForKey("prefsLastUnzipFolderPath"), desktop);
  EXPECT_EQ(w.c->count("track feature.file-extract ExtractSource=ActionsPane"), 1);

  // Again: the folder is reused and the extraction asks before replacing what is there.
  WriteFile(desktop + "/photos/photos.tar", "changed");
  prompter.expect(PromptStep{"dialog", "ReplaceFileWindow", "0", {}});
  unzipOf(w)->click();
  idle(w);
  // Nothing remaining means the replace question was really asked, not just that no unexpected one
  // came up.
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_EQ(QDir(desktop).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"photos"});
  // The file held "changed" before this click, so bytes equal to gunzip's show that it was
  // replaced.
  Sh(dir.path(), "gunzip -c photos.tar.gz | cmp - '" + desktop + "/photos/photos.tar'", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(OneClickUnzipTest, ANameWithADotInsideLosesTwoExtensions) {
  chooseFolder(desktop);
  Open& w = open(makeZipNamed("report.final.zip"));
  unzipOf(w)->click();
  idle(w);
  // ".zip" goes first and ".final" after it, which leaves "report". Checking the nested file
  // covers the folder name and the tree at once.
  EXPECT_TRUE(QFileInfo(desktop + "/report/sub/b.txt").isFile());
}

TEST_F(OneClickUnzipTest, NamesOfDotsUnzipIntoUnzippedInsideTheDestination) {
  for (const char* name : {"...zip", "..zip"}) {
    SCOPED_TRACE(name);
    // The length of the name keeps the two rounds apart: "...zip" uses dest-6/inner and "..zip"
    // uses dest-5/inner. The extra "inner" level gives the destination a parent that belongs to
    // this round alone, where files climbing out through ".." would show up.
    const QString dest = path(QString("dest-%1/inner").arg(strlen(name)));
    QDir().mkpath(dest);
    chooseFolder(dest);
    const QString parent = QFileInfo(dest).path();
    const QStringList before = listing(parent);
    Open& w = open(makeZipNamed(name));
    unzipOf(w)->click();
    idle(w);
    const QStringList added{"./inner/Unzipped", "./inner/Unzipped/a.txt", "./inner/Unzipped/sub", "./inner/Unzipped/sub/b.txt"};
    QStringList expected = before + added;
    // The additions are appended after the old entries, so the list has to be sorted again. For
    // these plain ASCII names QStringList's order matches the byte order that listing() returns.
    expected.sort();
    EXPECT_EQ(listing(parent), expected);
  }
}

TEST_F(OneClickUnzipTest, AFileInTheWayOpensThePanelAtTheDestination) {
  chooseFolder(desktop);
  // A plain file already has the name of the folder to be made, so the folder can be neither
  // created nor reused.
  WriteFile(desktop + "/photos", "not a folder");
  Open& w = open(makePhotos(), "tar.gz");
  panel.expectTries({});  // cancelled
  unzipOf(w)->click();
  settle();
  ASSERT_EQ(panel.directories().size(), 1);
  EXPECT_EQ(panel.directories().first(), desktop);
  EXPECT_EQ(w.c->count("reveal"), 0);
  // Cancelling leaves no request behind: the flag is down and the fail path is empty.
  EXPECT_FALSE(w.pane()->destination().needDoOcu);
  EXPECT_TRUE(w.pane()->destination().ocuFailPath.isEmpty());
}

TEST_F(OneClickUnzipTest, ADestinationThatCannotBeMadeOpensThePanelAtItsLastPartAndUnzipsWhereChosen) {
  WriteFile(path("blocker"), "a file where a folder should be");
  // No folder can be made below a plain file, so creating this destination fails even though the
  // test may write everywhere around it.
  chooseFolder(path("blocker/sub/dest"));
  Open& w = open(makeZipNamed("photos.zip"));
  QDir().mkpath(path("picked"));
  panel.expectTries({path("picked")});
  unzipOf(w)->click();
  settle();
  idle(w);
  ASSERT_EQ(panel.directories().size(), 1);
  // Going up from blocker/sub/dest, "sub" does not exist and "blocker" is a file, so the nearest
  // real folder is the test's own directory.
  EXPECT_EQ(panel.directories().first(), dir.path());
  EXPECT_TRUE(QFileInfo(path("picked/photos/sub/b.txt")).isFile());
  // The picked folder takes the place of the failed one for this window, so the label names it and
  // a later click would not run into the blocker.
  EXPECT_EQ(w.pane()->destination().kind, OneClickDestination::ChosenFolder);
  EXPECT_EQ(w.pane()->destination().label(), "picked");
}

TEST_F(OneClickUnzipTest, TheFirstUseOfTheLastUnzipFolderAsksAndThenShowsThePickedFolder) {
  Open& w = open(makeZipNamed("photos.zip"));
  // No preference has been set, so the destination is the last unzip folder while there is none
  // yet. That is why the label is the generic text and the click has to ask.
  EXPECT_EQ(w.pane()->destination().kind, OneClickDestination::LastUnzipFolder);
  EXPECT_EQ(w.pane()->destination().label(), "Last unzip folder");
  EXPECT_EQ(unzipOf(w)->toolTip(), "Unzip to the last unzip folder");
  QDir().mkpath(path("picked"));
  panel.expectTries({path("picked")});
  unzipOf(w)->click();
  settle();
  idle(w);
  EXPECT_TRUE(QFileInfo(path("picked/photos/a.txt")).isFile());
  // The pick fills in the last unzip folder and the kind stays as it was, unlike a replaced chosen
  // folder, which becomes ChosenFolder. The fixed item therefore stays checked and no extra item
  // appears.
  EXPECT_EQ(w.pane()->destination().kind, OneClickDestination::LastUnzipFolder);
  EXPECT_EQ(w.pane()->destination().checkedTag(), OneClickDestination::LastUnzipFolderTag);
  EXPECT_EQ(w.pane()->destination().label(), "picked");
  EXPECT_EQ(extraItems(w.pane()), 0);
  // The next click goes there without asking.
  ASSERT_TRUE(QDir(path("picked/photos")).removeRecursively());
  // With the earlier result removed, this click meets no existing files and raises no replace
  // question, for which no answer is queued.
  unzipOf(w)->click();
  idle(w);
  // The panel's record grows over the whole test, so a count still at 1 means that the second
  // click opened no panel.
  EXPECT_EQ(panel.directories().size(), 1);
  EXPECT_TRUE(QFileInfo(path("picked/photos/a.txt")).isFile());
}

TEST_F(OneClickUnzipTest, ALastUnzipFolderOnASignedOutCloudOpensThePanel) {
  // The last value is the signed-in state. The account is registered and can be found by its
  // identifier, but it cannot be used until setSignedIn(true) below.
  auto service = Stratoline::LocalFolderService::create({path("clouds/dropbox").toStdString(), "acc1", "Dropbox", false});
  QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("acc1", service);
  UserDefaults::standard().setObject("prefsLastUnzipCloudName", "Dropbox");
  UserDefaults::standard().setObject("prefsLastUnzipCloudIdentifier", "acc1");
  UserDefaults::standard().setObject("prefsLastUnzipFolderPath", "/backup");
  Open& w = open(makePhotos(), "tar.gz");
  // The label needs only the stored path, so it reads "backup" even while the account is signed
  // out.
  EXPECT_EQ(w.pane()->destination().label(), "backup");
  panel.expectTries({});
  unzipOf(w)->click();
  settle();
  EXPECT_EQ(panel.directories().size(), 1);
  EXPECT_EQ(w.c->count("extractToCloudFolder"), 0);
  // Signed in but offline: the panel again (the connection check shows its own alert).
  service->setSignedIn(true);
  w.c->online = false;
  panel.expectTries({});
  unzipOf(w)->click();
  settle();
  // One panel for the signed-out click and one for the offline click; the count is cumulative.
  EXPECT_EQ(panel.directories().size(), 2);
  EXPECT_EQ(w.c->count("extractToCloudFolder"), 0);
}

TEST_F(OneClickUnzipTest, TheMenuKeepsAtMostOneExtraItem) {
  chooseFolder(desktop);
  Open& w = open(makePhotos(), "tar.gz");
  QXActionPaneViewController* pane = w.pane();
  // Without the Library folder the cloud drive's item is disabled.
  emit pane->ocuMenu()->aboutToShow();
  ASSERT_NE(menuAction(pane, OneClickDestination::CloudDriveTag), nullptr);
  EXPECT_FALSE(menuAction(pane, OneClickDestination::CloudDriveTag)->isEnabled());
  menuAction(pane, OneClickDestination::DocumentsTag)->trigger();
  settle();
  menuAction(pane, OneClickDestination::DesktopTag)->trigger();
  settle();
  EXPECT_EQ(extraItems(pane), 0);
  EXPECT_TRUE(menuAction(pane, OneClickDestination::DesktopTag)->isChecked());
  QDir().mkpath(path("custom"));
  QDir().mkpath(path("other"));
  // Two picks in a row: the second folder has to replace the first one's item. The count stays at
  // 1 and the first action carries the new name, followed by its separator.
  for (const QString& folder : {path("custom"), path("other")}) {
    panel.expectTries({folder});
    menuAction(pane, OneClickDestination::ChooseFolderTag)->trigger();
    settle();
    EXPECT_EQ(extraItems(pane), 1);
    EXPECT_EQ(pane->ocuMenu()->actions().first()->text(), QFileInfo(folder).fileName());
    EXPECT_TRUE(pane->ocuMenu()->actions().first()->isChecked());
    EXPECT_TRUE(pane->ocuMenu()->actions().at(1)->isSeparator());
    EXPECT_EQ(pane->destination().image(), "icon_location_folder");
  }
  qvtest::SaveScreens(pane->ocuMenu(), "one-click-menu-extra-item");
  menuAction(pane, OneClickDestination::DocumentsTag)->trigger();
  settle();
  EXPECT_EQ(extraItems(pane), 0);
  EXPECT_EQ(pane->destination().label(), "Documents");
  EXPECT_EQ(pane->destination().userSelectPath, OneClickDestination::documentsPath());
  // Nothing of the menu's is stored.
  EXPECT_EQ(UserDefaults::standard().stringForKey("prefsUserSelectFolderPath"), desktop);
  // The archive's own folder.
  menuAction(pane, OneClickDestination::ArchiveFolderTag)->trigger();
  settle();
  // makePhotos() puts the archive directly into the test's directory, so that directory's name is
  // the label.
  EXPECT_EQ(pane->destination().label(), QFileInfo(dir.path()).fileName());
  EXPECT_EQ(unzipOf(w)->toolTip(), "Unzip to the open archive folder");
}

TEST_F(OneClickUnzipTest, TheCloudDriveNeedsItsFolderBelowTheLibraryFolder) {
  // Points the Library folder into the test's directory, so the cloud drive can be absent at first
  // and created later without touching the user's own.
  UserDefaults::standard().setObject("QuovaLibraryFolder", path("Library"));
  const QString drive = path("Library/Mobile Documents/com~apple~CloudDocs");
  // A chosen folder inside a cloud drive that is not there: the item is off and a click asks.
  chooseFolder(drive + "/Projects");
  Open& w = open(makeZipNamed("photos.zip"));
  QXActionPaneViewController* pane = w.pane();
  EXPECT_EQ(pane->destination().label(), "Projects");
  // The menu is never popped up here, so its signal is emitted by hand. The enabled state of the
  // cloud drive item is read only after it.
  emit pane->ocuMenu()->aboutToShow();
  settle();
  EXPECT_FALSE(menuAction(pane, OneClickDestination::CloudDriveTag)->isEnabled());
  panel.expectTries({});
  unzipOf(w)->click();
  settle();
  EXPECT_EQ(panel.directories().size(), 1);
  // The click must not create the drive folder itself, or files would land in an ordinary folder
  // that merely has the cloud drive's path.
  EXPECT_FALSE(QFileInfo::exists(drive));
  // Once the folder is there, the item chooses it.
  QDir().mkpath(drive);
  // The folder was made after the last signal, so the signal is sent again before the item is
  // expected to be enabled.
  emit pane->ocuMenu()->aboutToShow();
  ASSERT_TRUE(menuAction(pane, OneClickDestination::CloudDriveTag)->isEnabled());
  menuAction(pane, OneClickDestination::CloudDriveTag)->trigger();
  settle();
  EXPECT_EQ(pane->destination().label(), "iCloud Drive");
  EXPECT_EQ(pane->destination().image(), "share-menu-icloud");
  EXPECT_EQ(pane->destination().checkedTag(), OneClickDestination::CloudDriveTag);
  unzipOf(w)->click();
  idle(w);
  EXPECT_TRUE(QFileInfo(drive + "/photos/sub/b.txt").isFile());
}

TEST_F(OneClickUnzipTest, ANewUntitledArchiveKeepsTheControlHidden) {
  const QString folder = TemporaryFolders::directory() + "/QuovaNewZipTempSubFolder";
  QDir().mkpath(folder);
  WriteFile(path("n/x.txt"), "x");
  Sh(path("n"), "zip -q '" + folder + "/Untitled.zip' x.txt");
  Open& w = open(folder + "/Untitled.zip");
  EXPECT_FALSE(w.pane()->ocuSegmentControl()->isVisible());
  EXPECT_FALSE(w.pane()->ocuLabel()->isVisible());
  EXPECT_EQ(w.pane()->layout().convertLabelTop, 14);
  // A change of selection must not bring the control back, so its visibility is checked a second
  // time.
  w.vc()->clearSelection();
  settle();
  EXPECT_FALSE(w.pane()->ocuSegmentControl()->isVisible());
}

// Adds a signed-in account, kept in clouds/dropbox, and makes its "/backup" folder the last unzip
// folder, so that a new window starts there. The account is inserted after the base SetUp, which
// empties the dictionary and would otherwise remove it.
class CloudOneClickTest : public OneClickUnzipTest {
 protected:
  std::shared_ptr<Stratoline::LocalFolderService> account;
  void SetUp() override {
    OneClickUnzipTest::SetUp();
    account = Stratoline::LocalFolderService::create({path("clouds/dropbox").toStdString(), "acc1", "Dropbox", true});
    QXSingletonCloudServiceDictionary::getInstance().multicloudServiceDictionary().insert("acc1", account);
    UserDefaults::standard().setObject("prefsLastUnzipCloudName", "Dropbox");
    UserDefaults::standard().setObject("prefsLastUnzipCloudIdentifier", "acc1");
    UserDefaults::standard().setObject("prefsLastUnzipFolderPath", "/backup");
  }
  void TearDown() override {
    // Lets go of the test's own reference first, so that it does not keep the service alive past
    // the dictionary's reset.
    account.reset();
    OneClickUnzipTest::TearDown();
  }
};

TEST_F(CloudOneClickTest, AnExistingFolderIsReusedAndMissingOnesAreMade) {
  // The cloud rule takes off only ".gz", so the folder is called "photos.tar", the same name as
  // the one file that goes into it.
  QDir().mkpath(path("clouds/dropbox/backup/photos.tar"));
  Open& w = open(makePhotos(), "tar.gz");
  QStringList refreshes;
  int drops = 0;
  auto watch = NotificationCenter::defaultCenter().addObserver(
      "QXRefreshExpandedViewAfterZipFileNotification", [&](const Notification& n) { refreshes << n.object.toMap().value("entryId").toString(); });
  auto dropWatch = NotificationCenter::defaultCenter().addObserver("QXCloudFolderChildrenDropNotification",
                                                                   [&](const Notification&) { ++drops; });
  unzipOf(w)->click();
  const QString into = path("clouds/dropbox/backup/photos.tar");
  // The key is empty until an unzip into the cloud has succeeded, so its first value marks the end
  // of the whole walk, uploads included.
  ASSERT_TRUE(WaitFor([&] { return !UserDefaults::standard().stringForKey("LastSuccessOcuCloudName").isEmpty(); }));
  idle(w);
  EXPECT_FALSE(w.vc()->oneClickToCloud);
  // The gzip's one member, the tar itself, as gunzip gives it.
  EXPECT_EQ(listing(into), (QStringList{".", "./photos.tar"}));
  // Both sums are taken from standard input, so neither output contains a file name and the two
  // strings can be compared whole.
  EXPECT_EQ(Sh(into, "sha256sum < photos.tar"), Sh(dir.path(), "gunzip -c photos.tar.gz | sha256sum"));
  EXPECT_EQ(account->requestCount(Stratoline::LocalFolderService::Op::CreateFolder), 0);
  EXPECT_FALSE(w.vc()->remainLastUnzipPath);
  // A one-click unzip remembers its service and posts no refresh; the last folder is the chosen one's parent.
  EXPECT_EQ(UserDefaults::standard().stringForKey("LastSuccessOcuCloudName"), "DropboxService");
  // Storing "/backup/photos.tar" here would send the next click into backup/photos.tar/photos.tar.
  EXPECT_EQ(UserDefaults::standard().stringForKey("prefsLastUnzipFolderPath"), "/backup");
  EXPECT_EQ(UserDefaults::standard().stringForKey("prefsLastUnzipCloudIdentifier"), "acc1");
  EXPECT_TRUE(refreshes.isEmpty());
  // The folder's listing is dropped all the same, a second later.
  EXPECT_TRUE(WaitFor([&] { return drops == 1; }, 5000));
  // Without them, both folders are made.
  ASSERT_TRUE(QDir(path("clouds/dropbox/backup")).removeRecursively());
  // The first run left its value in the key. Without clearing it the wait below would end at once,
  // before the second run had done anything.
  UserDefaults::standard().setObject("LastSuccessOcuCloudName", QString());
  unzipOf(w)->click();
  ASSERT_TRUE(WaitFor([&] { return !UserDefaults::standard().stringForKey("LastSuccessOcuCloudName").isEmpty(); }));
  idle(w);
  EXPECT_EQ(listing(into), (QStringList{".", "./photos.tar"}));
  // The handlers refer to the local refreshes and drops, so they must be removed before those
  // variables go out of scope.
  NotificationCenter::defaultCenter().removeObservation(watch);
  NotificationCenter::defaultCenter().removeObservation(dropWatch);
}

TEST_F(CloudOneClickTest, AFileInTheWayOrAFailedCreationIsShown) {
  // Writing this file also makes the backup folder above it, so the walk gets past "backup" and
  // stops at "photos.tar", the name the alert gives.
  WriteFile(path("clouds/dropbox/backup/photos.tar"), "a file");
  Open& w = open(makePhotos(), "tar.gz");
  prompter.expectAlert("could not unzip into the cloud folder \u201Cphotos.tar\u201D", "OK");
  unzipOf(w)->click();
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  idle(w);
  EXPECT_EQ(account->requestCount(Stratoline::LocalFolderService::Op::Upload), 0);

  ASSERT_TRUE(QDir(path("clouds/dropbox/backup")).removeRecursively());
  // With backup removed, the first folder to be created is "backup" itself, so the one failing
  // request is the one for it and the alert names it rather than "photos.tar".
  account->failNext(Stratoline::LocalFolderService::Op::CreateFolder, Stratoline::kCSErrorOperationFailed);
  prompter.expectAlert("could not create the cloud folder \u201Cbackup\u201D", "OK");
  unzipOf(w)->click();
  ASSERT_TRUE(WaitFor([&] { return prompter.remaining() == 0; }));
  idle(w);
  // The count covers both runs: neither the blocked folder nor the failed creation let a file be
  // uploaded.
  EXPECT_EQ(account->requestCount(Stratoline::LocalFolderService::Op::Upload), 0);
}

TEST_F(CloudOneClickTest, TheBrandedServiceTakesOnlyTheTopLevelFilesAtItsTop) {
  UserDefaults::standard().setObject("prefsLastUnzipCloudName", "Linkora");
  UserDefaults::standard().setObject("prefsLastUnzipCloudIdentifier", "");
  // The base folder has to be set before the shared service is asked for, so that the service
  // works on a folder inside the test's directory.
  Stratoline::CloudServiceFactory::setLocalFolderBase(path("clouds").toStdString());
  auto branded = std::dynamic_pointer_cast<Stratoline::LocalFolderService>(
      Stratoline::CloudServiceFactory::sharedService(Stratoline::CloudKind::Linkora));
  ASSERT_NE(branded, nullptr);
  branded->setSignedIn(true);
  Open& w = open(makeZipNamed("photos.zip"));
  unzipOf(w)->click();
  // Only the top-level file, into the account's top folder.
  ASSERT_TRUE(WaitFor([&] { return !UserDefaults::standard().stringForKey("LastSuccessOcuCloudName").isEmpty(); }));
  idle(w);
  // The archive also holds sub/b.txt, which is left out, and no "photos" folder is made around
  // a.txt. The "/backup" path stored by SetUp plays no part either.
  EXPECT_EQ(listing(path("clouds/Linkora/shared")), (QStringList{".", "./a.txt"}));
  EXPECT_EQ(UserDefaults::standard().stringForKey("LastSuccessOcuCloudName"), QString::fromStdString(branded->className()));
  EXPECT_TRUE(w.vc()->isLinkoraUpload);
  // The base folder is static state of the factory and is put back for the tests that follow.
  Stratoline::CloudServiceFactory::setLocalFolderBase("");
}

TEST_F(OneClickUnzipTest, TheLabelFollowsTheLastUnzipFolderInEveryWindow) {
  // This reference is used again after the second open(), so the fixture has to keep the windows
  // it already opened at the same address.
  Open& one = open(makePhotos("one.tar.gz"), "tar.gz");
  Open& two = open(makePhotos("two.tar.gz"), "tar.gz");
  UserDefaults::standard().setObject("prefsLastUnzipFolderPath", path("elsewhere/latest"));
  // The default was written directly, so the notification is posted by hand to tell both panes to
  // read it again. The folder itself does not exist; the label takes only the last part of its
  // path.
  NotificationCenter::defaultCenter().post("OcuSettingsNeedsUpdateNotification");
  settle();
  for (Open* w : {&one, &two}) {
    EXPECT_EQ(w->pane()->destination().label(), "latest");
    EXPECT_TRUE(unzipOf(*w)->text().contains("latest"));
  }
}

}  // namespace
