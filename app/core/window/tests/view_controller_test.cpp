// The archive view controller without widgets: set-up and the remembered arrangement, view types and
// their memory, the selection's text and the File menu, temporary and unsaved archives, installers,
// the action pane's availability for writable, read-only and empty archives, the zip bar (monitoring,
// the graph, disc sizes, burning, totals past 4 GiB), the unzip-selection bar, the guards and the
// usage events.
#include <QDir>
#include <QElapsedTimer>
#include <QSignalSpy>

#include "ControllerRig.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/QXTestOperation.h"
#include "platform/NotificationCenter.h"
#include "testsupport/QtPrinters.h"

using namespace quova;
using qvwin::Rig;

namespace {

class ViewControllerTest : public qvwin::WindowTest {};

TEST_F(ViewControllerTest, AFirstLaunchShowsEveryBarAndPaneInIcons) {
  Rig r;
  r.setUp();
  const QStringList expected{"observe", "viewType", "sort", "representedObject", "configureHistory",
                             "configureRestoreSetting"};
  EXPECT_EQ(r.vc->setUpSteps().mid(0, 6), expected);
  EXPECT_EQ(r.vc->viewType(), 0);
  EXPECT_EQ(r.vc->shownViewType(), 0);
  const auto& v = r.wc->modeModel().visibility();
  EXPECT_TRUE(v.zipBarHost);
  EXPECT_TRUE(v.actionPaneHost);
  EXPECT_TRUE(v.sidebarHost);
  EXPECT_EQ(r.wc->windowMode(), 0);
  // The default sort: file name, descending.
  EXPECT_EQ(r.vc->listSortDescriptors()->key(), "filename");
  EXPECT_FALSE(r.vc->listSortDescriptors()->ascending());
  EXPECT_EQ(r.vc->history().items().size(), 1);
  EXPECT_EQ(r.vc->encryptPassword(), QString(""));
  EXPECT_FALSE(r.vc->encryptPassword().isNull());
}

TEST_F(ViewControllerTest, TheRememberedArrangementAndTheMaximisedFilesPaneOfANewArchive) {
  UserDefaults::standard().setBool("showsZipBar", false);
  UserDefaults::standard().setBool("showsActionPane", false);
  {
    Rig r;
    r.setUp();
    EXPECT_FALSE(r.wc->modeModel().visibility().zipBarHost);
    EXPECT_FALSE(r.wc->modeModel().visibility().actionPaneHost);
    EXPECT_DOUBLE_EQ(r.wc->modeModel().limit(), 455);
  }
  UserDefaults::standard().setBool("showsZipBar", true);
  UserDefaults::standard().setBool("showsActionPane", true);
  UserDefaults::standard().setBool("maxiumFilePane", true);
  {
    Rig existing;
    existing.doc.readFromFile(makeZip(), "zip", nullptr);
    existing.setUp();
    EXPECT_EQ(existing.wc->windowMode(), 0);
  }
  {
    Rig fresh;
    fresh.doc.createWithName(path("new.zip"), "zip");
    fresh.setUp();
    EXPECT_EQ(fresh.wc->windowMode(), 2);
    // With the action pane shown the zip bar stays out of the maximised window (nothing is stored).
    EXPECT_FALSE(fresh.wc->modeModel().visibility().zipBarHost);
    EXPECT_TRUE(UserDefaults::standard().boolForKey("showsZipBar"));
    // Restoring stores NO and re-applies the zip bar first.
    fresh.wc->toggleMaxmizeFilePane();
    EXPECT_EQ(fresh.wc->windowMode(), 0);
    EXPECT_FALSE(UserDefaults::standard().boolForKey("maxiumFilePane"));
    EXPECT_TRUE(fresh.wc->modeModel().visibility().zipBarHost);
  }
  UserDefaults::standard().setBool("showsSourcePane", false);
  Rig hidden;
  hidden.doc.createWithName(path("new2.zip"), "zip");
  hidden.setUp();
  EXPECT_EQ(hidden.wc->windowMode(), 4);
}

TEST_F(ViewControllerTest, TheChosenViewTypeCarriesToTheNextWindow) {
  {
    Rig r;
    r.setUp();
    r.vc->viewTree();
    EXPECT_EQ(r.vc->viewType(), 2);
    EXPECT_EQ(UserDefaults::standard().integerForKey("LastZipPaneViewType"), 2);
  }
  Rig next;
  next.setUp();
  EXPECT_EQ(next.vc->viewType(), 2);
  EXPECT_TRUE(next.vc->isViewingTree());
  EXPECT_EQ(next.vc->currentViewObjectController(), next.vc->zipArchiveTreeController());
  next.vc->viewFlat();
  EXPECT_EQ(next.vc->currentViewObjectController(), next.vc->zipArchiveFlatArrayController());
  EXPECT_EQ(next.vc->activeEntry(), next.doc.rootFolder().get());
}

TEST_F(ViewControllerTest, LeavingTheColumnViewEntersTheFolderSelectedThere) {
  Rig r;
  r.addFile("A/B/inner.txt");
  r.addFile("A/other.txt");
  r.setUp();
  r.vc->viewTree();
  auto* tree = r.vc->zipArchiveTreeController();
  tree->setSelectedObjects({r.at("A/")});
  r.vc->treeViewClicked();
  const QModelIndex a = tree->arrangedIndexOf(r.at("A/"));
  const QModelIndex b = tree->arrangedIndexOf(r.at("A/B/"));
  ASSERT_TRUE(a.isValid() && b.isValid());
  tree->setSelectionIndexPaths({tree->indexPathOf(b)});
  r.vc->treeViewClicked();
  // Clicking the same folder again adds no step.
  const auto steps = r.vc->history().items().size();
  r.vc->treeViewClicked();
  EXPECT_EQ(r.vc->history().items().size(), steps);
  r.vc->viewIcons();
  EXPECT_EQ(r.vc->representedObject(), r.at("A/B/"));
}

TEST_F(ViewControllerTest, SelectionTextAndTheFileMenu) {
  Rig r;
  r.addFile("one.txt");
  r.addFile("two.txt");
  r.addFile("three.txt");
  r.setUp();
  EXPECT_TRUE(r.vc->selectionBarSelectionText().isNull());
  EXPECT_TRUE(r.vc->fileMenu().renameZip);
  EXPECT_FALSE(r.vc->fileMenu().deleteSelected);
  EXPECT_FALSE(r.wc->modeModel().visibility().unzipSelectionStrip);
  r.vc->zipArchiveArrayController()->setSelectedObjects({r.at("one.txt"), r.at("two.txt")});
  EXPECT_EQ(r.vc->selectionBarSelectionText(), "2 files selected");
  EXPECT_EQ(r.vc->unzipSelectionBarController()->selectionText(), "2 files selected");
  const auto& m = r.vc->fileMenu();
  EXPECT_FALSE(m.renameZip);
  EXPECT_FALSE(m.deleteZip);
  EXPECT_TRUE(m.renameSelected && m.moveSelected && m.deleteSelected);
  EXPECT_TRUE(r.wc->modeModel().visibility().unzipSelectionStrip);
  QSignalSpy ocuMenu(r.vc.get(), &QXZipArchiveViewController::ocuMenuRequested);
  r.vc->clearSelection();
  EXPECT_TRUE(r.vc->fileMenu().renameZip);
  EXPECT_FALSE(r.vc->fileMenu().renameSelected);
  EXPECT_TRUE(r.vc->unzipSelectionBarController()->selectionText().isEmpty());
  EXPECT_FALSE(r.wc->modeModel().visibility().unzipSelectionStrip);
  EXPECT_EQ(ocuMenu.count(), 1);
}

TEST_F(ViewControllerTest, TemporaryThenUnsavedAfterTheFirstAdd) {
  const QString folder = QXZipArchiveViewController::newArchiveTempFolder() + "/1234";
  QDir().mkpath(folder);
  Rig r;
  r.doc.createWithName(folder + "/Untitled.zip", "zip");
  r.setUp();
  EXPECT_TRUE(r.vc->isTempArchive());
  EXPECT_FALSE(r.vc->isUnsavedArchive());
  // A temporary archive keeps its view but shows the newly chosen type.
  r.vc->viewList();
  EXPECT_EQ(r.vc->viewType(), 0);
  EXPECT_EQ(r.vc->shownViewType(), 1);
  r.addFile("first.txt");
  EXPECT_FALSE(r.vc->isTempArchive());
  EXPECT_TRUE(r.vc->isUnsavedArchive());
  r.doc.isCloudFile = true;
  EXPECT_FALSE(r.vc->isTempArchive());
  EXPECT_FALSE(r.vc->isUnsavedArchive());
  Rig elsewhere;
  elsewhere.doc.createWithName(path("saved.zip"), "zip");
  elsewhere.setUp();
  EXPECT_FALSE(elsewhere.vc->isTempArchive());
}

TEST_F(ViewControllerTest, Installers) {
  Rig r;
  r.addFile("deep/Tool.AppImage");
  r.addFile("deep/more/setup.deb");
  r.addFolder("Bundle.rpm/");
  r.addFile("Bundle.rpm/inner.RPM");
  r.addFile("apps/org.example.flatpak");
  // What other desktops install is an ordinary entry here.
  r.addFolder("Old.app/");
  r.addFile("Old.app/Contents/Info.plist");
  r.addFile("Setup.pkg");
  r.addFile("disk.dmg");
  r.addFile(".deb");
  r.addFile("readme.txt");
  r.setUp();
  r.vc->getInstallerInArchive();
  QStringList found;
  for (QXZipEntry* e : r.vc->installerArray()) found << e->path();
  found.sort();
  EXPECT_EQ(found, (QStringList{"Bundle.rpm/inner.RPM", "apps/org.example.flatpak", "deep/Tool.AppImage", "deep/more/setup.deb"}));
  r.vc->updateView();
  EXPECT_TRUE(r.c->actionPane.needInstallFromZip);
}

TEST_F(ViewControllerTest, ActionPaneAvailabilityForZip7zAndAnEmptyArchive) {
  struct Case {
    const char* name;
    bool encrypt, resize, applyAll, email;
  } cases[] = {{"zip", true, true, true, true}, {"7z", false, false, true, true}, {"empty", true, true, false, false}};
  const QString zip = makeZip(), sevenZ = make7z();
  qvwin::Sh(dir.path(), "python3 -c \"import zipfile; zipfile.ZipFile('empty.zip', 'w').close()\"");
  for (const auto& c : cases) {
    Rig r;
    const QString file = QString(c.name) == "zip" ? zip : QString(c.name) == "7z" ? sevenZ : path("empty.zip");
    Load(r.doc, file, QString(c.name) == "7z" ? "7z" : "zip");
    r.setUp();
    r.vc->updateView();
    const ActionPaneState& a = r.c->actionPane;
    SCOPED_TRACE(c.name);
    EXPECT_EQ(a.supportEncrypt, c.encrypt);
    EXPECT_EQ(a.supportResizePhotos, c.resize);
    EXPECT_EQ(a.supportAddWatermark, c.resize);
    EXPECT_EQ(a.supportApplyAll, c.applyAll);
    EXPECT_EQ(a.supportEmail, c.email);
    EXPECT_EQ(a.supportShareViaClipboard, c.email);
    EXPECT_EQ(r.vc->toolbar().diagnostic, c.applyAll);
    // E-mailing after the add turns the commands and Quick Look off.
    r.vc->setEmailAfterSuccessfulAdd(true);
    EXPECT_FALSE(a.supportEncrypt || a.supportResizePhotos || a.supportEmail || a.supportShareViaClipboard);
    EXPECT_FALSE(r.vc->toolbar().quickLook);
  }
}

TEST_F(ViewControllerTest, ZipBarMonitoringGraphAndDiscSizes) {
  Rig r;
  r.setUp();
  QXZipBarController* bar = r.vc->zipBarController();
  // No graph while both totals are 0.
  EXPECT_FALSE(bar->statsVisible());
  // An operation shows a hidden strip and hides it again.
  r.wc->toggleZipBarShown();
  ASSERT_FALSE(r.wc->modeModel().visibility().zipBarHost);
  auto op = std::make_shared<QXTestOperation>(&r.doc);
  r.vc->archivingOperationStartedArchivingFileCount(op.get(), 3);
  EXPECT_EQ(bar->mode(), QXZipBarController::Progress);
  EXPECT_TRUE(r.wc->modeModel().visibility().zipBarHost);
  EXPECT_FALSE(r.wc->isCommandEnabled(WindowCommand::ToggleZipBar, true));
  r.vc->archivingOperationHasRemainingFileCount(op.get(), 1, 66);
  EXPECT_EQ(bar->progressPercentage, 66);
  bar->cancelOperation();
  EXPECT_TRUE(op->isCancelled());
  EXPECT_FALSE(bar->cancelEnabled());
  r.vc->archivingOperationFinished(op.get());
  EXPECT_EQ(bar->mode(), QXZipBarController::Status);
  EXPECT_FALSE(r.wc->modeModel().visibility().zipBarHost);
  EXPECT_FALSE(UserDefaults::standard().boolForKey("showsZipBar"));
  // Shown before, shown after.
  r.wc->toggleZipBarShown();
  r.vc->archivingOperationStartedArchivingFileCount(op.get(), 1);
  r.vc->archivingOperationFinished(op.get());
  EXPECT_TRUE(r.wc->modeModel().visibility().zipBarHost);

  // 5 GiB totals reach the graph unwrapped.
  const uint64_t fiveGiB = 5ull << 30;
  r.doc.setTotals(fiveGiB, fiveGiB * 2);
  emit r.doc.keysChanged({"compressedBytes", "uncompressedBytes"});
  EXPECT_EQ(bar->zippedSize(), fiveGiB);
  EXPECT_EQ(bar->unzippedSize(), fiveGiB * 2);
  EXPECT_TRUE(bar->statsVisible());

  // Burn mode: the disc size steps one item per update until the total fits; a user's choice stays.
  bar->setMode(QXZipBarController::Burn);
  EXPECT_FALSE(bar->statsVisible());
  QXZipBarController steps(r.c.get());
  steps.setMode(QXZipBarController::Burn);
  const uint64_t sixGB = 6000000000ull;
  QList<int> seen;
  for (int i = 0; i < 4; ++i) {
    steps.setZippedSize(sixGB);
    seen << steps.selectedDiscIndex();
  }
  EXPECT_EQ(seen, (QList<int>{1, 2, 3, 3}));
  EXPECT_EQ(steps.discPercentageText(), "70 % of a:");
  steps.setZippedSize(100);
  EXPECT_EQ(steps.selectedDiscIndex(), 2);
  steps.selectDisc(5, true);
  steps.setZippedSize(100);
  EXPECT_EQ(steps.selectedDiscIndex(), 5);
  EXPECT_TRUE(steps.discManuallySelected());
}

TEST_F(ViewControllerTest, BurningAnEmptyArchiveBeeps) {
  Rig r;
  r.setUp();
  QXZipBarController* bar = r.vc->zipBarController();
  bar->burnChecked = true;
  bar->burnToDisc();
  EXPECT_EQ(r.c->count("beep"), 1);
  EXPECT_EQ(r.c->count("burnSheet"), 0);
  EXPECT_FALSE(bar->burnChecked);
  int answered = -1;
  bar->burnDelegate = [&](int code) { answered = code; };
  r.c->burnAnswer = 7;
  bar->setZippedSize(10);
  bar->burnToDisc();
  EXPECT_EQ(r.c->count("burnSheet"), 1);
  EXPECT_EQ(answered, 7);
  // Outside burn mode the archive counts as not burned; in burn mode once it was burned, it does not.
  r.doc.burnedToDisc = true;
  EXPECT_TRUE(r.vc->archiveWasntBurned());
  bar->setMode(QXZipBarController::Burn);
  EXPECT_FALSE(r.vc->archiveWasntBurned());
}

TEST_F(ViewControllerTest, UnzipSelectionBarUnzipsAtOnceOnlyBesideTheFilesPane) {
  Rig r;
  r.addFile("a.txt");
  r.setUp();
  r.c->destination = "/tmp/dest";
  r.vc->zipArchiveArrayController()->setSelectedObjects({r.at("a.txt")});
  UnzipSelectionBarController* bar = r.vc->unzipSelectionBarController();
  using Click = UnzipSelectionBarController::Click;
  struct Case {
    int mode;
    Click click;
  } cases[] = {{0, Click::ShowUnzipMenu}, {1, Click::Unzipped},      {2, Click::ShowUnzipMenu},
               {3, Click::Unzipped},      {4, Click::ShowUnzipMenu}, {5, Click::ShowUnzipMenu}};
  for (const auto& c : cases) {
    Rig m;
    m.addFile("a.txt");
    m.setUp();
    m.c->destination = "/tmp/dest";
    m.c->cloud = true;  // the unzip goes to the files pane's cloud folder, whose double records it
    switch (c.mode) {
      case 1: m.wc->toggleExpandedMode(); break;
      case 2: m.wc->toggleMaxmizeFilePane(); break;
      case 3: m.wc->toggleExpandedMode(), m.wc->toggleMaxmizeFilePane(); break;
      case 4: m.wc->toggleFilePaneShow(); break;
      case 5: m.wc->toggleExpandedMode(), m.wc->toggleFilePaneShow(); break;
      default: break;
    }
    ASSERT_EQ(m.wc->windowMode(), c.mode);
    m.vc->zipArchiveArrayController()->setSelectedObjects({m.at("a.txt")});
    EXPECT_EQ(m.vc->unzipSelectionBarController()->segmentButtonClick(0), c.click) << c.mode;
    EXPECT_EQ(m.c->count("extractToCloud a.txt"), c.click == Click::Unzipped ? 1 : 0) << c.mode;
    EXPECT_EQ(m.c->count("track feature.file-extract ExtractSource=ZipPane"), c.click == Click::Unzipped ? 1 : 0) << c.mode;
  }
  EXPECT_EQ(bar->segmentButtonClick(7), Click::None);

  // The more-actions menu: the alternative of the mode on top, swapped only when the mode changes.
  UnzipSelectionBarController menu({"Unzip To...", "Unzip To Files Pane", "c", "d", "e", "f", "g", "h"});
  struct Swap {
    bool expanded;
    const char* top;
  } swaps[] = {{false, "Unzip To..."}, {false, "Unzip To..."}, {true, "Unzip To Files Pane"},
               {true, "Unzip To Files Pane"}, {false, "Unzip To..."}};
  for (const auto& s : swaps) {
    menu.setIsExpandedMode(s.expanded);
    EXPECT_EQ(menu.segmentButtonClick(1), Click::ShowMoreActionMenu);
    ASSERT_EQ(menu.moreActionMenu().size(), 7);
    EXPECT_EQ(menu.moreActionMenu().first(), s.top);
    EXPECT_EQ(menu.moreActionMenu().mid(1), (QStringList{"c", "d", "e", "f", "g", "h"}));
  }
}

TEST_F(ViewControllerTest, GuardsAndUsageEvents) {
  // The split guard on a zip -s set.
  makeSourceTree();
  qvwin::Sh(path("src"), "head -c 300000 /dev/urandom > noise.bin && zip -q -s 64k -r ../split.zip .");
  ASSERT_TRUE(QFileInfo::exists(path("split.z01")));
  {
    Rig r;
    Load(r.doc, path("split.zip"));
    r.setUp();
    prompter.expectAlert("", "OK");
    EXPECT_TRUE(r.vc->unsupportSplitFileCheck());
    EXPECT_TRUE(prompter.log().join("\n").contains("alert:  | This feature is not available for a Split/Spanned Archive. | OK"))
        << prompter.log().join("\n").toStdString();
  }
  Rig r;
  Load(r.doc, makeZip());
  r.setUp();
  const auto before = prompter.log().size();
  EXPECT_FALSE(r.vc->unsupportSplitFileCheck());
  EXPECT_EQ(prompter.log().size(), before);

  // The same second, however the milliseconds differ.
  const QDateTime base(QDate(2024, 5, 6), QTime(10, 20, 30, 0));
  struct Same {
    QDateTime a, b;
    bool same;
  } dates[] = {{base, base.addMSecs(999), true},
               {base.addMSecs(-1), base, false},
               {base.addMSecs(999), base.addMSecs(1000), false},
               {base, base.addSecs(60), false},
               {base, base.addDays(1), false}};
  for (const auto& d : dates) EXPECT_EQ(QXZipArchiveViewController::isZipArchiveModified(d.a, d.b), d.same);

  // isSelectedFolder: the selection, else what the view shows.
  Rig files;
  files.addFile("a.txt");
  files.addFile("b.txt");
  files.setUp();
  EXPECT_FALSE(files.vc->isSelectedFolder());
  files.addFile("sub/c.txt");
  EXPECT_TRUE(files.vc->isSelectedFolder());
  files.vc->zipArchiveArrayController()->setSelectedObjects({files.at("a.txt")});
  EXPECT_FALSE(files.vc->isSelectedFolder());

  r.vc->trackAddOperationWithAddSource("FilesPane");
  r.vc->trackExtractOperationWithExtractSource("ZipPane");
  r.vc->trackShareWithSender("Share elsewhere", "Mail");
  r.vc->trackShareWithSender("Share", "Link");
  r.vc->trackShareWithSender("", "Link");
  QStringList tracked;
  for (const QString& call : r.c->calls)
    if (call.startsWith("track ")) tracked << call;
  EXPECT_EQ(tracked, (QStringList{"track feature.file-add AddSource=FilesPane",
                                  "track feature.file-extract ExtractSource=ZipPane",
                                  "track feature.share ShareSource=ActionsPane,ShareType=Mail",
                                  "track feature.share ShareSource=Ribbon,ShareType=Link",
                                  "track feature.share ShareSource=Ribbon,ShareType=Link"}));
  EXPECT_EQ(QXZipArchiveViewController::zipFileNameArray().size(), 20);
  EXPECT_TRUE(QXZipArchiveViewController::zipFileNameArray().contains("tbz2"));
  EXPECT_FALSE(QXZipArchiveViewController::zipFileNameArray().contains("ZIP"));
}

TEST_F(ViewControllerTest, TheDefaultShareServiceForgetsAnotherServicesCopy) {
  Rig r;
  r.setUp();
  struct Case {
    const char* copy;
    const char* newDefault;
    const char* after;
  } cases[] = {{"Dropbox", "Dropbox", "Dropbox"}, {"Dropbox", "OneDrive", ""}, {"Dropbox", "", ""}};
  for (const auto& c : cases) {
    r.vc->systemShareRelatedCloudService = c.copy;
    r.c->defaultService = c.newDefault;
    NotificationCenter::defaultCenter().post("QXDefaultCloudChangedNotification");
    EXPECT_EQ(r.vc->systemShareRelatedCloudService, c.after) << c.newDefault;
  }
  int cleared = 0;
  NotificationCenter::defaultCenter().addObserver("QXClearRecentNotification", [&](const Notification&) { ++cleared; }, &cleared);
  r.vc->refreshMRUfilesList();
  EXPECT_EQ(cleared, 1);
  NotificationCenter::defaultCenter().removeObserver(&cleared);
}

}  // namespace

namespace {

TEST_F(ViewControllerTest, AHiddenListIsSortedWhenItComesIntoView) {
  Rig r;
  r.addFile("b.txt");
  r.setUp();
  // Rows reach the flat list while it is out of view; they take their places once it is shown.
  for (const char* name : {"d.txt", "a.txt", "c.txt"}) r.addFile(name);
  r.vc->viewFlat();
  QStringList names;
  for (QXZipEntry* e : r.vc->allObjects()) names << e->filename();
  EXPECT_EQ(names, (QStringList{"d.txt", "c.txt", "b.txt", "a.txt"}));
  r.addFile("e.txt");
  names.clear();
  for (QXZipEntry* e : r.vc->allObjects()) names << e->filename();
  EXPECT_EQ(names.first(), "e.txt");
}

// A load's many small batches reach the list's rows as a few inserts at the root, sorted in the list in
// view; a hidden list takes them in the order they came.
TEST_F(ViewControllerTest, ALoadReachesTheListInAFewInsertsSorted) {
  qvwin::Sh(dir.path(), "python3 -c \"import zipfile\n"
                 "with zipfile.ZipFile('many.zip', 'w') as z:\n"
                 "    [z.writestr('f%03d/m%d.txt' % (i % 150, i), 'x') for i in range(600)]\""
                 " && test -s many.zip");
  Rig r;
  UserDefaults::standard().setInteger("LastZipPaneViewType", 1);
  r.setUp();
  QAbstractItemModelTester tester(r.vc->zipArchiveTreeController()->arrangedModel());
  QSignalSpy inserts(r.vc->zipArchiveTreeController()->sourceModel(), &QAbstractItemModel::rowsInserted);
  QElapsedTimer loading;
  loading.start();
  Load(r.doc, path("many.zip"));
  QCoreApplication::processEvents();
  const qint64 loadMs = loading.elapsed();
  EXPECT_FALSE(r.vc->zipArchiveTreeController()->sourceModel()->holdsAppends());
  QAbstractItemModel* list = r.vc->zipArchiveTreeController()->arrangedModel();
  ASSERT_EQ(list->rowCount(), 150);
  // Held rows go out at most every 100 ms and once more when the load ends, however long it took.
  int atRoot = 0;
  for (const QList<QVariant>& insert : inserts) atRoot += !insert.at(0).value<QModelIndex>().isValid();
  EXPECT_LE(atRoot, loadMs / 100 + 2) << loadMs << " ms";
  // The default sort, file name descending, holds for every row and for the rows below one.
  EXPECT_EQ(list->index(0, 0).data(PathRole), "f149/");
  EXPECT_EQ(list->index(149, 0).data(PathRole), "f000/");
  const QModelIndex f0 = list->index(149, 0);
  ASSERT_EQ(list->rowCount(f0), 4);
  EXPECT_EQ(list->index(0, 0, f0).data(PathRole), "f000/m450.txt");
  EXPECT_EQ(r.vc->zipArchiveFlatArrayController()->arrangedModel()->rowCount(), 600);
}

}  // namespace

namespace {

struct FlatSortCase {
  const char* name;
  qint64 tag;           // the sort chosen before the switch (-1: the default)
  qint64 tagMeanwhile;  // chosen while the list is being arranged (-1: none)
};

// A flat list longer than what is sorted at once is put in order away from the main thread: the switch
// returns before the list is sorted, and the order that comes is the one a sort on the spot gives.
TEST_F(ViewControllerTest, ALongFlatListIsArrangedAwayFromTheMainThreadInTheOrderOfTheSort) {
  const int members = quova::EntryObjectController::kArrangeApartRows + 5000;
  makeManyMembersZip("many.zip", members);
  const FlatSortCase cases[] = {
      {"by name", -1, -1},
      {"by size", 4, -1},
      {"by kind", 5, -1},
      {"by name, then size meanwhile", 1, 4},
      {"by size, then the other way meanwhile", 4, 4},
  };
  for (const FlatSortCase& fc : cases) {
    SCOPED_TRACE(fc.name);
    quova::UserDefaults::standard().setInteger("LastZipPaneViewType", 1);
    qvwin::Rig r;
    Load(r.doc, path("many.zip"));
    r.setUp();
    if (fc.tag >= 0) r.vc->sortListViewByMenuItemTag(fc.tag);
    quova::EntryObjectController* flat = r.vc->zipArchiveFlatArrayController();
    r.vc->viewFlat();
    EXPECT_TRUE(r.vc->isArrangingFlatList());  // not sorted during the switch
    if (fc.tagMeanwhile >= 0) r.vc->sortListViewByMenuItemTag(fc.tagMeanwhile);
    ASSERT_TRUE(qvwin::WaitFor([&] { return !r.vc->isArrangingFlatList(); }, 60000));
    const QList<quova::QXZipEntry*> shown = flat->arrangedObjects();
    ASSERT_EQ(shown.size(), r.doc.rootFolder()->subFilesOfChildren().size());
    // Sorted again on the spot (a stable sort, comparing the entries): a list in order stays as it is.
    auto* proxy = dynamic_cast<quova::EntryArranger*>(flat->arrangedModel());
    ASSERT_NE(proxy, nullptr);
    proxy->arrangeAgain();
    EXPECT_TRUE(flat->arrangedObjects() == shown);
    EXPECT_EQ(proxy->arrangedColumn(), 0);
    // Rows that come later keep their sorted places as before.
    EXPECT_TRUE(flat->arrangedModel()->property("dynamicSortFilter").toBool());
  }
}

}  // namespace
