// The files pane controller: history per load, the view types and the active node, the selection bar's
// two modes, the selection after an unzip in each view, the wait indicator over a slow cloud listing, the
// sign-out alert and the recent-cloud search.
#include <QDir>
#include <QProcess>

#include "core/filespane/tests/PaneRig.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

using namespace quova;
using namespace fptest;

namespace {

// The tests drive a whole pane through PaneRig: they make a folder below root() or a tree of
// FakeCloudNode, load it, act on the pane and wait with settle() or waitFor() before they read a
// model or the selection, since listings may end after the call that began them. What the pane
// asks of its host is read back from the rig's calls. The stored view type, the shared Prompter
// and the default NotificationCenter outlive a single test, so what one test leaves there can
// reach the next. makeZip needs a zip command on the path and removes its source folder, so that
// the archive alone stays in the folder.
QString makeZip(const QString& dir, const QString& name) {
  makeFile(dir + "/src/a.txt", "alpha");
  QProcess zip;
  zip.setWorkingDirectory(dir + "/src");
  zip.start("zip", {"-qr", dir + "/" + name, "."});
  zip.waitForFinished();
  QDir(dir + "/src").removeRecursively();
  return dir + "/" + name;
}

}  // namespace

TEST(PaneController, EveryLoadLeavesOneHistoryItem) {
  PaneRig rig;
  // A new pane holds one item before anything is loaded, so the first load replaces it rather than
  // adding a second.
  EXPECT_EQ(rig.pane->history().size(), 1);
  const QString a = makeFolder(root() + "/a"), b = makeFolder(root() + "/b");
  makeFile(a + "/sub/x");
  rig.load(a);
  // Going into a folder adds to the history, unlike a load: the count goes 1, then 2 here, then
  // back to 1 after the load of b.
  rig.pane->navigateToObject(rig.child("sub"));
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(rig.pane->history().size(), 2);
  rig.load(b);
  EXPECT_EQ(rig.pane->history().size(), 1);
  // The index has to return to 0 with the list; left at 1 it would point past the single item.
  EXPECT_EQ(rig.pane->historyCurrentIndex(), 0);
  EXPECT_FALSE(rig.pane->canGoBack());
  EXPECT_FALSE(rig.pane->canGoForward());
}

TEST(PaneController, StoredViewTypeAndActiveNode) {
  struct Case {
    // An invalid QVariant means that no value is stored, which is a different case from a stored
    // number out of range.
    QVariant stored;
    int type;
  } cases[] = {{QVariant(), 0}, {-1, 0}, {3, 3}, {9, 0}, {4, 4}};
  // The stored 3 and 4 are taken as they are, while -1, 9 and no value at all end as type 0.
  for (const Case& c : cases) {
    if (c.stored.isValid()) UserDefaults::standard().setInteger("LastFilePaneViewType", c.stored.toInt());
    else UserDefaults::standard().removeObject("LastFilePaneViewType");
    // With -2 the expected type comes from the stored value, so the default has to be written
    // before the rig is made.
    PaneRig rig(-2);
    EXPECT_EQ(rig.pane->viewType(), c.type) << c.stored.toString().toStdString();
  }
  // The last case left 4 behind; it is removed before the second half makes its own pane.
  UserDefaults::standard().removeObject("LastFilePaneViewType");
  const QString dir = makeFolder(root() + "/act");
  makeFile(dir + "/f/inner");
  makeFile(dir + "/t.txt");
  PaneRig rig;
  rig.load(dir);
  EXPECT_EQ(rig.pane->activeNode(), rig.pane->representedObject());
  rig.pane->viewTree();
  ASSERT_TRUE(rig.settle());
  // In the tree with nothing selected the active node falls back to the shown folder; selecting f
  // below moves it to f.
  EXPECT_EQ(rig.pane->activeNode(), rig.pane->representedObject());
  rig.pane->selectNodes({rig.child("f")});
  EXPECT_EQ(rig.pane->activeNode()->name(), "f");
  rig.pane->viewFlat();
  // The flat list goes back to the root folder, although f was selected in the tree just before.
  EXPECT_EQ(rig.pane->activeNode(), rig.pane->rootFolder());
  // Switching the view stores its type at once, without waiting for the pane to close.
  EXPECT_EQ(UserDefaults::standard().integerForKey("LastFilePaneViewType"), 4);
}

TEST(PaneController, SelectionBarModes) {
  const QString dir = makeFolder(root() + "/sel");
  // The zip's source folder is gone again when this returns, so the folder holds just the three
  // files that the cases pick from.
  makeZip(dir, "pack.zip");
  makeFile(dir + "/notes.txt", "hello");
  makeFile(dir + "/other.txt", "hello");
  struct Case {
    QStringList selected;
    // The number of items in the open archive. With 0 there is nothing to update or freshen, so
    // those two items hide while move stays.
    qint64 itemCount;
    QString action;
    qint64 touchBar;
    bool moveHidden, updateHidden;
  } cases[] = {
      {{"pack.zip"}, 3, "Open Zip", 3, true, true},
      {{"notes.txt"}, 3, "Add To Zip", 2, false, false},
      {{"notes.txt"}, 0, "Add To Zip", 2, false, true},  // an empty archive: move only
      {{"notes.txt", "other.txt"}, 0, "Add To Zip", 2, false, true},
      {{}, 3, "Add To Zip", 2, false, false},
  };
  for (const Case& c : cases) {
    // A new pane for each case, so no selection or bar state comes over from the one before.
    PaneRig rig;
    // Set before the selection is made, since the bar's items depend on it.
    rig.itemCount = c.itemCount;
    rig.load(dir);
    NodeList nodes;
    for (const QString& n : c.selected) nodes << rig.child(n);
    rig.pane->selectNodes(nodes);
    auto* bar = rig.pane->fileSelectionBarViewController();
    const std::string what = c.selected.join(',').toStdString();
    EXPECT_EQ(bar->menuActionStr(), c.action) << what;
    EXPECT_EQ(rig.pane->touchBarType(), c.touchBar) << what;
    EXPECT_EQ(bar->moveItemHidden(), c.moveHidden) << what;
    EXPECT_EQ(bar->updateItemHidden(), c.updateHidden) << what;
    // Freshen shares the expected value of update: in these cases the two show and hide together.
    EXPECT_EQ(bar->freshenItemHidden(), c.updateHidden) << what;
    const qsizetype n = c.selected.size();
    // Nothing selected gives an empty text, not "0 files selected", and one file has its own
    // singular form.
    EXPECT_EQ(rig.pane->selectionBarSelectionText(),
              n == 0 ? QString() : n == 1 ? QString("1 file selected") : QString("%1 files selected").arg(n));
  }
}

TEST(PaneController, SelectionBarRunsItsWays) {
  const QString dir = makeFolder(root() + "/ways");
  makeFile(dir + "/a.txt");
  PaneRig rig;
  rig.load(dir);
  rig.pane->selectNodes({rig.child("a.txt")});
  auto* bar = rig.pane->fileSelectionBarViewController();
  bar->addWaySelect(FileSelectionBarController::Freshen);
  bar->clickMainSegment();
  bar->addWaySelect(FileSelectionBarController::Move);
  bar->chooseMainItem();
  // One entry for each of the four steps, in order: Freshen adds with way 2, the main segment with
  // way 0, Move with way 3, and the main item after it with way 3 again.
  EXPECT_EQ(rig.calls.filter("add "), QStringList({"add a.txt way 2", "add a.txt way 0", "add a.txt way 3", "add a.txt way 3"}));
  rig.addSupport = false;
  // The bar is told to ask again; the test changes the rig's flag directly, which by itself sends
  // the pane nothing.
  rig.pane->updateFileSelectionBarForAddFileSupport();
  EXPECT_FALSE(bar->mainSegmentEnabled());
}

TEST(PaneController, CloudArchiveCountsByLowerCaseExtension) {
  PaneRig rig;
  auto rootNode = FakeCloudNode::make("", true, "root");
  auto tgz = FakeCloudNode::make("X.TGZ", false);
  auto text = FakeCloudNode::make("read.txt", false);
  rootNode->add(tgz);
  rootNode->add(text);
  // The name is in capitals, so this holds only if the extension is lowered before it is looked
  // up.
  EXPECT_TRUE(rig.pane->nodeCountsAsArchive(tgz));
  EXPECT_FALSE(rig.pane->nodeCountsAsArchive(text));
}

TEST(PaneController, UnzippedItemsSelectedInEachView) {
  const QString dir = makeFolder(root() + "/unz");
  // Names chosen so that positions in the name order and in the date order differ.
  makeFile(dir + "/b-old.txt");
  makeFile(dir + "/d-folder/inner.txt");
  makeFile(dir + "/a-new.txt");
  makeFile(dir + "/c.txt");
  // By date the order now starts with b-old.txt and ends with a-new.txt, while by name a-new.txt
  // comes before b-old.txt. A row number taken from one order would select the wrong item in the
  // other.
  QFile(dir + "/b-old.txt").setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime);
  QFile(dir + "/a-new.txt").setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime);
  for (int type : {0, 1, 3}) {
    PaneRig rig(type);
    rig.load(dir);
    rig.pane->selectNodes({rig.child("c.txt")});
    if (type == 1) {
      // A date-sorted list with a folder expanded.
      rig.pane->treeModel()->sort(1, Qt::AscendingOrder);
      // The folder's children are listed on demand, so its row has to be fetched before the tree
      // holds anything below it.
      const QModelIndex folder = rig.pane->treeModel()->indexOfNode(rig.child("d-folder").get());
      rig.pane->treeModel()->fetchMore(folder);
      ASSERT_TRUE(rig.settle());
      // Makes sure that the expanded folder really has its child row; otherwise the case would
      // test a plain list.
      ASSERT_EQ(rig.pane->treeModel()->rowCount(folder), 1);
    }
    // The unzip brought a new file and a folder.
    makeFile(dir + "/e-unzipped.txt");
    makeFile(dir + "/f-unzipped/x");
    // Drops c.txt, so that the two names found later can come only from the call below.
    rig.pane->clearSelection();
    rig.pane->selectFilesAfterUnzipToFilePane({"e-unzipped.txt", "f-unzipped"});
    ASSERT_TRUE(rig.settle());
    // The new items may be selected after the listing has settled, so the selection is waited for
    // on its own.
    ASSERT_TRUE(waitFor([&] { return rig.selectedNames().size() == 2; })) << type;
    EXPECT_EQ(rig.selectedNames(), QStringList({"e-unzipped.txt", "f-unzipped"})) << type;
    // The next view type has to start without these two, or they would no longer be new to it.
    QFile::remove(dir + "/e-unzipped.txt");
    QDir(dir + "/f-unzipped").removeRecursively();
  }
  PaneRig flat(4);
  flat.load(dir);
  flat.pane->selectFilesAfterUnzipToFilePane({"c.txt"});
  // The flat view leaves the selection empty, even though c.txt is in the folder.
  EXPECT_TRUE(flat.selectedNames().isEmpty());
  UserDefaults::standard().removeObject("LastFilePaneViewType");
}

TEST(PaneController, WaitIndicatorOverSlowCloudListing) {
  PaneRig rig;
  auto rootNode = FakeCloudNode::make("", true, "root");
  // Slow enough for the indicator to be seen before the listing ends.
  rootNode->delayMs = 300;
  rootNode->add(FakeCloudNode::make("a.txt", false));
  QList<bool> seen;
  // Connected before the load, because the first change comes during that call.
  QObject::connect(rig.pane.get(), &QXFileExpandedViewController::waitIndicatorChanged, [&](bool v) { seen << v; });
  rig.pane->loadFileWithPickItem(rootNode);
  // No events run between the load and this line, so the indicator must go up inside the call
  // itself.
  EXPECT_TRUE(rig.pane->waitIndicatorVisible());
  EXPECT_TRUE(rig.pane->isCloudFile());
  ASSERT_TRUE(waitFor([&] { return !rig.pane->waitIndicatorVisible(); }));
  // Exactly one change each way: a second listing or a repeated signal would lengthen the list.
  EXPECT_EQ(seen, QList<bool>({true, false}));
  ASSERT_TRUE(waitFor([&] { return rig.pane->arrayModel()->rowCount() == 1; }));
  EXPECT_EQ(rig.pane->expandedBarController()->activeNodeName(), "LocalFolder");
}

TEST(PaneController, SignedOutAccountAlertsAndLeaves) {
  ScriptedPrompter prompter;
  Prompter::setShared(&prompter);
  prompter.expectAlert("Alert", "OK");
  PaneRig rig;
  auto rootNode = FakeCloudNode::make("", true, "root");
  auto folder = FakeCloudNode::make("docs", true);
  rootNode->add(folder);
  rig.pane->loadFileWithPickItem(rootNode);
  // The account is signed out after its root was loaded, so it is the step into the folder that
  // meets it.
  rootNode->login = false;
  rig.pane->navigateToObject(folder);
  // The refused step leaves the pane on the root instead of half way into the folder.
  EXPECT_EQ(rig.pane->representedObject(), rootNode);
  ASSERT_TRUE(waitFor([&] { return rig.count("sourceListMode") == 1; })) << prompter.log().join("|").toStdString() << rig.calls.join("|").toStdString();
  EXPECT_EQ(prompter.remaining(), 0u);
  EXPECT_TRUE(prompter.failures().isEmpty());
  EXPECT_EQ(rig.count("sourceListMode"), 1);
  // The prompter is a local of this test, so the shared pointer must be cleared before it goes.
  Prompter::setShared(nullptr);
}

TEST(PaneController, RecentCloudSearchPostsOnce) {
  struct Case {
    QString entry, parent;
    // The first case finds the entry in folderB, the second lacks the entry and the third lacks
    // the parent folder. A failed search posts too, once and with the same object.
    bool removeFolder;
  } cases[] = {{"arc", "folderB", false}, {"missing", "folderB", false}, {"arc", "gone", false}};
  for (const Case& c : cases) {
    PaneRig rig;
    auto rootNode = FakeCloudNode::make("", true, "root");
    auto a = FakeCloudNode::make("A", true, "folderA");
    auto b = FakeCloudNode::make("B", true, "folderB");
    auto deep = FakeCloudNode::make("deep", true, "deep");
    rootNode->add(a);
    rootNode->add(b);
    a->add(deep);
    b->add(FakeCloudNode::make("arc.zip", false, "arc"));
    // This folder's listing ends later than the others, which gives a late completion the chance
    // to post a second time.
    deep->delayMs = 50;
    int posts = 0;
    QVariant object;
    auto token = NotificationCenter::defaultCenter().addObserver("StartDownloadRecentCloudFile", [&](const Notification& n) {
      ++posts;
      object = n.object;
    });
    rig.pane->loadRecentCloudFileWithPickItem(rootNode, 7, c.entry, c.parent, rootNode);
    waitFor([&] { return posts > 0; }, 3000);
    // Later completions post nothing more.
    waitFor([] { return false; }, 200);
    // The observer holds references to posts and object, so it has to go before they do.
    NotificationCenter::defaultCenter().removeObservation(token);
    EXPECT_EQ(posts, 1) << c.entry.toStdString() << " " << c.parent.toStdString();
    // The 7 passed to the load comes back as the notification's object, also when nothing was
    // found.
    EXPECT_EQ(object.toInt(), 7);
  }
}
