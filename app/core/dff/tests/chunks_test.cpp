// Found files and their groups: chunk ranges, the steps that split a size group by chunk content (three
// 3,000,000-byte files of which one differs in its last byte; two pairs of whole-chunk size with their
// extra empty step), files that vanish or shrink before they are read, and the same on a local-folder
// cloud account with its range requests counted; the item record both ways; the scan letting go of
// the groups and files it has done with.
#include <QJsonArray>
#include <QJsonDocument>
#include <unistd.h>

#include "core/dff/DuplicateScan.h"
#include "core/dff/QXDFFGroupItem.h"
#include "core/dff/tests/DffTestSupport.h"

using namespace quova;
using qvdff::Pattern;
using qvdff::WriteFile;
using qvdff::ReadFile;

namespace {

class Chunks : public qvdff::DffTest {
 protected:
  // A, B equal; C differs in its last byte.
  void MakeABC(const QString& folder) {
    QByteArray a = Pattern(3000000);
    QByteArray c = a;
    c[c.size() - 1] = char(c[c.size() - 1] ^ 1);
    WriteFile(path(folder + "/A"), a);
    WriteFile(path(folder + "/B"), a);
    WriteFile(path(folder + "/C"), c);
  }
  // Pairs P1, P2 and Q1, Q2 of two chunks each, the pairs differing in chunk 0.
  void MakePairs(const QString& folder) {
    WriteFile(path(folder + "/P1"), Pattern(2621440, 'p'));
    WriteFile(path(folder + "/P2"), Pattern(2621440, 'p'));
    WriteFile(path(folder + "/Q1"), Pattern(2621440, 'q'));
    WriteFile(path(folder + "/Q2"), Pattern(2621440, 'q'));
  }
  static QStringList Names(const QList<DffItemPtr>& items) {
    QStringList out;
    for (const auto& i : items) out << QFileInfo(i->isCloudFile ? i->displayName() : i->filePath).fileName();
    return out;
  }
  QList<DffItemPtr> Local(const QStringList& names, const QString& folder) {
    QList<DffItemPtr> out;
    for (const QString& n : names) out << QXDFFItem::localFile(path(folder + "/" + n));
    return out;
  }
  QList<DffItemPtr> Cloud(const QStringList& names, const QString& folder) {
    QList<DffItemPtr> out;
    for (const QString& n : names)
      out << QXDFFItem::cloudFile(Stratoline::AsCloudFile(Entry(folder + "/" + n)), account, "Dropbox", "Dropbox(a@b.c)/" + folder + "/" + n);
    return out;
  }

  // The steps of the ABC case, whatever kind of file.
  void ExpectABCSteps(const QList<DffItemPtr>& files) {
    auto g = QXDFFGroupItem::make(files, 3000000, 0);
    g->classify();
    ASSERT_EQ(g->groupedByDataGroupItems.size(), 1);
    EXPECT_FALSE(g->finished);
    auto g1 = g->groupedByDataGroupItems[0];
    EXPECT_EQ(g1->partialIndex, 1);
    EXPECT_EQ(Names(g1->items), (QStringList{"A", "B", "C"}));
    g1->classify();
    ASSERT_EQ(g1->groupedByDataGroupItems.size(), 1);
    EXPECT_FALSE(g1->finished);
    auto g2 = g1->groupedByDataGroupItems[0];
    EXPECT_EQ(g2->partialIndex, 2);
    g2->classify();
    EXPECT_TRUE(g2->finished);
    ASSERT_EQ(g2->groupedByDataGroupItems.size(), 1);
    EXPECT_EQ(g2->groupedByDataGroupItems[0]->partialIndex, 3);
    EXPECT_EQ(Names(g2->groupedByDataGroupItems[0]->items), (QStringList{"A", "B"}));
    EXPECT_EQ(Names(g2->abandenItems), (QStringList{"C"}));
  }
  void ExpectPairSteps(const QList<DffItemPtr>& files) {
    auto g = QXDFFGroupItem::make(files, 2621440, 0);
    g->classify();
    ASSERT_EQ(g->groupedByDataGroupItems.size(), 2);
    EXPECT_FALSE(g->finished);
    for (const auto& pair : g->groupedByDataGroupItems) {
      EXPECT_EQ(pair->partialIndex, 1);
      pair->classify();  // chunk 1: 2 * chunk = the size, not past it
      EXPECT_FALSE(pair->finished);
      ASSERT_EQ(pair->groupedByDataGroupItems.size(), 1);
      auto last = pair->groupedByDataGroupItems[0];
      EXPECT_EQ(last->partialIndex, 2);
      last->classify();  // the empty chunk 2
      EXPECT_TRUE(last->finished);
      ASSERT_EQ(last->groupedByDataGroupItems.size(), 1);
      EXPECT_EQ(last->groupedByDataGroupItems[0]->items.size(), 2);
    }
  }
};

TEST_F(Chunks, RangesOfTheChunks) {
  const struct {
    qint64 size, index;
    DffChunkRange range;
  } cases[] = {
      {3000000, 0, {0, 1310720}},        {3000000, 1, {1310720, 1310720}}, {3000000, 2, {2621440, 378560}},
      {2621440, 1, {1310720, 1310720}},  {2621440, 2, {2621440, 0}},       {1310720, 0, {0, 1310720}},
      {5, 0, {0, 5}},                    {5, 1, {1310720, 0}},             {0, 0, {0, 0}},
  };
  for (const auto& c : cases) {
    auto local = QXDFFItem::localFile("/nowhere", c.size);
    EXPECT_EQ(local->chunkRange(c.index), c.range) << c.size << " " << c.index;
    auto cloud = QXDFFItem::cloudFile(nullptr, nullptr, "Dropbox", "x");
    cloud->fileSize = c.size;
    EXPECT_EQ(cloud->chunkRange(c.index), c.range) << "cloud " << c.size << " " << c.index;
  }
}

TEST_F(Chunks, LocalStepsSplitByContent) {
  MakeABC("abc");
  ExpectABCSteps(Local({"A", "B", "C"}, "abc"));
  MakePairs("pairs");
  ExpectPairSteps(Local({"P1", "Q1", "P2", "Q2"}, "pairs"));
}

TEST_F(Chunks, StepsOverTheByteBudgetSplitTheSame) {
  // Chunks compared by their digests once a step would hold more than the budget.
  QXDFFGroupItem::setStepByteBudget(1);
  MakeABC("abc");
  ExpectABCSteps(Local({"A", "B", "C"}, "abc"));
  MakePairs("pairs");
  ExpectPairSteps(Local({"P1", "Q1", "P2", "Q2"}, "pairs"));
  // An unreadable file still pairs with nothing.
  WriteFile(path("small/x"), "0123456789");
  auto g = QXDFFGroupItem::make({QXDFFItem::localFile(path("small/x")), QXDFFItem::localFile(path("small/gone"), 10)}, 10, 0);
  g->classify();
  EXPECT_TRUE(g->groupedByDataGroupItems.isEmpty());
  EXPECT_EQ(g->abandenItems.size(), 2);
  QXDFFGroupItem::setStepByteBudget(QXDFFGroupItem::kDefaultStepByteBudget);
}

// A scan holds only what is still to be read and what it found: the step groups and a file that
// dropped out are freed as the steps go, and the found group is its files' parent.
TEST_F(Chunks, TheScanLetsGoOfWhatItHasDoneWith) {
  MakeABC("r");
  QList<DffItemPtr> files = Local({"A", "B", "C"}, "r");
  const std::weak_ptr<QXDFFItem> c = files[2];
  QList<DffGroupPtr> sizes = DuplicateScan::groupItemsBySize(files);
  ASSERT_EQ(sizes.size(), 1);
  const std::weak_ptr<QXDFFGroupItem> sizeGroup = sizes[0];
  const std::weak_ptr<QXDFFGroupItem> firstStep = [&] {
    sizes[0]->classify();  // chunk 0 by hand, so the sub-group can be watched
    return std::weak_ptr<QXDFFGroupItem>(sizes[0]->groupedByDataGroupItems.value(0));
  }();
  QList<DffGroupPtr> rest = sizes[0]->groupedByDataGroupItems;
  sizes.clear();
  files.clear();
  EXPECT_TRUE(sizeGroup.expired());
  const QList<DffGroupPtr> groups = DuplicateScan::classify(std::move(rest));
  ASSERT_EQ(groups.size(), 1);
  EXPECT_EQ(Names(groups[0]->items), (QStringList{"A", "B"}));
  EXPECT_TRUE(firstStep.expired());
  EXPECT_TRUE(c.expired());
  for (const auto& f : groups[0]->items) EXPECT_EQ(f->parent, groups[0].get());
}

TEST_F(Chunks, FilesThatVanishOrShrinkDropOut) {
  MakeABC("abc");
  WriteFile(path("abc/D"), ReadFile(path("abc/A")));
  WriteFile(path("abc/E"), ReadFile(path("abc/A")));
  const auto files = Local({"A", "B", "C", "D", "E"}, "abc");
  ASSERT_EQ(::unlink(QFile::encodeName(path("abc/D")).constData()), 0);
  ASSERT_TRUE(QFile::resize(path("abc/E"), 2000000));
  auto g = QXDFFGroupItem::make(files, 3000000, 0);
  g->classify();  // E's chunk 0 still reads
  ASSERT_EQ(g->groupedByDataGroupItems.size(), 1);
  EXPECT_EQ(Names(g->abandenItems), (QStringList{"D"}));
  auto g1 = g->groupedByDataGroupItems[0];
  g1->classify();  // E is short in chunk 1
  EXPECT_EQ(Names(g1->abandenItems), (QStringList{"E"}));
  // Two unreadable files of one size are no pair.
  auto gone = QXDFFGroupItem::make({QXDFFItem::localFile(path("x"), 10), QXDFFItem::localFile(path("y"), 10)}, 10, 0);
  gone->classify();
  EXPECT_TRUE(gone->groupedByDataGroupItems.isEmpty());
  EXPECT_EQ(gone->abandenItems.size(), 2);
}

TEST_F(Chunks, CloudStepsAskForExactlyTheChunksBytes) {
  Account();
  MakeABC("account/abc");
  int before = account->requestCount(Stratoline::LocalFolderService::Op::DownloadRange);
  ExpectABCSteps(Cloud({"A", "B", "C"}, "abc"));
  EXPECT_EQ(account->requestCount(Stratoline::LocalFolderService::Op::DownloadRange) - before, 9);
  MakePairs("account/pairs");
  before = account->requestCount(Stratoline::LocalFolderService::Op::DownloadRange);
  ExpectPairSteps(Cloud({"P1", "Q1", "P2", "Q2"}, "pairs"));
  // Chunks 0 and 1 of four files; none for the empty chunk.
  EXPECT_EQ(account->requestCount(Stratoline::LocalFolderService::Op::DownloadRange) - before, 8);
  // A file gone from the account drops out; a local and a cloud copy pair up.
  WriteFile(path("abc/A"), ReadFile(path("account/abc/A")));
  auto mixed = Cloud({"A", "B"}, "abc");
  mixed << QXDFFItem::localFile(path("abc/A"));
  ASSERT_TRUE(QFile::remove(path("account/abc/B")));
  auto g = QXDFFGroupItem::make(mixed, 3000000, 0);
  g->classify();
  ASSERT_EQ(g->groupedByDataGroupItems.size(), 1);
  EXPECT_EQ(g->groupedByDataGroupItems[0]->items.size(), 2);
  EXPECT_EQ(g->abandenItems.size(), 1);
}

TEST_F(Chunks, ItemRecordsBothWays) {
  WriteFile(path("a.txt"), "hello");
  auto local = QXDFFItem::localFile(path("a.txt"));
  EXPECT_EQ(local->fileSize, 5);
  const QJsonObject lo = QJsonDocument::fromJson(local->encode().toUtf8()).object();
  EXPECT_EQ(lo, (QJsonObject{{"filePath", path("a.txt")}, {"isCloudFile", false}, {"fileSize", 5}}));
  Account();
  WriteFile(path("account/d/f.bin"), "12345678");
  auto cloud = QXDFFItem::cloudFile(Stratoline::AsCloudFile(Entry("d/f.bin")), account, "Dropbox", "Dropbox(a@b.c)/d/f.bin");
  const QJsonObject co = QJsonDocument::fromJson(cloud->encode().toUtf8()).object();
  EXPECT_EQ(co.value("cloudFileId").toString().toStdString(), Entry("d/f.bin")->entryId());
  EXPECT_EQ(co.value("cloudFilePID").toString().toStdString(), Entry("d")->entryId());
  EXPECT_EQ(co.value("cloudIdentifier").toString(), "acct");
  EXPECT_EQ(co.value("fileSize").toInteger(), 8);
  EXPECT_EQ(co.value("cloudFileDisplayName").toString(), "Dropbox(a@b.c)/d/f.bin");
  auto linkora = QXDFFItem::cloudFile(Stratoline::AsCloudFile(Entry("d/f.bin")), account, "Linkora", "Linkora/d/f.bin");
  EXPECT_FALSE(linkora->record().contains("cloudIdentifier"));
  // Read back: a stored cloud file keeps its record, names itself by it, and counts as the newest.
  auto stored = QXDFFItem::fromRecord(co);
  EXPECT_TRUE(stored->isCloudFile);
  EXPECT_EQ(stored->displayName(), "Dropbox(a@b.c)/d/f.bin");
  EXPECT_LE(qAbs(stored->modificationDate().secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(stored->record(), co);
  auto back = QXDFFItem::fromRecord(lo);
  EXPECT_EQ(back->filePath, path("a.txt"));
  EXPECT_FALSE(back->isCloudFile);
  // A group of files that encode to nothing has an empty list.
  auto g = QXDFFGroupItem::make({}, 0, 0);
  EXPECT_EQ(QJsonDocument::fromJson(g->encode().toUtf8()).object(), (QJsonObject{{"items", QJsonArray()}}));
}

}  // namespace
