// Loading archives made by the peer tools into the entry tree through the real engine: every stored
// path (and every folder above one) is in the tree exactly once, bundles show as one entry with their
// members' sizes, totals are published once per load, and an update touches only the added paths.
#include <QSignalSpy>
#include <set>

#include "DocumentFixture.h"
#include "core/documents/QXAddFilesOperation.h"
#include "core/documents/QXLoadOperation.h"

using namespace quova;

namespace {

// Fixture that compares a loaded tree with an independent account of the archive. TreePaths and
// ExpectedPaths give two sets of paths, one from the loaded entries and one from unzip's listing,
// while Dump also shows child order, sizes and the flat list. Load drives the real load operation,
// so a test sees the tree as an opened document has it.
class TreeLoadingTest : public qvdoc::DocumentTest {
 protected:
  // Every path of the tree (folders with their "/"), walking the children.
  static std::set<QString> TreePaths(const QXZipFolder* folder) {
    // A set holds a path once even if the tree had it twice, so a repeated entry does not show
    // here. The flat list check in the first test and the text from Dump are what show repeats.
    std::set<QString> out;
    for (const auto& c : folder->children()) {
      out.insert(c->path());
      // The cast holds because isFolder() was just checked. A bundle whose contents are not loaded
      // has no children, so it adds its own path and nothing below it.
      if (c->isFolder()) out.merge(TreePaths(static_cast<QXZipFolder*>(c.get())));
    }
    return out;
  }
  // unzip's names plus every folder above them.
  static std::set<QString> ExpectedPaths(const QString& listing) {
    std::set<QString> out;
    // The name is taken by value because the loops below cut it down.
    for (QString name : listing.split('\n', Qt::SkipEmptyParts)) {
      // The name goes in as listed, before its "/" is cut, so a stored folder keeps the form the
      // tree uses for folders.
      out.insert(name);
      while (name.endsWith('/')) name.chop(1);
      // Climbs one folder a turn: "a/b/two.txt" is cut to "a/b" and adds "a/b/", then to "a" and
      // adds "a/", and then no slash is left. A slash at index 0 also ends the loop, so a leading
      // "/" adds no folder with an empty name.
      for (auto slash = name.lastIndexOf('/'); slash > 0; slash = name.lastIndexOf('/')) {
        name.truncate(slash);
        out.insert(name + '/');
      }
    }
    return out;
  }
  void MakeSourceTree() {
    qvdoc::WriteFile(path("src/top.txt"), "top");
    // The one large file. With the others the contents come to 3 + 1000 + 3 + 3 + 1 = 1010 bytes,
    // the total the last test expects, so a size changed here must be changed there too.
    qvdoc::WriteFile(path("src/a/one.txt"), QByteArray(1000, 'a'));
    qvdoc::WriteFile(path("src/a/b/two.txt"), "two");
    // The only picture in the tree, which is what makes hasImages() true for the archives made
    // from it.
    qvdoc::WriteFile(path("src/a/b/c/three.png"), "png");
    qvdoc::WriteFile(path("src/z/last.txt"), "z");
    // No file lies in this folder, so it gets into an archive only through an entry of its own:
    // zip -r stores one, zip -D does not.
    QDir().mkpath(path("src/empty"));
  }
  // The tree as text: each entry's path and size under its parent, in child order, then the flat list.
  static QString Dump(const QXZipFolder* folder, int depth = 0) {
    QString out;
    for (const auto& c : folder->children()) {
      // Two spaces for each level, so "    a/b/3.txt 18" is an entry two folders down with 18
      // bytes.
      out += QString(depth * 2, ' ') + c->path() + ' ' + QString::number(c->uncompressedBytes()) + '\n';
      if (c->isFolder()) out += Dump(static_cast<QXZipFolder*>(c.get()), depth + 1);
    }
    // Only the outermost call adds the flat list. The root's list already reaches into the
    // subfolders, so adding it at each level would repeat files.
    if (depth == 0)
      for (const auto& e : folder->subFilesOfChildren()) out += "= " + e->path() + '\n';
    return out;
  }
  void Load(QXZipArchive& doc) {
    auto load = std::make_shared<QXLoadOperation>(&doc);
    doc.performOperation(load);
    // The operation runs on the document's queue, so the tree may be read only once it has
    // finished. A failed ASSERT leaves Load alone, and the calling test goes on to its own checks.
    ASSERT_TRUE(qvdoc::WaitFor([&] { return load->isFinished(); }));
    ASSERT_TRUE(load->success()) << (load->lastError() ? load->lastError()->code() : 0);
  }
};

// One source tree is stored with folder entries and without them, and a third archive holds its
// names in a shuffled order with only some folders stored. The expected set comes from each
// archive's own listing, so an empty folder is expected only where it was stored.
TEST_F(TreeLoadingTest, TreesMatchTheStoredNamesOfEveryKindOfArchive) {
  MakeSourceTree();
  struct Case {
    const char* name;
    const char* make;
  } cases[] = {
      {"r.zip", "cd src && zip -qr ../r.zip ."},
      {"d.zip", "cd src && zip -qrD ../d.zip ."},
      {"p.zip",
       "python3 -c \"import zipfile,random\n"
       "names=['z/last.txt','a/b/c/three.png','top.txt','a/one.txt','a/','a/b/two.txt','b.txt','a/b/']\n"
       "random.Random(7).shuffle(names)\n"
       "with zipfile.ZipFile('p.zip','w') as z:\n"
       "  [z.writestr(n, '' if n.endswith('/') else n*3) for n in names]\""},
  };
  for (const auto& c : cases) {
    int status = 0;
    qvdoc::Sh(dir.path(), c.make, &status);
    // Without this check a missing tool would show up as a puzzling difference between the trees
    // instead of as a failed fixture.
    ASSERT_EQ(status, 0) << c.name;
    const QString listing = qvdoc::Sh(dir.path(), QString("unzip -Z1 %1").arg(c.name));
    QXZipArchive doc;
    ASSERT_TRUE(doc.readFromFile(path(c.name), "zip", nullptr));
    Load(doc);
    EXPECT_EQ(TreePaths(doc.rootFolder().get()), ExpectedPaths(listing)) << c.name;
    // Every file once in the flat list, in sorted-name order within a folder.
    std::set<QString> flat;
    // insert() gives false in second for a path already there, so this proves that no file is in
    // the flat list twice, which comparing two sets would hide.
    for (const auto& e : doc.rootFolder()->subFilesOfChildren()) EXPECT_TRUE(flat.insert(e->path()).second);
    // The files are the expected paths without a closing "/". Folders are left out because the
    // flat list holds none of these plain folders.
    std::set<QString> files;
    for (const QString& p : ExpectedPaths(listing))
      if (!p.endsWith('/')) files.insert(p);
    EXPECT_EQ(flat, files) << c.name;
    EXPECT_TRUE(doc.hasImages()) << c.name;
    // d.zip stores no folders at all, so there "a/" exists only because its members imply it.
    const QXZipEntry* a = doc.rootFolder()->entryForPath("a/");
    ASSERT_NE(a, nullptr);
    // A folder has no bytes of its own; a size above zero shows that its members' sizes were added
    // up.
    EXPECT_GT(a->uncompressedBytes(), 0) << c.name;
  }
}

// tar's usual "./x" names: "." is no folder, so the members sit in the folder before it, and they
// unzip by their stored names as before.
TEST_F(TreeLoadingTest, ADotComponentIsNoFolderAndItsMembersUnzipAsStored) {
  qvdoc::WriteFile(path("src/x.txt"), "x");
  qvdoc::WriteFile(path("src/d/y.txt"), "y");
  int status = 0;
  // The status is grep's, the last command of the chain, so 0 also proves that tar really stored
  // the member with its leading "./" and the test covers what it is meant to.
  qvdoc::Sh(dir.path(), "tar cf dot.tar -C src . && tar tf dot.tar | grep -qx './d/y.txt'", &status);
  ASSERT_EQ(status, 0);
  // Here the dot stands in the middle, in "a/./b.txt", so "a" must be the only entry at the top.
  qvdoc::Sh(dir.path(),
            "python3 -c \"import zipfile\nwith zipfile.ZipFile('mid.zip','w') as z:\n"
            "  z.writestr('a/./b.txt','b')\"");
  struct Case {
    const char* name;
    const char* type;
    QStringList top;
  } cases[] = {{"dot.tar", "tar", {"d", "x.txt"}}, {"mid.zip", "zip", {"a"}}};
  for (const auto& c : cases) {
    QXZipArchive doc;
    ASSERT_TRUE(doc.readFromFile(path(c.name), c.type, nullptr));
    Load(doc);
    QStringList top;
    for (const auto& e : doc.rootFolder()->children()) top << e->filename();
    // Sorted because this test is about which entries are at the top, not about their order.
    top.sort();
    EXPECT_EQ(top, c.top) << c.name;
    for (const QString& p : TreePaths(doc.rootFolder().get()))
      EXPECT_FALSE(p.endsWith("./") || p == ".") << c.name << ": " << p.toStdString();
  }
  QXZipArchive doc;
  ASSERT_TRUE(doc.readFromFile(path("dot.tar"), "tar", nullptr));
  Load(doc);
  // With "." counting for nothing, the path "./" leads to the root folder itself and not to an
  // entry below it.
  EXPECT_EQ(doc.rootFolder()->entryForPath("./"), doc.rootFolder().get());
  // entryForPath() gives a plain pointer, while extractFiles() below takes shared ones, so
  // ownership is taken from the entry itself.
  const EntryPtr x = doc.rootFolder()->entryForPath("./x.txt")->shared_from_this();
  const EntryPtr d = doc.rootFolder()->entryForPath("./d/")->shared_from_this();
  EXPECT_EQ(d->parent(), doc.rootFolder().get());
  ASSERT_NE(doc.rootFolder()->entryForPath("./d/y.txt"), nullptr);
  EXPECT_EQ(doc.rootFolder()->entryForPath("./d/y.txt")->parent(), d.get());
  QDir().mkpath(path("out"));
  // One file and one folder are asked for. The folder has to bring its member along, found by the
  // stored name "./d/y.txt", and both land in out/ without a folder for the dot. A null result
  // means no error.
  ASSERT_EQ(doc.extractFiles({x, d}, path("out")), nullptr);
  EXPECT_EQ(qvdoc::Sh(path("out"), "cat x.txt d/y.txt"), "xy");
}

TEST_F(TreeLoadingTest, TheStoredOrderDoesNotChangeTheTree) {
  // b.txt, a/x.txt and a/ in that stored order.
  qvdoc::Sh(dir.path(),
            "python3 -c \"import zipfile\nwith zipfile.ZipFile('o.zip','w') as z:\n"
            "  z.writestr('b.txt','b'); z.writestr('a/x.txt','x'); z.writestr('a/','')\"");
  QXZipArchive doc;
  doc.readFromFile(path("o.zip"), "zip", nullptr);
  Load(doc);
  const auto& root = *doc.rootFolder();
  // "a/" is first implied by a/x.txt and only then read as an entry of its own. Two children, not
  // three, show that the stored entry joined the implied folder.
  ASSERT_EQ(root.children().size(), 2);
  // Folder "a/" comes before b.txt although b.txt was stored first: the order follows the names,
  // not the archive.
  EXPECT_EQ(root.children()[0]->path(), "a/");
  EXPECT_EQ(root.children()[1]->path(), "b.txt");
  ASSERT_EQ(root.subFilesOfChildren().size(), 2);
  EXPECT_EQ(root.subFilesOfChildren()[0]->path(), "a/x.txt");
  EXPECT_EQ(root.subFilesOfChildren()[1]->path(), "b.txt");
  // Counts b.txt and a/x.txt; the folder is not a file.
  EXPECT_EQ(doc.filesCount(), 2);
}

TEST_F(TreeLoadingTest, OfTwoMembersOfOneNameTheFirstCounts) {
  qvdoc::Sh(dir.path(),
            "python3 -W ignore -c \"import zipfile\nwith zipfile.ZipFile('dup.zip','w') as z:\n"
            "  z.writestr('z.txt','z'); z.writestr('a.txt','first'); z.writestr('b.txt','b');"
            " z.writestr('a.txt','second, longer')\"");
  QXZipArchive doc;
  doc.readFromFile(path("dup.zip"), "zip", nullptr);
  Load(doc);
  const auto& root = *doc.rootFolder();
  QStringList paths;
  for (const auto& e : root.subFilesOfChildren()) paths << e->path();
  // Stored as z, a, b, a, yet listed by name with a.txt once.
  EXPECT_EQ(paths, (QStringList{"a.txt", "b.txt", "z.txt"}));
  const QXZipEntry* a = root.entryForPath("a.txt");
  ASSERT_NE(a, nullptr);
  // "first" has 5 bytes and "second, longer" has 14, so the size tells which of the two members
  // was kept.
  EXPECT_EQ(a->uncompressedBytes(), 5);
}

TEST_F(TreeLoadingTest, NamesThatShareFoldersOrNamesBuildOneTreeInAnyStoredOrder) {
  // A file and a folder of one name, a folder stored without its "/", a doubled "/", a folder stored
  // twice and a file stored twice (the first counts), deeper folders that join between their parent's
  // files, and members whose folders are only implied.
  const char* script =
      "import zipfile,random,sys\n"
      "names=['n','n/x.txt','x/','x//w.txt','x/y.txt','a/b/','a/b/3.txt','a/1.txt','a/c/4.txt','a/5.txt',"
      "'a/b/','e','e/f.txt','a/c/d/6.txt','m/7.txt','m/8.txt']\n"
      "seed=int(sys.argv[1])\n"
      "if seed: random.Random(seed).shuffle(names)\n"
      "with zipfile.ZipFile(sys.argv[2],'w') as z:\n"
      "  for k,n in enumerate(names+['a/1.txt']):\n"
      "    i=zipfile.ZipInfo(n)\n"
      "    if n=='e' or n.endswith('/'): i.external_attr=(0o40755<<16)|0x10\n"
      "    z.writestr(i, '' if i.external_attr & 0x10 else n*(5 if k==len(names) else 2))\n";
  // Each file holds its name twice, so sizes follow from names: a/1.txt has 7 characters and 14
  // bytes. The second a/1.txt is added after the shuffle and holds its name five times, 35 bytes,
  // so taking it by mistake would change that line and the size of "a/". For "a/" the sum is 18 +
  // 14 + 14 + 40 = 86.
  qvdoc::WriteFile(path("make.py"), script);
  // A folder joins its parent at once, files when the walk leaves their folder, which the children's
  // order shows; a folder's size is its contents'.
  const QString expected =
      "a/ 86\n"
      "  a/b/ 18\n"
      "    a/b/3.txt 18\n"
      "  a/1.txt 14\n"
      "  a/5.txt 14\n"
      "  a/c/ 40\n"
      "    a/c/d/ 22\n"
      "      a/c/d/6.txt 22\n"
      "    a/c/4.txt 18\n"
      "e/ 14\n"
      "  e/f.txt 14\n"
      "m/ 28\n"
      "  m/7.txt 14\n"
      "  m/8.txt 14\n"
      "n/ 14\n"
      "  n/x.txt 14\n"
      "n 2\n"
      "x/ 30\n"
      "  x//w.txt 16\n"
      "  x/y.txt 14\n"
      "= a/1.txt\n"
      "= a/5.txt\n"
      "= a/b/3.txt\n"
      "= a/c/4.txt\n"
      "= a/c/d/6.txt\n"
      "= e/f.txt\n"
      "= m/7.txt\n"
      "= m/8.txt\n"
      "= n\n"
      "= n/x.txt\n"
      "= x//w.txt\n"
      "= x/y.txt\n";
  // Seed 0 keeps the order written in the script; the others shuffle it the same way on each run,
  // so a failure can be repeated by its seed. One expected text serves them all.
  for (int seed : {0, 3, 11, 29}) {
    const QString zip = QString("t%1.zip").arg(seed);
    int status = 0;
    qvdoc::Sh(dir.path(), QString("python3 -W ignore make.py %1 %2").arg(seed).arg(zip), &status);
    ASSERT_EQ(status, 0);
    QXZipArchive doc;
    ASSERT_TRUE(doc.readFromFile(path(zip), "zip", nullptr));
    Load(doc);
    EXPECT_EQ(Dump(doc.rootFolder().get()).toStdString(), expected.toStdString()) << "seed " << seed;
  }
}

// The rows that expect false mark the limits: a longer extension, a name without a dot, a name
// that is only ".png", pictures inside bundles, and full-width letters that merely look like
// "png". A folder named "d.png/" does count, though the file in it is plain text.
TEST_F(TreeLoadingTest, AnImageIsFoundByItsExtensionInAnyCaseOutsideBundles) {
  struct Case {
    const char* names;
    bool images;
  } cases[] = {
      {"'a.txt','b/C.JPG'", true},       {"'a.txt','Photo.Jpeg2000'", true}, {"'x.jpgx','png','.png'", false},
      {"'Show.app/i.png','r.txt'", false}, {"'s.pages/p/i.gif'", false},     {"'d.png/','d.png/t.txt'", true},
      {"'full.\uff50\uff4e\uff47'", false}, {"'caf\u00e9/x.BMP'", true},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new archive name for each row, so no row can read the file of the one before.
    const QString zip = QString("i%1.zip").arg(n++);
    int status = 0;
    qvdoc::Sh(dir.path(),
              QString("python3 -c \"import zipfile\nwith zipfile.ZipFile('%1','w') as z:\n"
                      "  [z.writestr(n, '' if n.endswith('/') else 'x') for n in [%2]]\"")
                  .arg(zip, c.names),
              &status);
    ASSERT_EQ(status, 0) << c.names;
    QXZipArchive doc;
    ASSERT_TRUE(doc.readFromFile(path(zip), "zip", nullptr));
    Load(doc);
    EXPECT_EQ(doc.hasImages(), c.images) << c.names;
  }
}

// Twenty members of 100 bytes make the bundle 2000 bytes, and readme.txt brings the archive to
// 2001. The sizes are known while the bundle still has no children, so they cannot come from
// walking it.
TEST_F(TreeLoadingTest, ABundleIsOneEntryWithItsMembersSizes) {
  qvdoc::Sh(dir.path(),
            "python3 -c \"import zipfile\nwith zipfile.ZipFile('app.zip','w') as z:\n"
            "  z.writestr('App.app/','')\n"
            "  [z.writestr('App.app/Contents/f%d' % i, 'x'*100) for i in range(20)]\n"
            "  z.writestr('readme.txt','r')\"");
  QXZipArchive doc;
  doc.readFromFile(path("app.zip"), "zip", nullptr);
  Load(doc);
  const auto& root = *doc.rootFolder();
  ASSERT_EQ(root.children().size(), 2);
  const QXZipEntry* app = root.entryForPath("App.app/");
  ASSERT_NE(app, nullptr);
  EXPECT_TRUE(app->isBundle());
  EXPECT_EQ(app->uncompressedBytes(), 2000);
  EXPECT_EQ(static_cast<const QXZipFolder*>(app)->children().size(), 0);
  EXPECT_EQ(root.subFilesOfChildren().size(), 2);  // the bundle and readme.txt
  EXPECT_EQ(doc.uncompressedBytes(), 2001u);
  EXPECT_FALSE(doc.hasImages());
  // Its contents join once they are loaded with the bundle's prefix.
  doc.operationQueue().addBlock([&] { doc.forceLoadChildrenOf(QString("App.app/"), true); });
  doc.operationQueue().addBlock([] {});
  // The contents are loaded on the operation queue, so the tree must not be looked at until the
  // document is idle.
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !doc.isBusy(); }));
  // root was taken before this load, so the check also needs the contents to join the tree in
  // place rather than in a new root.
  EXPECT_NE(root.entryForPath("App.app/Contents/f3"), nullptr);
}

TEST_F(TreeLoadingTest, ALoadAnnouncesItsTotalsOnceAndAnUpdateTouchesOnlyTheAddedPaths) {
  MakeSourceTree();
  qvdoc::Sh(dir.path(), "cd src && zip -qr ../u.zip .");
  QXZipArchive doc;
  doc.readFromFile(path("u.zip"), "zip", nullptr);
  // Both spies are connected before the load, or its single announcement would be missed.
  QSignalSpy before(&doc, &QXZipArchive::keysAboutToChange);
  QSignalSpy after(&doc, &QXZipArchive::keysChanged);
  Load(doc);
  EXPECT_EQ(before.size(), 1);
  EXPECT_EQ(after.size(), 1);
  const uint64_t total = doc.uncompressedBytes();
  EXPECT_EQ(total, 3u + 1000u + 3u + 3u + 1u);

  auto delegate = std::make_shared<quova::RecordingArchiveDelegate>();
  // Set only after the load, so that the calls counted below belong to the update.
  doc.setDelegate(delegate);
  qvdoc::WriteFile(path("new/f1.txt"), "f1");
  qvdoc::WriteFile(path("new/f2.txt"), "f2");
  // Connected after the load as well: these spies count the insertions made by the add and not
  // those that built the tree.
  QSignalSpy inserted(doc.rootFolder()->treeNotifier(), &EntryTreeNotifier::childrenInserted);
  QSignalSpy flatInserted(doc.rootFolder()->treeNotifier(), &EntryTreeNotifier::subFilesInserted);
  auto add = std::make_shared<QXAddFilesOperation>(&doc, QStringList{path("new/f1.txt"), path("new/f2.txt")});
  add->setBasePath(path("new"));
  add->setFolder("a/");
  add->setDelegate(delegate);
  doc.performOperation(add);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return add->isFinished(); }));
  ASSERT_TRUE(add->success()) << (add->lastError() ? add->lastError()->code() : 0);
  ASSERT_EQ(inserted.size(), 1);
  EXPECT_EQ(inserted[0][0].value<QXZipFolder*>()->path(), "a/");
  // The arguments are the folder, the first index and the last index, both ends included, so two
  // entries side by side give a difference of 1.
  EXPECT_EQ(inserted[0][2].toInt() - inserted[0][1].toInt(), 1);  // two entries in one insertion
  EXPECT_GE(flatInserted.size(), 1);
  EXPECT_NE(doc.rootFolder()->entryForPath("a/f1.txt"), nullptr);
  EXPECT_NE(doc.rootFolder()->entryForPath("a/f2.txt"), nullptr);
  // Five files from the source tree and the two added ones.
  EXPECT_EQ(doc.rootFolder()->subFilesOfChildren().size(), 7);
  EXPECT_EQ(delegate->count("updateView"), 1);
  // Read from the archive on disk, so the new entries are not just in the tree.
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -Z1 u.zip | grep -c '^a/f[12].txt$'").trimmed(), "2");
}

}  // namespace
