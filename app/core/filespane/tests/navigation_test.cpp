// Bars, history and navigation of the files pane: the history's cap, forward part and equality, path
// bars and their clicks, opening archives, files, Open With and backup jobs, back out of the pane, and
// the error cases (removed folders and files, a stale path bar).
#include <QDir>

#include "core/filespane/tests/PaneRig.h"
#include "platform/UserDefaults.h"

using namespace quova;
using namespace fptest;

// Pushes go straight to the pane, all for the folder already shown, so the history's size shows
// that equal entries in a row are kept and not merged.
TEST(PaneHistory, CapForwardPartAndEquality) {
  const QString dir = makeFolder(root() + "/h");
  for (int i = 0; i < 3; ++i) makeFolder(dir + QString("/f%1").arg(i));
  PaneRig rig;
  rig.load(dir);
  auto first = rig.pane->currentHistoryItem();
  // One entry exists from the load, so 60 pushes make 61 in total. The loop has to run at least
  // kHistoryLimit times, or the loaded entry would never be pushed out.
  for (int i = 0; i < 60; ++i) rig.pane->pushHistoryItem(rig.pane->historyItemForCurrentRepresentation());
  EXPECT_EQ(rig.pane->history().size(), QXFileExpandedViewController::kHistoryLimit);
  EXPECT_EQ(rig.pane->historyCurrentIndex(), QXFileExpandedViewController::kHistoryLimit - 1);
  EXPECT_FALSE(rig.pane->history().contains(first));
  // Two steps back leave two entries ahead of the current one. The push cuts both and adds one, so
  // a full history ends at limit - 2 + 1 = limit - 1 entries.
  rig.pane->goBack();
  rig.pane->goBack();
  EXPECT_TRUE(rig.pane->canGoForward());
  rig.pane->pushHistoryItem(rig.pane->historyItemForCurrentRepresentation());
  EXPECT_FALSE(rig.pane->canGoForward());
  EXPECT_EQ(rig.pane->history().size(), QXFileExpandedViewController::kHistoryLimit - 1);

  ASSERT_TRUE(rig.settle());
  auto a = rig.child("f0"), b = rig.child("f1");
  ASSERT_TRUE(a && b);
  // Equality needs the first three values to match. An absent index list differs from a present
  // one, and an entry without a node equals nothing: the fifth row's two sides are identical and
  // still compare unequal.
  struct Case {
    QXExpandedHistoryItem x, y;
    bool equal;
  } cases[] = {
      {{1, a, std::nullopt, a}, {1, a, std::nullopt, b}, true},   // the focus takes no part
      {{1, a, std::nullopt, a}, {2, a, std::nullopt, a}, false},
      {{2, a, QList<int>{0}, a}, {2, a, std::nullopt, a}, false},
      {{2, a, QList<int>{0}, a}, {2, a, QList<int>{0}, b}, true},
      {{1, nullptr, std::nullopt, a}, {1, nullptr, std::nullopt, a}, false},
      {{1, a, std::nullopt, a}, {1, b, std::nullopt, a}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.x.isEqualTo(c.y), c.equal);
}

TEST(PanePathBar, DepthsAndClicks) {
  const QString dir = makeFolder(root() + "/top");
  makeFile(dir + "/a/b/file.txt");
  // Gives "a" a child that sorts before "b", so that b's index path ends in 1 and can't be
  // mistaken for a path of zeros.
  makeFolder(dir + "/a/a0");
  PaneRig rig;
  rig.load(dir);
  auto* bar = rig.pane->expandedBarController();
  EXPECT_TRUE(bar->pathBarHidden());
  EXPECT_EQ(bar->activeNodeName(), "top");
  EXPECT_EQ(rig.pane->pathBarIndexPaths().size(), 1);

  rig.pane->navigateToObject(rig.child("a"));
  ASSERT_TRUE(rig.settle());
  rig.pane->navigateToObject(rig.child("b"));
  ASSERT_TRUE(rig.settle());
  // The cells hold only the folders above the current one, which is named apart from them. The
  // index paths include the current folder too, hence three paths for two cells.
  EXPECT_EQ(bar->pathCells(), QStringList({"top", "a"}));
  EXPECT_EQ(bar->activeNodeName(), "b");
  EXPECT_FALSE(bar->pathBarHidden());
  const auto paths = rig.pane->pathBarIndexPaths();
  ASSERT_EQ(paths.size(), 3);
  // The root has no index path at all, rather than an empty one. "a" is the root's child 0, and
  // "b" is child 1 of that, giving {0, 1}.
  EXPECT_FALSE(paths[0].has_value());
  EXPECT_EQ(*paths[1], QList<int>({0}));
  EXPECT_EQ(*paths[2], QList<int>({0, 1}));

  // Clicking "a" goes to a; clicking the root goes to the root.
  bar->pathCellClicked(1);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.pane->representedObject()->name(), "a");
  bar->pathCellClicked(0);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.pane->representedObject(), rig.pane->rootFolder());

  // A bar whose index path leads nowhere now: rebuilt, nothing opened.
  rig.pane->navigateToObject(rig.child("a"));
  ASSERT_TRUE(rig.settle());
  rig.pane->navigateToObject(rig.child("b"));
  ASSERT_TRUE(rig.settle());
  // The pane still shows "b" while its parent leaves the disk, so the cell for "a" now stands for
  // a folder that is gone.
  QDir(dir + "/a").removeRecursively();
  const auto before = rig.pane->representedObject();
  bar->pathCellClicked(1);
  EXPECT_EQ(rig.pane->representedObject(), before);
  EXPECT_TRUE(rig.calls.filter("open").isEmpty());
}

TEST(PanePathBar, CloudRootAndICloudDrive) {
  PaneRig rig;
  auto rootNode = FakeCloudNode::make("", true, "root");
  auto docs = FakeCloudNode::make("docs", true);
  auto deep = FakeCloudNode::make("deep", true);
  rootNode->add(docs);
  docs->add(deep);
  rig.pane->loadFileWithPickItem(rootNode);
  // The root's name is empty, so the active name falls back to a fixed text. The path cell further
  // down keeps the empty name as it is.
  EXPECT_EQ(rig.pane->expandedBarController()->activeNodeName(), "LocalFolder");
  ASSERT_TRUE(waitFor([&] { return rig.pane->arrayModel()->rowCount() == 1; }));
  rig.pane->navigateToObject(docs);
  rig.pane->navigateToObject(deep);
  // No settling is needed here: representedObject and the bar change within the navigating call,
  // and only the rows arrive later.
  EXPECT_EQ(rig.pane->expandedBarController()->activeNodeName(), "deep");
  EXPECT_EQ(rig.pane->expandedBarController()->pathCells(), QStringList({"", "docs"}));
  rig.pane->expandedBarController()->pathCellClicked(1);
  EXPECT_EQ(rig.pane->representedObject(), docs);

  PaneRig local;
  // The folder's name on disk is swapped for a readable one in the bar.
  local.load(makeFolder(root() + "/com~apple~CloudDocs"));
  EXPECT_EQ(local.pane->expandedBarController()->activeNodeName(), "iCloud Drive");
}

TEST(PaneOpen, ArchivesFilesApplicationsAndJobs) {
  const QString dir = makeFolder(root() + "/open");
  makeFile(dir + "/a.zip", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
  makeFile(dir + "/b.txt", "text");
  makeFile(dir + "/job.qjf", "{}");
  makeFile(dir + "/z.txt", "text");
  makeFile(dir + "/Pack.app/Contents/Info.plist");
  PaneRig rig;
  rig.load(dir);
  rig.pane->navigateToObject(rig.child("a.zip"));
  // Filtered by "load" because opening an archive records other calls as well, such as the one
  // counted next.
  EXPECT_EQ(rig.calls.filter("load").join('|'), "loadRecentArchive a.zip");
  EXPECT_EQ(rig.count("activeZipPaneShow"), 1);
  EXPECT_FALSE(rig.pane->expandedBarController()->selectedBackground());

  rig.pane->navigateToObject(rig.child("b.txt"));
  EXPECT_EQ(rig.calls.last(), "openUrl b.txt");
  // Open With takes its files from the selection, so the node must be selected before the call.
  rig.pane->selectNodes({rig.child("b.txt")});
  rig.pane->openSelectionInExpandedWith("/usr/share/applications/test.desktop");
  EXPECT_EQ(rig.calls.last(), "openWith b.txt /usr/share/applications/test.desktop");

  rig.calls.clear();
  // A job file at the head of the list takes over the whole call. Comparing the full call list
  // proves that z.txt is not opened alongside it.
  rig.pane->openFiles({rig.child("job.qjf"), rig.child("z.txt")}, {});
  EXPECT_EQ(rig.calls, QStringList({"runBackup job.qjf 1 QvContextMenu"}));

  // A package opens as a file; Show Package Contents enters it once.
  rig.calls.clear();
  rig.pane->navigateToObject(rig.child("Pack.app"));
  EXPECT_EQ(rig.calls, QStringList({"openUrl Pack.app"}));
  const auto historyBefore = rig.pane->history().size();
  rig.pane->selectNodes({rig.child("Pack.app")});
  rig.pane->showPackageContentsInExpanded();
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.pane->representedObject()->name(), "Pack.app");
  // A second entry for the package would make the single goBack below land on Pack.app again
  // instead of the root.
  EXPECT_EQ(rig.pane->history().size(), historyBefore + 1);
  // The one top node is Contents, the package's only child on disk.
  EXPECT_EQ(rig.pane->arrayModel()->topNodes().size(), 1);
  rig.pane->goBack();
  EXPECT_EQ(rig.pane->representedObject(), rig.pane->rootFolder());
}

TEST(PaneOpen, BackAtFirstEntryLeavesThePane) {
  PaneRig rig;
  rig.archiveViewType = -1;
  rig.load(makeFolder(root() + "/back"));
  // At the first entry goBack stays in the pane. Only goBackInExpandedMode goes on to the source
  // list, and it hands over the pane's view type on the way.
  rig.pane->goBack();
  EXPECT_EQ(rig.count("sourceListMode"), 0);
  rig.pane->goBackInExpandedMode();
  EXPECT_EQ(rig.count("sourceListMode"), 1);
  EXPECT_EQ(rig.calls.filter("archiveViewType").last(), QString("archiveViewType %1").arg(rig.pane->viewType()));
}

TEST(PaneErrors, RemovedAndUnreadable) {
  const QString dir = makeFolder(root() + "/err");
  makeFile(dir + "/sub/one.txt");
  makeFile(dir + "/gone.txt");
  PaneRig rig;
  rig.load(dir);
  // The node is fetched while the file exists and outlives it, so both ways of opening below
  // receive a node with nothing behind it.
  auto gone = rig.child("gone.txt");
  QFile::remove(dir + "/gone.txt");
  rig.pane->navigateToObject(gone);
  rig.pane->openFiles({gone}, {});
  EXPECT_TRUE(rig.calls.filter("open").isEmpty());

  rig.pane->navigateToObject(rig.child("sub"));
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.pane->arrayModel()->rowCount(), 1);
  QDir(dir + "/sub").removeRecursively();
  // Dropping the known children makes the pane list the folder again. As the folder is gone, the
  // row for one.txt has to disappear rather than stay from the earlier listing.
  rig.pane->representedObject()->setChildren(std::nullopt);
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.pane->arrayModel()->rowCount(), 0);
  rig.pane->goBack();
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.pane->representedObject(), rig.pane->rootFolder());
  EXPECT_EQ(rig.pane->arrayModel()->rowCount(), 0);  // both gone from the disk
}

TEST(PaneViews, ColumnsToIconsEntersTheSelectedFolder) {
  const QString dir = makeFolder(root() + "/cols");
  makeFile(dir + "/inside/x.txt");
  PaneRig rig(2);
  rig.load(dir);
  rig.pane->selectNodes({rig.child("inside")});
  // Leaving columns with a folder selected makes that folder the represented one, and the new view
  // type is stored as 0.
  rig.pane->viewIcons();
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.pane->representedObject()->name(), "inside");
  EXPECT_EQ(UserDefaults::standard().integerForKey("LastFilePaneViewType"), 0);
  rig.pane->viewIcons();  // the same type: only the control and the menu
  EXPECT_EQ(rig.pane->representedObject()->name(), "inside");
  // The stored view type is shared by the whole process, so it is removed to keep it from reaching
  // later tests.
  UserDefaults::standard().removeObject("LastFilePaneViewType");
}
