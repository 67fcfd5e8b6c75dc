// Moving through the archive pane: the history's limit of 50 and its forward steps, the parent folder,
// the path bar's cells and their clicks, bundles opened rather than entered, package contents,
// returning to a folder after a save (by path prefix, so "archive/" beside "docs/archive/" is not
// taken), and the history re-attached to a rebuilt tree after the folder shown was deleted.
#include "ControllerRig.h"
#include "core/documents/QXOpenOperation.h"
#include "testsupport/QtPrinters.h"

using namespace quova;
using qvwin::WaitFor;
using qvwin::Rig;

namespace {

class NavigationTest : public qvwin::WindowTest {};

TEST_F(NavigationTest, SixtyFoldersLeaveFiftyStepsAndEnteringDropsTheForwardSteps) {
  Rig r;
  QString deep;
  for (int i = 0; i < 60; ++i) deep += QString("f%1/").arg(i);
  r.addFile(deep + "leaf.txt");
  r.setUp();
  QString at;
  for (int i = 0; i < 60; ++i) {
    at += QString("f%1/").arg(i);
    r.vc->navigateToObject(r.at(at));
  }
  EXPECT_EQ(r.vc->history().items().size(), 50);
  EXPECT_EQ(r.vc->history().index(), 49);
  EXPECT_EQ(r.vc->representedObject(), r.at(deep));
  for (int i = 0; i < 49; ++i) r.vc->goBack();
  EXPECT_FALSE(r.vc->canGoBack());
  EXPECT_EQ(r.vc->representedObject()->path(), deep.section('/', 0, 10) + "/");
  EXPECT_TRUE(r.vc->zipBarController()->goBackEnabled() == false);
  // Forward twice, back twice, then enter: the two forward steps go.
  r.vc->goForward();
  r.vc->goForward();
  r.vc->goBack();
  r.vc->goBack();
  EXPECT_TRUE(r.vc->canGoForward());
  r.vc->navigateToObject(r.vc->representedObject()->folderChildren().first().get());
  EXPECT_FALSE(r.vc->canGoForward());
  EXPECT_EQ(r.vc->history().items().size(), 2);
}

TEST_F(NavigationTest, AViewTypeChangeAddsNoStepAndGoingBackKeepsTheNewType) {
  Rig r;
  r.addFile("A/x.txt");
  r.setUp();
  r.vc->navigateToObject(r.at("A/"));
  r.vc->viewList();
  EXPECT_EQ(r.vc->history().items().size(), 2);
  r.vc->searchText = "abc";
  r.vc->goBack();
  EXPECT_EQ(r.vc->representedObject(), r.doc.rootFolder().get());
  EXPECT_EQ(r.vc->viewType(), 1);
  EXPECT_TRUE(r.vc->searchText.isEmpty());
  // The parent folder re-selects the folder left.
  r.vc->navigateToObject(r.at("A/"));
  r.vc->viewIcons();
  r.vc->gotoParentFolder();
  EXPECT_EQ(r.vc->selectedObjects(), (QList<QXZipEntry*>{r.at("A/")}));
  r.vc->gotoParentFolder();  // at the root: nothing
  EXPECT_EQ(r.vc->representedObject(), r.doc.rootFolder().get());
}

TEST_F(NavigationTest, PathCellsOfRootAThenB) {
  Rig r;
  const QString zip = makeZip("pack.zip");
  Load(r.doc, zip);
  r.setUp();
  const PathBarCells& cells = r.vc->zipBarController()->path();
  EXPECT_TRUE(cells.hidden());
  EXPECT_EQ(cells.activeEntryName, zip);
  r.vc->navigateToObject(r.at("docs/"));
  EXPECT_EQ(r.vc->zipBarController()->path().titles, (QStringList{"pack.zip"}));
  r.vc->navigateToObject(r.at("docs/archive/"));
  const PathBarCells& two = r.vc->zipBarController()->path();
  EXPECT_EQ(two.titles, (QStringList{"pack.zip", "docs"}));
  EXPECT_EQ(two.activeEntryName, "archive");
  ASSERT_EQ(two.indexPaths.size(), 3);
  EXPECT_FALSE(two.indexPaths[0]);
  EXPECT_EQ(*two.indexPaths[2], r.at("docs/archive/")->indexPath());
  EXPECT_FALSE(two.hidden());
  r.vc->pathControlSingleClick(1);
  EXPECT_EQ(r.vc->representedObject(), r.at("docs/"));
  r.vc->navigateToObject(r.at("docs/archive/"));
  r.vc->pathControlSingleClick(0);
  EXPECT_EQ(r.vc->representedObject(), r.doc.rootFolder().get());
  r.vc->pathControlSingleClick(5);  // no such cell
  EXPECT_EQ(r.vc->representedObject(), r.doc.rootFolder().get());
}

TEST_F(NavigationTest, ABundleOpensAndItsPackageContentsEnterIt) {
  Rig r;
  const QString zip = makeZip();
  Load(r.doc, zip);
  r.setUp();
  QXZipEntry* app = r.at("Tool.app/");
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(app->isBundle());
  QStringList opened;
  QXOpenOperation::setHooks({[&](const QUrl& url) { return opened << url.toLocalFile(), true; }, {}, {}});
  r.vc->navigateToObject(app);
  ASSERT_TRUE(WaitFor([&] { return !r.doc.isBusy(); }));
  QXOpenOperation::setHooks({});
  ASSERT_EQ(opened.size(), 1);
  EXPECT_TRUE(opened.first().endsWith("/Tool.app")) << opened.first().toStdString();
  EXPECT_EQ(r.vc->representedObject(), r.doc.rootFolder().get());
  // Command-Down on a folder: the list enters it, the column view does not.
  r.vc->zipArchiveArrayController()->setSelectedObjects({r.at("docs/")});
  r.vc->performCommandDownKey(false);
  EXPECT_EQ(r.vc->representedObject(), r.doc.rootFolder().get());
  r.vc->performCommandDownKey(true);
  EXPECT_EQ(r.vc->representedObject(), r.at("docs/"));
  r.vc->goBack();
  r.vc->zipArchiveArrayController()->setSelectedObjects({app});
  r.vc->showPackageContents();
  QCoreApplication::processEvents();
  EXPECT_EQ(r.c->count("forceLoadChildren Tool.app/"), 1);
  EXPECT_EQ(r.vc->representedObject(), app);
  // A plain folder's package contents load but do not enter it.
  r.vc->goBack();
  r.vc->zipArchiveArrayController()->setSelectedObjects({r.at("docs/")});
  r.vc->showPackageContents();
  QCoreApplication::processEvents();
  EXPECT_EQ(r.vc->representedObject(), r.doc.rootFolder().get());
  // Two selected: nothing.
  r.vc->zipArchiveArrayController()->setSelectedObjects({r.at("docs/"), app});
  r.vc->showPackageContents();
  EXPECT_EQ(r.c->count("forceLoadChildren"), 2);
}

TEST_F(NavigationTest, ReopenAfterSaveTakesThePrefixNotASubstring) {
  Rig r;
  const QString zip = makeZip();
  Load(r.doc, zip);
  r.setUp();
  ASSERT_NE(r.at("archive/"), nullptr);
  ASSERT_NE(r.at("docs/archive/"), nullptr);
  UserDefaults::standard().setObject("ReopenPathAfterSave", QVariantMap{{zip, "docs/archive/"}, {"/other.zip", "x/"}});
  r.vc->reopenAfterSaveOperation();
  EXPECT_EQ(r.vc->representedObject(), r.at("docs/archive/"));
  EXPECT_EQ(r.vc->history().items().size(), 3);
  const QVariantMap left = UserDefaults::standard().dictionaryForKey("ReopenPathAfterSave");
  EXPECT_FALSE(left.contains(zip));
  EXPECT_TRUE(left.contains("/other.zip"));
  // A folder that is gone: the deepest that still matched, and the entry is removed all the same.
  Rig again;
  Load(again.doc, zip);
  again.setUp();
  UserDefaults::standard().setObject("ReopenPathAfterSave", QVariantMap{{zip, "docs/vanished/"}});
  again.vc->reopenAfterSaveOperation();
  EXPECT_EQ(again.vc->representedObject(), again.at("docs/"));
  EXPECT_TRUE(UserDefaults::standard().dictionaryForKey("ReopenPathAfterSave").isEmpty());
  // No entry: nothing changes.
  again.vc->reopenAfterSaveOperation();
  EXPECT_EQ(again.vc->representedObject(), again.at("docs/"));
}

TEST_F(NavigationTest, HistoryReattachesToTheNearestFolderLeftAfterTheShownOneWasDeleted) {
  Rig r;
  r.addFile("a/b/c/x.txt");
  r.addFile("a/keep.txt");
  r.addFile("top.txt");
  r.setUp();
  r.vc->navigateToObject(r.at("a/"));
  r.vc->navigateToObject(r.at("a/b/"));
  r.vc->navigateToObject(r.at("a/b/c/"));
  // The tree is rebuilt without a/b/: same paths, new entries.
  r.doc.rootFolder()->removeAllChildren();
  QCoreApplication::processEvents();
  r.addFile("a/keep.txt");
  r.addFile("top.txt");
  r.vc->reattachHistoryAfterRebuild();
  QStringList roots;
  for (const auto& item : r.vc->history().items()) {
    ASSERT_TRUE(item.root);
    roots << item.root->path();
  }
  EXPECT_EQ(roots, (QStringList{"", "a/", "a/", "a/"}));
  EXPECT_EQ(r.vc->representedObject(), r.at("a/"));
  EXPECT_EQ(r.vc->history().items()[1].root.get(), r.at("a/"));
  // Navigation still works.
  r.vc->goBack();
  r.vc->goBack();
  r.vc->goBack();
  EXPECT_EQ(r.vc->representedObject(), r.doc.rootFolder().get());
}

TEST_F(NavigationTest, TheFolderShownLeavingTheTreeStepsBackToItsParent) {
  Rig r;
  r.addFile("a/b/x.txt");
  r.setUp();
  r.vc->navigateToObject(r.at("a/"));
  r.vc->navigateToObject(r.at("a/b/"));
  auto* a = static_cast<QXZipFolder*>(r.at("a/"));
  a->removeChildrenAt(0, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(r.vc->representedObject(), r.at("a/"));
  EXPECT_EQ(r.vc->zipArchiveArrayController()->sourceModel()->rowCount(), 0);
  r.vc->goBack();
  EXPECT_EQ(r.vc->representedObject(), r.at("a/"));
  r.vc->goBack();
  EXPECT_EQ(r.vc->representedObject(), r.doc.rootFolder().get());
}

}  // namespace
