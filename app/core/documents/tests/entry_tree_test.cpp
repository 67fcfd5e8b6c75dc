// The entry tree on its own: display names, parent paths, path lookups, intermediate folders, folder
// totals with unknown sizes, index paths, the lock picture and the signals of a rebuild.
#include <QSignalSpy>

#include "DocumentFixture.h"
#include "core/documents/QXZipRootFolder.h"

using namespace quova;

namespace {

// Exercises the entry tree without an archive file behind it: details and entries are made in
// memory, placed under the root folder of an empty document, and then looked up, counted, removed
// and updated. The fixture shares one document and a reference to its root, and can build a
// three-file sample whose missing folders the root creates on request. Signal spies on the root's
// notifier record what a change announces, so they have to be attached before it. Besides the tree
// of folders, the root keeps a flat list of files, and the tests check that both stay in step.
std::unique_ptr<QvFileDetails> Details(const std::string& name, int64_t csize = 1, int64_t usize = 1,
                                       bool dir = false, int enc = 2) {
  auto d = QvFileDetails::fileDetails();
  d->setFilename(name);
  d->setCompressedSize(csize);
  d->setUncompressedSize(usize);
  d->setEncryptionMethod(enc);
  if (dir) d->setIsDirectory(true);
  return d;
}

// The entry has no parent until it is added to a folder. Its uncompressed size stays at the
// default of 1 whatever csize is.
EntryPtr File(const std::string& name, int64_t csize = 1) { return std::make_shared<QXZipEntry>(Details(name, csize)); }

class EntryTreeTest : public qvdoc::DocumentTest {
 protected:
  QXZipArchive archive;
  // Members are initialised in the order they are declared, so archive must stay above this
  // reference, which points into it and owns nothing.
  QXZipRootFolder& root = *archive.rootFolder();

  // x/y/z.txt, x/a.txt and b.txt, with x/ and x/y/ made as intermediate folders.
  void buildSample() {
    // The order of the names fixes the child indexes other tests rely on: x/ becomes child 0 of
    // the root and b.txt child 1, while inside x/ the folder y/ comes before a.txt.
    for (const char* name : {"x/y/z.txt", "x/a.txt", "b.txt"}) {
      QXZipFolder* parent = root.parentEntryByCreatingIntermediateFoldersForPath(name);
      parent->addChildrenObjects({File(name)});
    }
  }
};

// The rows pin down the naming rules: a colon is shown as a slash, ".app" is dropped from files
// and folders alike unless it is the whole name, other suffixes such as ".pages" stay, and
// repeated trailing slashes count as one. An entry at the top level has "/" as its parent path,
// and so has the root itself.
TEST_F(EntryTreeTest, DisplayNamesAndParentPaths) {
  struct Case {
    const char* path;
    bool folder;
    const char* name;
    const char* parentPath;
  } cases[] = {
      {"a:b.txt", false, "a/b.txt", "/"},          {"Tool.app/", true, "Tool", "/"},
      {"x/y/z.txt", false, "z.txt", "x/y/"},       {"x/y/", true, "y", "x/"},
      {"Doc.pages/", true, "Doc.pages", "/"},      {"a.txt", false, "a.txt", "/"},
      {"dir/Tool.app", false, "Tool", "dir/"},    {".app", false, ".app", "/"},
      {"x//", true, "x", "/"},                     {"/", true, "", "/"},
  };
  for (const auto& c : cases) {
    EntryPtr e = c.folder ? EntryPtr(std::make_shared<QXZipFolder>(Details(c.path, 0, 0, true))) : File(c.path);
    EXPECT_EQ(e->filename(), c.name) << c.path;
    EXPECT_EQ(e->parentPath(), c.parentPath) << c.path;
  }
  auto app = std::make_shared<QXZipFolder>(Details("Tool.app/", 0, 0, true));
  EXPECT_TRUE(app->isAppBundle());
  EXPECT_EQ(app->kind(), "Application");
  EXPECT_EQ(app->fileType(), "app");
  EXPECT_TRUE(app->childrenNoPackageContents().isEmpty());
  auto plain = std::make_shared<QXZipFolder>(Details("x/", 0, 0, true));
  EXPECT_EQ(plain->kind(), "Folder");
  EXPECT_EQ(plain->fileType(), "");
  // This file was never added to a folder, so the answer has to come from its path. The bundle
  // itself does not count as being inside one.
  EXPECT_TRUE(File("Tool.app/Contents/x")->isInBundle());
  EXPECT_FALSE(app->isInBundle());
}

TEST_F(EntryTreeTest, EntryForPathFindsFoldersOnlyWithTheirSlash) {
  buildSample();
  ASSERT_NE(root.entryForPath("x/y/"), nullptr);
  EXPECT_TRUE(root.entryForPath("x/y/")->isFolder());
  EXPECT_EQ(root.entryForPath("x/y/")->path(), "x/y/");
  EXPECT_EQ(root.entryForPath("x/y"), nullptr);
  ASSERT_NE(root.entryForPath("x/y/z.txt"), nullptr);
  EXPECT_EQ(root.entryForPath("x/y/z.txt")->path(), "x/y/z.txt");
  EXPECT_EQ(root.entryForPath("x/q/z.txt"), nullptr);
  EXPECT_EQ(root.entryForPath("nothing.txt"), nullptr);
  // An empty path finds nothing; the root is reached with "/" alone.
  EXPECT_EQ(root.entryForPath(""), nullptr);
  EXPECT_EQ(root.entryForPath("/"), &root);
  EXPECT_EQ(root.entryForPath("b.txt")->path(), "b.txt");
}

TEST_F(EntryTreeTest, IntermediateFoldersAreMadeOnceInOrder) {
  QSignalSpy inserted(root.treeNotifier(), &EntryTreeNotifier::childrenInserted);
  QXZipFolder* parent = root.parentEntryByCreatingIntermediateFoldersForPath("a/b/c.txt");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->path(), "a/b/");
  // A folder made on the way has no record behind it, so its details are null and callers must
  // allow for that.
  EXPECT_EQ(parent->fileDetails(), nullptr);
  // One signal per folder made, outermost first. Its first argument is the folder that received
  // the child: the root for a/, then a/ for a/b/.
  ASSERT_EQ(inserted.size(), 2);
  EXPECT_EQ(inserted[0][0].value<QXZipFolder*>(), &root);
  EXPECT_EQ(inserted[1][0].value<QXZipFolder*>()->path(), "a/");
  EXPECT_EQ(root.folderChildren().size(), 1);
  // A leading slash is ignored, and the existing folder comes back without another being made or
  // announced.
  EXPECT_EQ(root.parentEntryByCreatingIntermediateFoldersForPath("/a/b/d.txt"), parent);
  EXPECT_EQ(inserted.size(), 2);
  EXPECT_EQ(root.parentEntryByCreatingIntermediateFoldersForPath("top.txt"), &root);
}

// -1 marks an unknown size and must win over the sum. Plain addition would give 10 + 20 - 1 = 29;
// trying the unknown first and last shows that neither a later size nor an earlier total hides it.
TEST_F(EntryTreeTest, AnUnknownSizeIsTheFolderTotalWherEverItStands) {
  for (bool unknownFirst : {true, false}) {
    auto folder = std::make_shared<QXZipFolder>();
    folder->setPath("f/");
    EntryList kids{File("f/a", 10), File("f/b", 20)};
    if (unknownFirst)
      kids.prepend(File("f/u", -1));
    else
      kids.append(File("f/u", -1));
    folder->addChildrenObjects(kids);
    EXPECT_EQ(folder->totalCompressedBytes(), -1) << unknownFirst;
    EXPECT_EQ(folder->compressedBytes(), -1);
  }
  auto sized = std::make_shared<QXZipFolder>();
  sized->addChildrenObjects({File("a", 10), File("b", 20)});
  EXPECT_EQ(sized->totalCompressedBytes(), 30);
  // An empty folder has a known total of 0, which is not the same as unknown.
  EXPECT_EQ(std::make_shared<QXZipFolder>()->totalCompressedBytes(), 0);
}

TEST_F(EntryTreeTest, IndexPathsLeadBackToTheirEntries) {
  buildSample();
  QXZipEntry* z = root.entryForPath("x/y/z.txt");
  ASSERT_NE(z, nullptr);
  // One child index per level, from the root down: x/ is 0, y/ in it is 0, and z.txt in that is 0.
  const QList<int> path = z->indexPath();
  EXPECT_EQ(path, (QList<int>{0, 0, 0}));
  EXPECT_EQ(root.entryByFollowingIndexPath(path), z);
  EXPECT_EQ(root.entryForPath("b.txt")->indexPath(), QList<int>{1});
  // An empty index path stands for the root, matching what the root gives for itself below; an
  // index past the last child gives null.
  EXPECT_EQ(root.entryByFollowingIndexPath({}), &root);
  EXPECT_EQ(root.entryByFollowingIndexPath({5}), nullptr);
  EXPECT_EQ(root.entryByFollowingIndexPath({1, 0}), nullptr);  // a file has no children
  EXPECT_TRUE(root.indexPath().isEmpty());
}

TEST_F(EntryTreeTest, FlatListAndRemovalsKeepTheIndexes) {
  buildSample();
  ASSERT_EQ(root.subFilesOfChildren().size(), 3);
  // Keeps the entry alive after its folder lets go of it, so that its cleared parent can be
  // checked.
  EntryPtr a;
  QXZipFolder* x = static_cast<QXZipFolder*>(root.entryForPath("x/"));
  for (const auto& c : x->children())
    if (c->path() == "x/a.txt") a = c;
  ASSERT_TRUE(a);
  // Leaving the folder and leaving the flat list are separate calls, and the test makes both.
  x->removeChildrenObject(a);
  root.removeSubFilesOfChildrenObject(a);
  EXPECT_EQ(root.entryForPath("x/a.txt"), nullptr);
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(root.subFilesOfChildren().size(), 2);
  // Removing a folder from the flat list takes its files with it.
  root.removeSubFilesOfChildrenObject(root.children().first());
  // Of the two files left, z.txt goes with x/, the root's first child, and b.txt remains.
  EXPECT_EQ(root.subFilesOfChildren().size(), 1);
}

// Members of one path: the first file and the last folder are found; taking one out finds the next.
TEST_F(EntryTreeTest, RemovalsOfMembersSharingAPathFindTheOthers) {
  auto folder = [](const std::string& name) { return std::make_shared<QXZipFolder>(Details(name, 1, 1, true)); };
  const EntryPtr f1 = File("d.txt"), f2 = File("d.txt"), f3 = File("d.txt"), other = File("e.txt");
  const EntryPtr d1 = folder("f/"), d2 = folder("f/");
  root.addChildrenObjects({f1, other, d1, f2, d2, f3});
  EXPECT_EQ(root.fileChildWithPath("d.txt"), f1.get());
  EXPECT_EQ(root.folderChildWithPath("f/"), d2.get());
  // A file not found by its path leaves the one found; the one found gives way to the next.
  root.removeChildrenObject(f2);
  EXPECT_EQ(root.fileChildWithPath("d.txt"), f1.get());
  root.removeChildrenObject(f1);
  // f2 went earlier, so the next match is f3; an index that still remembered f2 would hand out a
  // removed entry.
  EXPECT_EQ(root.fileChildWithPath("d.txt"), f3.get());
  root.removeChildrenObject(f3);
  EXPECT_EQ(root.fileChildWithPath("d.txt"), nullptr);
  EXPECT_EQ(root.fileChildWithPath("e.txt"), other.get());
  root.removeChildrenObject(d2);
  EXPECT_EQ(root.folderChildWithPath("f/"), d1.get());
  // A path shared again after its others went is found again.
  const EntryPtr d3 = folder("f/");
  root.addChildrenObject(d3);
  EXPECT_EQ(root.folderChildWithPath("f/"), d3.get());
  root.removeChildrenObject(d3);
  EXPECT_EQ(root.folderChildWithPath("f/"), d1.get());
  root.removeChildrenObject(d1);
  EXPECT_EQ(root.folderChildWithPath("f/"), nullptr);
  // Two of one path taken out at once, then a third added and taken out.
  const EntryPtr g1 = File("g.txt"), g2 = File("g.txt");
  root.addChildrenObjects({g1, g2});
  // Both were added in one call and stand side by side, so the first one's index and a count of 2
  // cover them.
  root.removeChildrenAt(root.indexOfChild(g1.get()), 2);
  EXPECT_EQ(root.fileChildWithPath("g.txt"), nullptr);
  const EntryPtr g3 = File("g.txt");
  root.addChildrenObjects({g3});
  EXPECT_EQ(root.fileChildWithPath("g.txt"), g3.get());
}

TEST_F(EntryTreeTest, RemovingManyEntriesAtOnceAnnouncesRangesAListenerCanFollow) {
  // 200 files in d/ and a folder e/ of two; the removals are every 5th file of d/ (5 or 38 of them),
  // a neighbouring pair and the folder.
  for (int spread : {5, 38}) {
    QXZipArchive doc;
    QXZipRootFolder& tree = *doc.rootFolder();
    QXZipFolder* d = tree.parentEntryByCreatingIntermediateFoldersForPath("d/f.txt");
    // Three-digit padding gives f000 to f199, so list order and name order agree.
    for (int i = 0; i < 200; ++i) d->addChildrenObjects({File(QString("d/f%1.txt").arg(i, 3, 10, QChar('0')).toStdString())});
    QXZipFolder* e = tree.parentEntryByCreatingIntermediateFoldersForPath("e/x.txt");
    e->addChildrenObjects({File("e/x.txt"), File("e/y.txt")});
    const EntryList all = tree.subFilesOfChildren();
    EntryList gone;
    // For 38 the last index taken is 185, clear of the pair at 191 and 192. With the pair and e/
    // counted as one range each, 5 gives seven separate ranges and 38 gives forty.
    for (int i = 0; i < spread * 5; i += 5) gone << d->children()[i];
    gone << d->children()[191] << d->children()[192] << tree.entryForPath("e/")->shared_from_this();
    EntryList mirror = all;
    QSignalSpy replaced(tree.treeNotifier(), &EntryTreeNotifier::subFilesReplaced);
    // first and last are both inclusive. mirror starts as a copy of the flat list, so applying the
    // ranges as they arrive must give the new list without a look at the tree.
    QObject::connect(tree.treeNotifier(), &EntryTreeNotifier::subFilesRemoved, tree.treeNotifier(),
                     [&](int first, int last) { mirror.remove(first, last - first + 1); });
    // The whole list is let go before it changes: the listener still finds it as it was.
    int aboutToBeReplaced = 0;
    QObject::connect(tree.treeNotifier(), &EntryTreeNotifier::subFilesAboutToBeReplaced, tree.treeNotifier(), [&] {
      ++aboutToBeReplaced;
      EXPECT_EQ(tree.subFilesOfChildren(), all);
      EXPECT_TRUE(replaced.isEmpty());
    });
    tree.removeSubFilesOfChildrenObjects(gone);
    // The files of e/ are told by their parent, as gone holds just the folder. This relies on the
    // removal from the flat list leaving parents in place.
    EntryList expected;
    for (const auto& f : all)
      if (!gone.contains(f) && f->parent() != e) expected << f;
    EXPECT_EQ(tree.subFilesOfChildren(), expected) << spread;
    // A few ranges are announced one by one, from the back; many at once as the whole list.
    EXPECT_EQ(replaced.size(), spread > 32 ? 1 : 0) << spread;
    EXPECT_EQ(aboutToBeReplaced, replaced.size()) << spread;
    // When the whole list is replaced no ranges are announced, so mirror has nothing to follow and
    // is not compared.
    if (replaced.isEmpty()) {
      EXPECT_EQ(mirror, expected);
    }
  }
}

TEST_F(EntryTreeTest, RemoveAllChildrenLeavesNoStaleFolders) {
  buildSample();
  QSignalSpy reset(root.treeNotifier(), &EntryTreeNotifier::treeReset);
  root.removeAllChildren();
  EXPECT_TRUE(root.children().isEmpty());
  EXPECT_TRUE(root.folderChildren().isEmpty());
  EXPECT_TRUE(root.subFilesOfChildren().isEmpty());
  EXPECT_EQ(root.entryForPath("x/"), nullptr);
  EXPECT_EQ(reset.size(), 1);
  // Building the sample again over a leftover x/ would reuse it or leave two; a count of one
  // folder child shows that the folder list was emptied too.
  buildSample();
  EXPECT_EQ(root.folderChildren().size(), 1);
}

TEST_F(EntryTreeTest, UpdateFromDetailsKeepsTheNameAndAnnouncesKeys) {
  buildSample();
  QXZipEntry* b = root.entryForPath("b.txt");
  QSignalSpy before(root.treeNotifier(), &EntryTreeNotifier::entryKeysAboutToChange);
  QSignalSpy after(root.treeNotifier(), &EntryTreeNotifier::entryKeysChanged);
  // The details bring another name, which must not move the entry. Several values change at once,
  // yet they are announced as a single pair of signals, one before and one after.
  b->updateFromFileDetails(*Details("other.txt", 77, 99, false, 5));
  EXPECT_EQ(b->path(), "b.txt");
  EXPECT_EQ(b->compressedBytes(), 77);
  EXPECT_EQ(b->uncompressedBytes(), 99);
  EXPECT_TRUE(b->isEncrypted());
  EXPECT_EQ(before.size(), 1);
  EXPECT_EQ(after.size(), 1);
  EXPECT_EQ(b->lockImage(), "icon-lock-small-grey.png");
  // The same details again change nothing and announce nothing (a reload sets every entry again).
  b->updateFromFileDetails(*Details("other.txt", 77, 99, false, 5));
  EXPECT_EQ(after.size(), 1);
  b->setIsDecrypted(true);
  EXPECT_EQ(b->lockImage(), "icon-unlock-small-grey");
  EXPECT_EQ(after.size(), 2);
  // Setting the value it already has announces nothing, so the count stays at 2.
  b->setIsDecrypted(true);
  EXPECT_EQ(after.size(), 2);
  EXPECT_EQ(File("plain")->lockImage(), "");
}

TEST_F(EntryTreeTest, ImageExtensionsAndVersions) {
  // The extension is matched without regard to case, but not every spelling is listed: "jpeg" and
  // "tif" do not count.
  EXPECT_TRUE(QXZipArchive::isImageExtension("PNG"));
  EXPECT_FALSE(QXZipArchive::isImageExtension("jpeg"));
  EXPECT_FALSE(QXZipArchive::isImageExtension("tif"));
  EntryPtr e = File("p.gif");
  EXPECT_EQ(e->imageVersion(), 1u);
  e->bumpImageVersion();
  EXPECT_EQ(e->imageVersion(), 2u);
  EXPECT_TRUE(e->imageUID().startsWith('-'));
  EXPECT_TRUE(QXZipArchive::containImageInFiles({e}));
  // The bundle does hold a PNG, yet the search must not look inside an application bundle.
  auto bundle = std::make_shared<QXZipFolder>(Details("B.app/", 0, 0, true));
  bundle->addChildrenObjects({File("B.app/icon.png")});
  EXPECT_FALSE(QXZipArchive::containImageInFiles({bundle}));
}

}  // namespace
