// Loading archives made by the peer tools into the entry tree through the real engine: every stored
// path (and every folder above one) is in the tree exactly once, bundles show as one entry with their
// members' sizes, totals are published once per load, and an update touches only the added paths.
#include <QSignalSpy>
#include <set>

#include "DocumentFixture.h"
#include "documents/QXAddFilesOperation.h"
#include "documents/QXLoadOperation.h"

using namespace quova;

namespace {

class TreeLoadingTest : public qvdoc::DocumentTest {
 protected:
  // Every path of the tree (folders with their "/"), walking the children.
  static std::set<QString> TreePaths(const QXZipFolder* folder) {
    std::set<QString> out;
    for (const auto& c : folder->children()) {
      out.insert(c->path());
      if (c->isFolder()) out.merge(TreePaths(static_cast<QXZipFolder*>(c.get())));
    }
    return out;
  }
  // unzip's names plus every folder above them.
  static std::set<QString> ExpectedPaths(const QString& listing) {
    std::set<QString> out;
    for (QString name : listing.split('\n', Qt::SkipEmptyParts)) {
      out.insert(name);
      while (name.endsWith('/')) name.chop(1);
      for (auto slash = name.lastIndexOf('/'); slash > 0; slash = name.lastIndexOf('/')) {
        name.truncate(slash);
        out.insert(name + '/');
      }
    }
    return out;
  }
  void MakeSourceTree() {
    qvdoc::WriteFile(path("src/top.txt"), "top");
    qvdoc::WriteFile(path("src/a/one.txt"), QByteArray(1000, 'a'));
    qvdoc::WriteFile(path("src/a/b/two.txt"), "two");
    qvdoc::WriteFile(path("src/a/b/c/three.png"), "png");
    qvdoc::WriteFile(path("src/z/last.txt"), "z");
    QDir().mkpath(path("src/empty"));
  }
  void Load(QXZipArchive& doc) {
    auto load = std::make_shared<QXLoadOperation>(&doc);
    doc.performOperation(load);
    ASSERT_TRUE(qvdoc::WaitFor([&] { return load->isFinished(); }));
    ASSERT_TRUE(load->success()) << (load->lastError() ? load->lastError()->code() : 0);
  }
};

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
    ASSERT_EQ(status, 0) << c.name;
    const QString listing = qvdoc::Sh(dir.path(), QString("unzip -Z1 %1").arg(c.name));
    QXZipArchive doc;
    ASSERT_TRUE(doc.readFromFile(path(c.name), "zip", nullptr));
    Load(doc);
    EXPECT_EQ(TreePaths(doc.rootFolder().get()), ExpectedPaths(listing)) << c.name;
    // Every file once in the flat list, in sorted-name order within a folder.
    std::set<QString> flat;
    for (const auto& e : doc.rootFolder()->subFilesOfChildren()) EXPECT_TRUE(flat.insert(e->path()).second);
    std::set<QString> files;
    for (const QString& p : ExpectedPaths(listing))
      if (!p.endsWith('/')) files.insert(p);
    EXPECT_EQ(flat, files) << c.name;
    EXPECT_TRUE(doc.hasImages()) << c.name;
    const QXZipEntry* a = doc.rootFolder()->entryForPath("a/");
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->uncompressedBytes(), 0) << c.name;
  }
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
  ASSERT_EQ(root.children().size(), 2);
  EXPECT_EQ(root.children()[0]->path(), "a/");
  EXPECT_EQ(root.children()[1]->path(), "b.txt");
  ASSERT_EQ(root.subFilesOfChildren().size(), 2);
  EXPECT_EQ(root.subFilesOfChildren()[0]->path(), "a/x.txt");
  EXPECT_EQ(root.subFilesOfChildren()[1]->path(), "b.txt");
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
  EXPECT_EQ(paths, (QStringList{"a.txt", "b.txt", "z.txt"}));
  const QXZipEntry* a = root.entryForPath("a.txt");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->uncompressedBytes(), 5);
}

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
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !doc.isBusy(); }));
  EXPECT_NE(root.entryForPath("App.app/Contents/f3"), nullptr);
}

TEST_F(TreeLoadingTest, ALoadAnnouncesItsTotalsOnceAndAnUpdateTouchesOnlyTheAddedPaths) {
  MakeSourceTree();
  qvdoc::Sh(dir.path(), "cd src && zip -qr ../u.zip .");
  QXZipArchive doc;
  doc.readFromFile(path("u.zip"), "zip", nullptr);
  QSignalSpy before(&doc, &QXZipArchive::keysAboutToChange);
  QSignalSpy after(&doc, &QXZipArchive::keysChanged);
  Load(doc);
  EXPECT_EQ(before.size(), 1);
  EXPECT_EQ(after.size(), 1);
  const uint64_t total = doc.uncompressedBytes();
  EXPECT_EQ(total, 3u + 1000u + 3u + 3u + 1u);

  auto delegate = std::make_shared<qvdoc::RecordingDelegate>();
  doc.setDelegate(delegate);
  qvdoc::WriteFile(path("new/f1.txt"), "f1");
  qvdoc::WriteFile(path("new/f2.txt"), "f2");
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
  EXPECT_EQ(inserted[0][2].toInt() - inserted[0][1].toInt(), 1);  // two entries in one insertion
  EXPECT_GE(flatInserted.size(), 1);
  EXPECT_NE(doc.rootFolder()->entryForPath("a/f1.txt"), nullptr);
  EXPECT_NE(doc.rootFolder()->entryForPath("a/f2.txt"), nullptr);
  EXPECT_EQ(doc.rootFolder()->subFilesOfChildren().size(), 7);
  EXPECT_EQ(delegate->count("updateView"), 1);
  EXPECT_EQ(qvdoc::Sh(dir.path(), "unzip -Z1 u.zip | grep -c '^a/f[12].txt$'").trimmed(), "2");
}

}  // namespace
