// The scan and the removal on the thread pool, as the program runs them: two tasks scanning at once
// (one with steps over the byte budget, compared by digest), each answering on the main thread with its
// own groups, results file and running-list entry; and removals of checked files while another scan
// reads the same tree, each file compared with its kept copy on the worker before it goes.
#include <QSet>
#include <QTest>

#include "core/dff/DffResultsSession.h"
#include "core/dff/DffTaskFile.h"
#include "core/dff/QXDFFGroupItem.h"
#include "core/dff/QXDFFHelper.h"
#include "core/dff/tests/DffTestSupport.h"

using namespace quova;
using qvdff::Pattern;
using qvdff::WriteFile;

namespace {

class ThreadedScan : public qvdff::DffTest {
 protected:
  void TearDown() override {
    QXDFFGroupItem::setStepByteBudget(QXDFFGroupItem::kDefaultStepByteBudget);
    DffTest::TearDown();
  }
  std::shared_ptr<QXDuplicateFileFinderOperation> Task(const QString& id, const QStringList& folders) {
    DffTaskFields t;
    t.name = "Task " + id;
    t.frequency = 7;
    t.recurse = true;
    t.targetFolders = folders;
    const QString p = path("tasks/" + id + "/" + id + ".bgt");
    WriteFile(p, DffTaskFile::write(t));
    return std::make_shared<QXDuplicateFileFinderOperation>(p);
  }
  // Copies of `kinds` distinct files (sizes 3,000 to 2,900,000 bytes) in `copies` folders below `folder`.
  void MakeTree(const QString& folder, int kinds, int copies, char seed) {
    for (int k = 0; k < kinds; ++k) {
      const QByteArray data = Pattern(k % 3 == 0 ? 2900000 : 3000 + k, char(seed + k));
      for (int c = 0; c < copies; ++c) WriteFile(path(QString("%1/c%2/f%3").arg(folder).arg(c).arg(k)), data);
    }
  }
  static QSet<QString> Groups(const QList<DffGroupPtr>& groups) {
    QSet<QString> out;
    for (const auto& g : groups) {
      QStringList names;
      for (const auto& i : g->items) names << i->filePath.section('/', -3);
      names.sort();
      out << names.join(",");
    }
    return out;
  }
  static QSet<QString> Expected(const QString& folder, int kinds, int copies) {
    QSet<QString> out;
    for (int k = 0; k < kinds; ++k) {
      QStringList names;
      for (int c = 0; c < copies; ++c) names << QString("%1/c%2/f%3").arg(folder).arg(c).arg(k);
      names.sort();
      out << names.join(",");
    }
    return out;
  }
};

TEST_F(ThreadedScan, TwoTasksAtOnceEachGetTheirOwnGroups) {
  MakeTree("a", 9, 3, 'a');
  MakeTree("b", 7, 4, 'k');
  // Steps of more than 4 MiB compare digests: task b's large groups take that path.
  QXDFFGroupItem::setStepByteBudget(4 << 20);
  auto ta = Task("1", {path("a")});
  auto tb = Task("2", {path("b"), path("b/c1")});  // overlapping folders add nothing
  QXDFFHelper::addToRunningList(ta->bgtFile);
  QXDFFHelper::addToRunningList(tb->bgtFile);
  QList<DffGroupPtr> ga, gb;
  int answers = 0;
  ta->runWithCompletionBlock([&](QList<DffGroupPtr> g, bool listed) {
    EXPECT_TRUE(listed);
    ga = g;
    ++answers;
  });
  tb->runWithCompletionBlock([&](QList<DffGroupPtr> g, bool listed) {
    EXPECT_TRUE(listed);
    gb = g;
    ++answers;
  });
  EXPECT_EQ(QXDuplicateFileFinderOperation::scansInProgress() > 0, answers < 2);
  ASSERT_TRUE(qvdff::WaitUntil([&] { return answers == 2; }));
  EXPECT_EQ(Groups(ga), Expected("a", 9, 3));
  EXPECT_EQ(Groups(gb), Expected("b", 7, 4));
  EXPECT_EQ(QXDuplicateFileFinderOperation::scansInProgress(), 0);
  EXPECT_TRUE(QXDFFHelper::runningList().isEmpty());
  EXPECT_TRUE(QFile::exists(ta->resultPath()));
  EXPECT_TRUE(QFile::exists(tb->resultPath()));
  EXPECT_EQ(notes.posted().size(), 2u);
}

TEST_F(ThreadedScan, RemovalsWhileAnotherScanReadsTheTree) {
  MakeTree("t", 8, 3, 'a');
  auto first = Task("1", {path("t")});
  bool scanned = false;
  first->runWithCompletionBlock([&](QList<DffGroupPtr>, bool) { scanned = true; });
  ASSERT_TRUE(qvdff::WaitUntil([&] { return scanned; }));
  ASSERT_EQ(first->result.size(), 8);

  DffResultsSession session(first);
  session.choose(1);  // every file but the newest of its group
  ASSERT_EQ(session.checked.size(), 16);
  // The kept file of one group is edited first: its two checked files have no duplicate left and stay.
  const DffGroupPtr edited = session.result.first();
  QStringList stay;
  for (const auto& f : edited->items) {
    if (f->selected) stay << f->filePath;
    else WriteFile(f->filePath, Pattern(f->fileSize, 'Z'));
  }
  auto second = Task("2", {path("t")});
  bool rescanned = false;
  QList<DffRemoval> outcomes;
  bool removed = false;
  session.removeChecked(DffResultsSession::Removal::Wipe, [&](QList<DffRemoval> o) {
    outcomes = o;
    removed = true;
  });
  second->runWithCompletionBlock([&](QList<DffGroupPtr>, bool) { rescanned = true; });
  EXPECT_TRUE(session.removing());
  ASSERT_TRUE(qvdff::WaitUntil([&] { return removed && rescanned; }));
  ASSERT_EQ(outcomes.size(), 16);
  QStringList kept;
  for (const DffRemoval& o : outcomes) {
    EXPECT_EQ(o.removed, !QFile::exists(o.item->filePath)) << o.item->filePath.toStdString();
    if (o.removed) continue;
    kept << o.item->filePath;
    EXPECT_EQ(o.reason, DffResultsSession::notRemovedText());
  }
  stay.sort();
  kept.sort();
  EXPECT_EQ(kept, stay);
  EXPECT_EQ(session.action.fileCount, 14);
  EXPECT_FALSE(session.removing());
  for (const auto& g : first->result) {
    int left = 0;
    for (const auto& f : g->originItems) left += QFile::exists(f->filePath) ? 1 : 0;
    EXPECT_GE(left, 1);
  }
}

}  // namespace

namespace {

// A results window closed while its removal runs: the removal ends on the worker and its answer,
// posted to the main thread, finds no session to report to.
TEST_F(ThreadedScan, ARemovalThatOutlivesItsSessionReportsToNobody) {
  MakeTree("g", 4, 2, 'g');
  auto task = Task("3", {path("g")});
  bool scanned = false;
  task->runWithCompletionBlock([&](QList<DffGroupPtr>, bool) { scanned = true; });
  ASSERT_TRUE(qvdff::WaitUntil([&] { return scanned; }));
  bool reported = false;
  {
    auto session = std::make_unique<DffResultsSession>(task);
    session->choose(1);
    ASSERT_FALSE(session->checked.isEmpty());
    session->removeChecked(DffResultsSession::Removal::Wipe, [&](QList<DffRemoval>) { reported = true; });
  }
  // The worker's files go; nothing of the gone session is touched when its answer comes.
  ASSERT_TRUE(qvdff::WaitUntil([&] {
    int left = 0;
    for (int c = 0; c < 2; ++c)
      for (int k = 0; k < 4; ++k) left += QFile::exists(path(QString("g/c%1/f%2").arg(c).arg(k))) ? 1 : 0;
    return left == 4;  // one file of every group
  }));
  QTest::qWait(300);
  EXPECT_FALSE(reported);
}

}  // namespace
