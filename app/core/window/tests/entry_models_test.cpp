// The archive pane's three item models and their shared sort: each against unzip's listing of a
// `zip -r` archive, the tree's inserts, removals and renames reaching them as indexed row changes
// (checked by Qt's model tester, never a reset per change), a shown folder leaving the tree, and the
// sort tag table with its direction rules.
#include <QSignalSpy>

#include "WindowFixture.h"
#include "core/window/EntryListProxy.h"
#include "core/window/EntryObjectController.h"
#include "testsupport/QtPrinters.h"

using namespace quova;

namespace {

std::unique_ptr<QvFileDetails> Details(const QString& name, int64_t size = 1, bool dir = false) {
  auto d = QvFileDetails::fileDetails();
  d->setFilename(name.toStdString());
  d->setCompressedSize(size);
  d->setUncompressedSize(size);
  if (dir) d->setIsDirectory(true);
  return d;
}

EntryPtr File(const QString& name, int64_t size = 1) { return std::make_shared<QXZipEntry>(Details(name, size)); }

// Every path the tree model shows, depth first.
void Walk(const QAbstractItemModel& m, const QModelIndex& parent, QStringList* out) {
  for (int r = 0; r < m.rowCount(parent); ++r) {
    const QModelIndex i = m.index(r, 0, parent);
    *out << i.data(PathRole).toString();
    Walk(m, i, out);
  }
}

class EntryModelsTest : public qvwin::WindowTest {
 protected:
  QXZipArchive doc;
  EntrySortDescriptor sort;
  void add(const QString& name, int64_t size = 1) {
    QXZipFolder* parent = doc.rootFolder()->parentEntryByCreatingIntermediateFoldersForPath(name);
    EntryPtr e = File(name, size);
    parent->addChildrenObjects({e});  // also joins the root's flat list
  }
};

TEST_F(EntryModelsTest, TheThreeModelsShowWhatUnzipLists) {
  const QString zip = makeZip();
  Load(doc, zip);
  const QStringList names = unzipNames(zip);
  EntryObjectController folder(new EntryFolderModel(doc.rootFolder().get()), &sort);
  EntryObjectController tree(new EntryTreeModel(doc.rootFolder().get()), &sort);
  EntryObjectController flat(new EntryFlatModel(doc.rootFolder().get()), &sort);
  QAbstractItemModelTester t1(folder.arrangedModel()), t2(tree.arrangedModel()), t3(flat.arrangedModel());
  static_cast<EntryFolderModel*>(folder.sourceModel())->setFolder(doc.rootFolder().get());

  // The folder shown: the top-level names of the listing.
  QSet<QString> top;
  for (const QString& n : names) top << n.section('/', 0, 0) + (n.contains('/') ? "/" : "");
  QSet<QString> shown;
  for (QXZipEntry* e : folder.content()) shown << e->path();
  EXPECT_EQ(shown, top);

  // The tree: every listed name except the bundle's contents (the bundle itself is one leaf).
  QStringList walked;
  Walk(*tree.sourceModel(), {}, &walked);
  QSet<QString> expected;
  for (const QString& n : names)
    if (!n.startsWith("Tool.app/") || n == "Tool.app/") expected << n;
  EXPECT_EQ(QSet<QString>(walked.begin(), walked.end()), expected);
  for (int r = 0; r < tree.sourceModel()->rowCount(); ++r) {
    const QModelIndex i = tree.sourceModel()->index(r, 0);
    if (i.data(PathRole) == "Tool.app/") { EXPECT_EQ(tree.sourceModel()->rowCount(i), 0); }
  }

  // Flat: every file (the bundle counts as one), no folders.
  QSet<QString> files;
  for (const QString& n : names)
    if (!n.endsWith('/') && !n.startsWith("Tool.app/")) files << n;
  files << "Tool.app/";
  QSet<QString> flatShown;
  for (QXZipEntry* e : flat.content()) flatShown << e->path();
  EXPECT_EQ(flatShown, files);
}

TEST_F(EntryModelsTest, TreeChangesArriveAsIndexedRowsNotResets) {
  add("a.txt");
  add("d/b.txt");
  EntryFolderModel folder(doc.rootFolder().get());
  folder.setFolder(doc.rootFolder().get());
  EntryTreeModel tree(doc.rootFolder().get());
  EntryFlatModel flat(doc.rootFolder().get());
  QAbstractItemModelTester t1(&folder), t2(&tree), t3(&flat);
  QSignalSpy folderResets(&folder, &QAbstractItemModel::modelReset), treeResets(&tree, &QAbstractItemModel::modelReset),
      flatResets(&flat, &QAbstractItemModel::modelReset);
  QSignalSpy folderInserts(&folder, &QAbstractItemModel::rowsInserted), treeInserts(&tree, &QAbstractItemModel::rowsInserted),
      flatInserts(&flat, &QAbstractItemModel::rowsInserted), treeRemoves(&tree, &QAbstractItemModel::rowsRemoved),
      flatRemoves(&flat, &QAbstractItemModel::rowsRemoved), changes(&tree, &QAbstractItemModel::dataChanged);

  add("c.txt");       // top level: all three
  add("d/e/f.txt");   // a new folder below d/ and a file in it: tree and flat
  EXPECT_EQ(folderInserts.count(), 1);
  EXPECT_EQ(folder.rowCount(), 3);
  EXPECT_GE(treeInserts.count(), 3);
  EXPECT_EQ(flatInserts.count(), 2);
  EXPECT_EQ(flat.rowCount(), 4);

  auto* d = static_cast<QXZipFolder*>(doc.rootFolder()->entryForPath("d/"));
  QXZipEntry* b = doc.rootFolder()->entryForPath("d/b.txt");
  ASSERT_TRUE(d && b);
  const QModelIndex bAt = tree.indexOfEntry(b);
  ASSERT_TRUE(bAt.isValid());
  EXPECT_EQ(bAt.parent(), tree.indexOfEntry(d));

  // New details announce the entry's keys: one row changes.
  b->setPath("d/renamed.txt");
  b->updateFromFileDetails(*Details("d/renamed.txt", 2));
  EXPECT_GE(changes.count(), 1);

  // Removing one file: one indexed removal in the tree and in the flat list.
  EntryPtr bKeep = b->shared_from_this();
  d->removeChildrenObject(bKeep);
  doc.rootFolder()->removeSubFilesOfChildrenObject(bKeep);
  EXPECT_EQ(treeRemoves.count(), 1);
  EXPECT_EQ(flatRemoves.count(), 1);
  EXPECT_EQ(flat.rowCount(), 3);
  EXPECT_EQ(folderResets.count() + treeResets.count() + flatResets.count(), 0);

  // Emptying the whole tree is the one reset.
  doc.rootFolder()->removeAllChildren();
  EXPECT_EQ(treeResets.count(), 1);
  EXPECT_EQ(tree.rowCount(), 0);
  EXPECT_EQ(flat.rowCount(), 0);
}

TEST_F(EntryModelsTest, AShownFolderThatLeavesTheTreeNamesItsSurvivingAncestor) {
  add("x/y/z/deep.txt");
  add("x/keep.txt");
  EntryFolderModel folder(doc.rootFolder().get());
  QAbstractItemModelTester tester(&folder);
  auto* z = static_cast<QXZipFolder*>(doc.rootFolder()->entryForPath("x/y/z/"));
  auto* x = static_cast<QXZipFolder*>(doc.rootFolder()->entryForPath("x/"));
  folder.setFolder(z);
  EXPECT_EQ(folder.rowCount(), 1);
  QSignalSpy removed(&folder, &EntryFolderModel::folderRemoved);
  // y/ (holding the shown z/) goes: x/ is the nearest folder left.
  x->removeChildrenAt(x->indexOfChild(doc.rootFolder()->entryForPath("x/y/")), 1);
  ASSERT_EQ(removed.count(), 1);
  EXPECT_EQ(removed.first().first().value<QXZipFolder*>(), x);
  EXPECT_EQ(folder.folder(), nullptr);
  EXPECT_EQ(folder.rowCount(), 0);
}

TEST_F(EntryModelsTest, SortTagsAndDirections) {
  struct Case {
    qint64 tag;
    const char* key;
  } table[] = {{0, "isEncrypted"}, {1, "filename"}, {2, "dateModified"}, {3, "filename"}, {4, "uncompressedBytes"},
               {5, "kind"},        {6, "filename"}, {7, "compressedBytes"}, {8, "filename"}, {-1, "filename"},
               {1000, "filename"}};
  for (const auto& c : table) EXPECT_EQ(entryKeyNameForMenuItemTag(c.tag), c.key) << c.tag;
  EXPECT_TRUE(entryKeyIsCaseInsensitive("filename"));
  EXPECT_TRUE(entryKeyIsCaseInsensitive("kind"));
  EXPECT_FALSE(entryKeyIsCaseInsensitive("compressedBytes"));

  add("b.txt", 30);
  add("A.txt", 10);
  add("c.txt", 20);
  EntryObjectController flat(new EntryFlatModel(doc.rootFolder().get()), &sort);
  auto names = [&] {
    QStringList out;
    for (QXZipEntry* e : flat.arrangedObjects()) out << e->filename();
    return out;
  };
  // The default sort: file name, descending, ignoring case.
  sort.sortByMenuItemTag(-1);
  EXPECT_FALSE(sort.ascending());
  EXPECT_EQ(names(), (QStringList{"c.txt", "b.txt", "A.txt"}));
  // The same key again: ascending; and again: descending.
  sort.sortByMenuItemTag(3);
  EXPECT_EQ(names(), (QStringList{"A.txt", "b.txt", "c.txt"}));
  sort.sortByMenuItemTag(6);
  EXPECT_EQ(names(), (QStringList{"c.txt", "b.txt", "A.txt"}));
  // A new key starts descending.
  sort.sortByMenuItemTag(4);
  EXPECT_EQ(sort.key(), "uncompressedBytes");
  EXPECT_FALSE(sort.ascending());
  EXPECT_EQ(names(), (QStringList{"b.txt", "c.txt", "A.txt"}));
  // New rows take their place in the order in force.
  add("d.txt", 25);
  EXPECT_EQ(names(), (QStringList{"b.txt", "d.txt", "c.txt", "A.txt"}));
}

}  // namespace

namespace {

TEST_F(EntryModelsTest, ALargeSortByNameMatchesASortOfTheNames) {
  // Enough rows that the sort's name table grows while two names are being compared.
  QStringList expected;
  for (int i = 0; i < 3000; ++i) {
    const QString name = QString("f%1.txt").arg((i * 7919) % 3000, 4, 10, QChar('0'));
    add(name);
    expected << name;
  }
  EntryObjectController flat(new EntryFlatModel(doc.rootFolder().get()), &sort);
  sort.sortByMenuItemTag(1);
  sort.sortByMenuItemTag(1);
  ASSERT_TRUE(sort.ascending());
  std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  QStringList names;
  for (QXZipEntry* e : flat.arrangedObjects()) names << e->filename();
  EXPECT_EQ(names, expected);
}

TEST_F(EntryModelsTest, ALongListTakenAgainAfterManyRemovalsKeepsItsOrder) {
  // More rows than are sorted on the main thread; a removal of many spread rows takes the list again
  // whole, and the survivors keep the order shown, in both directions; a row added afterwards is
  // placed by its name again.
  const int n = EntryObjectController::kArrangeApartRows + 500;
  for (int i = 0; i < n; ++i) add(QString("f%1.txt").arg((i * 7919) % n, 5, 10, QChar('0')));
  EntryObjectController flat(new EntryFlatModel(doc.rootFolder().get()), &sort);
  sort.sortByMenuItemTag(1);
  for (bool ascending : {false, true}) {
    if (sort.ascending() != ascending) sort.sortByMenuItemTag(1);
    ASSERT_EQ(sort.ascending(), ascending);
    QSignalSpy reset(flat.arrangedModel(), &QAbstractItemModel::modelReset);
    EntryList gone;
    const EntryList all = doc.rootFolder()->subFilesOfChildren();
    for (int i = 0; i < all.size(); i += 97) gone << all[i];
    for (const EntryPtr& g : gone) doc.rootFolder()->removeChildrenObject(g);
    doc.rootFolder()->removeSubFilesOfChildrenObjects(gone);
    EXPECT_EQ(reset.size(), 1);
    const auto names = [&] {
      QStringList out;
      for (QXZipEntry* e : flat.arrangedObjects()) out << e->filename();
      return out;
    };
    QStringList expected;
    for (const EntryPtr& e : doc.rootFolder()->subFilesOfChildren()) expected << e->filename();
    std::sort(expected.begin(), expected.end());
    if (!ascending) std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(names(), expected);
    QCoreApplication::processEvents();
    const QString added = ascending ? "f00000a.txt" : "f00000b.txt";
    add(added);
    const QStringList after = names();
    const auto at = after.indexOf(added);
    ASSERT_GE(at, 0);
    if (at > 0) {
      EXPECT_EQ(after[at - 1] < added, ascending) << after[at - 1].toStdString();
    }
    if (at + 1 < after.size()) {
      EXPECT_EQ(after[at + 1] > added, ascending) << after[at + 1].toStdString();
    }
  }
}

TEST_F(EntryModelsTest, EqualNamesKeepTheirShownOrderWhenManyRowsGo) {
  // Names shared by several folders: the list taken again keeps their order as shown, entry by entry,
  // in both directions, rather than whatever order a sort of equal keys gives.
  const int n = EntryObjectController::kArrangeApartRows + 300;
  for (int i = 0; i < n; ++i) add(QString("d%1/same%2.txt").arg((i * 7919) % n).arg(i % 50, 2, 10, QChar('0')));
  EntryObjectController flat(new EntryFlatModel(doc.rootFolder().get()), &sort);
  sort.sortByMenuItemTag(1);
  for (bool ascending : {false, true}) {
    if (sort.ascending() != ascending) sort.sortByMenuItemTag(1);
    ASSERT_EQ(sort.ascending(), ascending);
    const QList<QXZipEntry*> before = flat.arrangedObjects();
    EntryList gone;
    const EntryList all = doc.rootFolder()->subFilesOfChildren();
    for (int i = 0; i < all.size(); i += 61) gone << all[i];
    QSet<const QXZipEntry*> goneSet;
    for (const EntryPtr& g : gone) goneSet.insert(g.get());
    QList<QXZipEntry*> expected;
    for (QXZipEntry* e : before)
      if (!goneSet.contains(e)) expected << e;
    QSignalSpy reset(flat.arrangedModel(), &QAbstractItemModel::modelReset);
    for (const EntryPtr& g : gone) doc.rootFolder()->removeChildrenObject(g);
    doc.rootFolder()->removeSubFilesOfChildrenObjects(gone);
    EXPECT_EQ(reset.size(), 1);
    EXPECT_TRUE(flat.arrangedObjects() == expected) << (ascending ? "ascending" : "descending");
    QCoreApplication::processEvents();
  }
}

}  // namespace

namespace {

// While appends are held, none reaches a view row by row: the root's new rows come as one insert per
// model when the hold ends, the rows of a folder not yet announced come with it, and Qt's model tester
// sees a consistent model throughout.
TEST_F(EntryModelsTest, HeldAppendsArriveAsOneInsertPerParent) {
  add("a.txt");
  add("d/b.txt");
  EntryFolderModel folder(doc.rootFolder().get());
  folder.setFolder(doc.rootFolder().get());
  EntryTreeModel tree(doc.rootFolder().get());
  EntryFlatModel flat(doc.rootFolder().get());
  QAbstractItemModelTester t1(&folder), t2(&tree), t3(&flat);
  QSignalSpy folderInserts(&folder, &QAbstractItemModel::rowsInserted), treeInserts(&tree, &QAbstractItemModel::rowsInserted),
      flatInserts(&flat, &QAbstractItemModel::rowsInserted);
  for (EntryModelBase* m : {(EntryModelBase*)&folder, (EntryModelBase*)&tree, (EntryModelBase*)&flat}) m->holdAppends(true);

  for (int i = 0; i < 20; ++i) add(QString("f%1/x%2.txt").arg(i).arg(i));  // 20 new folders, a file in each
  add("d/c.txt");                                                            // into an announced folder
  add("top.txt");
  EXPECT_EQ(folderInserts.count() + treeInserts.count() + flatInserts.count(), 0);
  EXPECT_EQ(folder.rowCount(), 2);
  EXPECT_EQ(tree.rowCount(), 2);
  EXPECT_EQ(flat.rowCount(), 2);
  // A held entry has no index yet; an announced one keeps its own.
  EXPECT_FALSE(tree.indexOfEntry(doc.rootFolder()->entryForPath("f3/")).isValid());
  EXPECT_FALSE(tree.indexOfEntry(doc.rootFolder()->entryForPath("f3/x3.txt")).isValid());
  EXPECT_TRUE(tree.indexOfEntry(doc.rootFolder()->entryForPath("d/b.txt")).isValid());

  for (EntryModelBase* m : {(EntryModelBase*)&folder, (EntryModelBase*)&tree, (EntryModelBase*)&flat}) m->holdAppends(false);
  ASSERT_EQ(folderInserts.count(), 1);
  EXPECT_EQ(folderInserts.first().at(1).toInt(), 2);
  EXPECT_EQ(folderInserts.first().at(2).toInt(), 22);
  // The tree: the root's 21 new rows and d/'s one, nothing for the files of the new folders.
  ASSERT_EQ(treeInserts.count(), 2);
  int rootRows = 0;
  for (const auto& args : treeInserts)
    if (!args.at(0).toModelIndex().isValid()) rootRows += args.at(2).toInt() - args.at(1).toInt() + 1;
  EXPECT_EQ(rootRows, 21);
  ASSERT_EQ(flatInserts.count(), 1);
  EXPECT_EQ(flat.rowCount(), 24);
  QStringList walked;
  Walk(tree, {}, &walked);
  EXPECT_EQ(walked.size(), 1 + 3 + 40 + 1);  // a.txt, d/ with b and c, 20 folders with a file each, top.txt
  const QModelIndex x3 = tree.indexOfEntry(doc.rootFolder()->entryForPath("f3/x3.txt"));
  ASSERT_TRUE(x3.isValid());
  EXPECT_EQ(x3.parent(), tree.indexOfEntry(doc.rootFolder()->entryForPath("f3/")));
}

// The tree's held rows are announced before any other change of it, and every held row on the next tick.
TEST_F(EntryModelsTest, HeldRowsGoOutBeforeARemovalAndOnTheTick) {
  add("a.txt");
  add("b.txt");
  EntryTreeModel tree(doc.rootFolder().get());
  EntryFlatModel flat(doc.rootFolder().get());
  QAbstractItemModelTester t1(&tree), t2(&flat);
  tree.holdAppends(true);
  flat.holdAppends(true);
  add("c.txt");
  QSignalSpy treeInserts(&tree, &QAbstractItemModel::rowsInserted), treeRemoves(&tree, &QAbstractItemModel::rowsRemoved);
  // Removing a.txt: c.txt is announced first, then the removal.
  EntryPtr a = doc.rootFolder()->entryForPath("a.txt")->shared_from_this();
  doc.rootFolder()->removeChildrenObject(a);
  doc.rootFolder()->removeSubFilesOfChildrenObject(a);
  ASSERT_EQ(treeInserts.count(), 1);
  ASSERT_EQ(treeRemoves.count(), 1);
  EXPECT_EQ(tree.rowCount(), 2);
  EXPECT_EQ(flat.rowCount(), 1);  // the flat list's removal leaves its held tail as it is
  // Still held: the next append waits for the tick.
  add("d.txt");
  EXPECT_EQ(tree.rowCount(), 2);
  EXPECT_TRUE(qvwin::WaitFor([&] { return tree.rowCount() == 3 && flat.rowCount() == 3; }));
  EXPECT_EQ(treeInserts.count(), 2);
}

// A load's rows reach a hidden list unsorted up to the very last batch, which goes out as the hold ends
// (sorting it there blocked the main thread at the end of large loads); the list sorts once it comes
// into view, and a list in view sorts every batch.
TEST_F(EntryModelsTest, AHiddenListSortsALoadsRowsOnlyWhenItComesIntoView) {
  sort.set("filename", true);
  EntryObjectController hidden(new EntryFlatModel(doc.rootFolder().get()), &sort);
  EntryObjectController shown(new EntryFlatModel(doc.rootFolder().get()), &sort);
  hidden.setDynamicSorting(false);
  auto names = [](const EntryObjectController& c) {
    QStringList out;
    for (QXZipEntry* e : c.arrangedObjects()) out << e->filename();
    return out;
  };
  for (EntryObjectController* c : {&hidden, &shown}) c->sourceModel()->holdAppends(true);
  add("c.txt");
  add("a.txt");
  add("b.txt");
  for (EntryObjectController* c : {&hidden, &shown}) c->sourceModel()->holdAppends(false);
  EXPECT_EQ(names(shown), (QStringList{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(names(hidden), (QStringList{"c.txt", "a.txt", "b.txt"}));
  hidden.setDynamicSorting(true);
  EXPECT_EQ(names(hidden), (QStringList{"a.txt", "b.txt", "c.txt"}));
}

// The row index follows inserts in the middle, removals and a departed entry's address coming back.
TEST_F(EntryModelsTest, TheRowIndexFollowsInsertsAndRemovals) {
  for (int i = 0; i < 6; ++i) add(QString("d/f%1.txt").arg(i));
  EntryTreeModel tree(doc.rootFolder().get());
  QAbstractItemModelTester tester(&tree);
  auto* d = static_cast<QXZipFolder*>(doc.rootFolder()->entryForPath("d/"));
  auto check = [&] {
    for (int i = 0; i < d->countOfChildren(); ++i) {
      const QModelIndex at = tree.indexOfEntry(d->children()[i].get());
      ASSERT_TRUE(at.isValid()) << i;
      EXPECT_EQ(at.row(), i) << d->children()[i]->path().toStdString();
    }
  };
  check();
  d->insertChildren({File("d/new.txt")}, 2);
  check();
  d->removeChildrenAt(0, 3);
  check();
  for (int round = 0; round < 20; ++round) {  // freed entries' addresses are likely reused
    d->removeChildrenAt(0, 1);
    d->insertChildren({File(QString("d/r%1.txt").arg(round))}, d->countOfChildren() / 2);
    check();
  }
}

TEST_F(EntryModelsTest, TheFlatListsKeyChangesReachTheirRowsAsRowsComeAndGo) {
  for (int i = 0; i < 8; ++i) add(QString("d/f%1.txt").arg(i));
  EntryFlatModel flat(doc.rootFolder().get());
  QAbstractItemModelTester tester(&flat);
  QSignalSpy changes(&flat, &QAbstractItemModel::dataChanged);
  int64_t size = 10;
  // Every file's details change; each change names that file's row.
  auto check = [&] {
    const EntryList rows = doc.rootFolder()->subFilesOfChildren();
    changes.clear();
    for (const EntryPtr& e : rows) e->updateFromFileDetails(*Details(e->path(), ++size));
    ASSERT_EQ(changes.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
      EXPECT_EQ(changes[i][0].value<QModelIndex>().row(), i) << rows[i]->path().toStdString();
  };
  check();
  add("d/late.txt");
  check();
  auto* d = static_cast<QXZipFolder*>(doc.rootFolder()->entryForPath("d/"));
  for (int round = 0; round < 5; ++round) {
    const EntryPtr first = d->children().first();
    d->removeChildrenObject(first);
    doc.rootFolder()->removeSubFilesOfChildrenObject(first);
    add(QString("d/r%1.txt").arg(round));
    check();
  }
}

}  // namespace

namespace {

// Each key the sort compares directly (kind from its cache, the two sizes) orders the rows as the key's
// own comparison does, both ways.
TEST_F(EntryModelsTest, DirectKeysSortAsTheirComparisons) {
  add("b.txt", 30);
  add("a.zip", 10);
  add("c.txt", 20);
  add("d.png", 40);
  EntryObjectController flat(new EntryFlatModel(doc.rootFolder().get()), &sort);
  for (qint64 tag : {5, 7, 4}) {
    for (int pass = 0; pass < 2; ++pass) {
      sort.sortByMenuItemTag(tag);
      const QList<QXZipEntry*> rows = flat.arrangedObjects();
      ASSERT_EQ(rows.size(), 4);
      for (int i = 1; i < rows.size(); ++i) {
        const int c = compareEntriesByKey(*rows[i - 1], *rows[i], sort.key());
        EXPECT_TRUE(sort.ascending() ? c <= 0 : c >= 0) << tag << " " << rows[i - 1]->path().toStdString();
      }
    }
  }
}

}  // namespace

namespace {

// The lists' own proxy against Qt's sort proxy (the tree's, comparing by the same rules) over the same
// source, driven through the same calls: every key both ways (a key after another, so ties keep the
// order shown), the search's filter, rows added, sizes changed while sorted by size and rows taken
// away, on the folder shown and on every file, with names equal but for case, in several folders,
// and folders beside files. After the flat list's reset for many removals the list keeps the order it
// showed (Qt's proxy would sort the rows again from the source's order).
TEST_F(EntryModelsTest, TheListProxyOrdersRowsAsQtsSortProxy) {
  const QList<std::pair<QString, int64_t>> names = {
      {"b.TXT", 3},     {"a.txt", 2},     {"A.txt", 2},     {"B.txt", 5},      {"a.zip", 2},   {"10.txt", 1},
      {"9.txt", 1},     {"_x", 4},        {"a b.txt", 7},   {"Z.PNG", 3},      {"z.png", 3},   {"docs/a.txt", 2},
      {"Docs/A.txt", 2}, {"docs/b.txt", 9}, {"d/same.txt", 1}, {"e/same.txt", 1}, {"Ä.txt", 6},   {"f/g/same.txt", 8},
      {"c.tar.gz", 5},  {"C.TAR.GZ", 5},  {"x/", 0},        {"same.txt", 1}};
  for (const auto& [name, size] : names) {
    if (name.endsWith('/'))
      doc.rootFolder()->parentEntryByCreatingIntermediateFoldersForPath(name + "keep");
    else
      add(name, size);
  }
  const auto shown = [](QAbstractItemModel* m) {
    QList<QXZipEntry*> out;
    for (int r = 0; r < m->rowCount(); ++r) out << entryOfIndex(m->index(r, 0));
    return out;
  };
  const auto text = [](const QList<QXZipEntry*>& rows) {
    QStringList out;
    for (QXZipEntry* e : rows) out << e->path();
    return out.join(", ").toStdString();
  };
  for (bool flatList : {false, true}) {
    SCOPED_TRACE(flatList ? "every file" : "the folder shown");
    const auto makeModel = [&]() -> EntryModelBase* {
      if (flatList) return new EntryFlatModel(doc.rootFolder().get());
      auto* m = new EntryFolderModel(doc.rootFolder().get());
      m->setFolder(doc.rootFolder().get());
      return m;
    };
    std::unique_ptr<EntryModelBase> listSource(makeModel()), qtSource(makeModel());
    EntryListProxy list;
    EntrySortProxy qt;
    list.setSourceModel(listSource.get());
    qt.setSourceModel(qtSource.get());
    QAbstractItemModelTester tester(&list);
    const auto both = [&](const std::function<void(EntryArranger&)>& step) {
      step(list);
      step(qt);
    };
    const auto expectSame = [&](const char* what) {
      const QList<QXZipEntry*> a = shown(&list), b = shown(&qt);
      EXPECT_TRUE(a == b) << what << "\n  list: " << text(a) << "\n  Qt's: " << text(b);
    };
    both([](EntryArranger& p) { p.setKeepsArranging(true); });
    for (qint64 tag : {1, 5, 4, 7, 0, 2, 1, 3, 6}) {
      for (Qt::SortOrder order : {Qt::DescendingOrder, Qt::AscendingOrder}) {
        both([&](EntryArranger& p) {
          p.order().setKey(entryKeyNameForMenuItemTag(tag));
          if (p.arrangedColumn() == 0 && p.arrangedOrder() == order)
            p.arrangeAgain();
          else
            p.arrangeBy(order);
        });
        expectSame(QString("tag %1 %2").arg(tag).arg(order == Qt::AscendingOrder ? "ascending" : "descending").toUtf8());
      }
    }
    both([](EntryArranger& p) {
      p.order().setKey("uncompressedBytes");
      p.arrangeBy(Qt::DescendingOrder);
    });
    const auto filter = [](const QXZipEntry& e) { return e.filename().contains('a', Qt::CaseInsensitive); };
    both([&](EntryArranger& p) {
      if (p.order().setFilter(filter)) p.filterAgain();
    });
    expectSame("filtered");
    add("A.TXT", 2);
    add("k/a.txt", 4);
    add("zz.txt", 4);
    expectSame("rows added while filtered");
    both([](EntryArranger& p) {
      if (p.order().setFilter({})) p.filterAgain();
    });
    expectSame("filter cleared");
    int64_t size = 0;
    for (const EntryPtr& e : doc.rootFolder()->subFilesOfChildren())
      if (e->filename().startsWith('a', Qt::CaseInsensitive)) e->updateFromFileDetails(*Details(e->path(), size += 3));
    expectSame("sizes changed");
    both([](EntryArranger& p) { p.setKeepsArranging(false); });
    add("late.txt", 100);
    expectSame("a row added while the rows keep no order");
    both([](EntryArranger& p) { p.setKeepsArranging(true); });
    expectSame("sorted again");

    // Rows taken away: the folder's one by one (Qt's proxy keeps its order), every file's as one reset.
    const QList<QXZipEntry*> before = shown(&list);
    EntryList gone;
    for (const EntryPtr& e : doc.rootFolder()->subFilesOfChildren())
      if (e->filename().contains('a')) gone << e;
    QSet<const QXZipEntry*> goneSet;
    for (const EntryPtr& g : gone) goneSet.insert(g.get());
    for (const EntryPtr& g : gone) g->parent()->removeChildrenObject(g);
    doc.rootFolder()->removeSubFilesOfChildrenObjects(gone);
    QList<QXZipEntry*> expected;
    for (QXZipEntry* e : before)
      if (!goneSet.contains(e)) expected << e;
    EXPECT_TRUE(shown(&list) == expected) << "after the removal\n  list: " << text(shown(&list)) << "\n  kept: " << text(expected);
    if (!flatList) expectSame("after the removal");
    // Put the removed files back for the other model.
    for (const EntryPtr& g : gone) add(g->path(), int64_t(g->uncompressedBytes()));
  }
}

}  // namespace
