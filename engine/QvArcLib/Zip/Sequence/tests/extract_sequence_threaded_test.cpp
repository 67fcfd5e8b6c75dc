// Three-stage sequence with scripted work items: queue order in every stage, re-runs, failures injected
// in each stage at each level, skip answers, items returned after minor failures, and no hang when the
// pool holds a single item.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "QvArcLib/Zip/Sequence/QvItemPool.h"
#include "QvArcLib/Zip/Sequence/QvResourceDelegate.h"
#include "QvArcLib/Zip/Sequence/QvThreadSequence.h"
#include "QvArcLib/Zip/Sequence/QvValueLock.h"
#include "QvArcLib/Zip/Sequence/QvWorkItem.h"
#include "QvLib/FidString.h"

using namespace QvArcLib;
using QvLib::QvErrorInfo;
using QvLib::QvErrorLevel;

namespace {

// Drives the real stage threads with fake items whose behaviour is looked up by member number in a
// table of faults. RunSequence plays the owner: it takes items from a pool, gives each a member,
// queues them and finishes with a terminal item. The items record each stage they enter in the
// shared Script and then throw, ask for another run or do nothing. After the threads are joined,
// the tests compare those records, the parked member and the number of items back in the pool. The
// last tests use the value lock, the permit counter and the queues directly.
struct Fault {
  int stage;  // QvThreadSequence::Stage, 3 = throw a non-engine exception in prepare
  int code;
  QvErrorLevel level;
  // Answer that ContinueWithNext gives when this member fails.
  bool skip = false;
  // Number of extra runs the member asks for in the process stage.
  int again = 0;
};

// Shared by the three stage threads of a run: the mutex guards seen, and the counters are atomic.
// faults is read without a lock, so it must be filled before the run starts.
struct Script {
  std::mutex mutex;
  std::vector<int> seen[3];
  std::map<int, Fault> faults;
  std::atomic<int> minorSkips{0};
  std::atomic<int> skipped{0};
};

class FakeItem : public QvWorkItem {
 public:
  FakeItem(QvItemPool<FakeItem>& pool, Script& script) : QvWorkItem(nullptr), pool_(pool), script_(script) {}
  // Items are reused, so everything left from the previous member is cleared here. Reset also
  // clears the terminal mark, so SetTerminal has to be called after this.
  void SetContext(int member) {
    Reset();
    member_ = member;
    againLeft_ = 0;
    auto it = script_.faults.find(member);
    if (it != script_.faults.end()) againLeft_ = it->second.again;
  }
  void Prepare() override { Step(QvThreadSequence::kPrepare); }
  void Process(bool& again) override {
    Step(QvThreadSequence::kProcess);
    if (againLeft_ > 0) {
      --againLeft_;
      again = true;
    }
  }
  void CleanUp() override { Step(QvThreadSequence::kCleanUp); }
  void WriteStatusLine() override {}
  void ReturnToWorkPool() override { pool_.AddTo(this); }
  void SetWorkPoolError(bool e) override { pool_.SetError(e); }
  bool ContinueWithNext(QvErrorInfo) override {
    auto it = script_.faults.find(member_);
    bool skip = it != script_.faults.end() && it->second.skip;
    if (skip) ++script_.skipped;
    return skip;
  }
  void SkipAfterMinorFailure(const QvErrorInfo& e) override {
    ++script_.minorSkips;
    QvWorkItem::SkipAfterMinorFailure(e);
  }
  int member_ = -1;

 private:
  // Records the member before any throw, so a failing member still shows up in the list of the
  // stage where it failed.
  void Step(int stage) {
    {
      std::lock_guard<std::mutex> lock(script_.mutex);
      script_.seen[stage].push_back(member_);
    }
    auto it = script_.faults.find(member_);
    if (it == script_.faults.end()) return;
    // Stage 3 equals no real stage, so such a fault acts only here; the sequence records an
    // exception that is no QvError as 38, fatal.
    if (it->second.stage == 3 && stage == QvThreadSequence::kPrepare) throw std::runtime_error("injected");
    if (it->second.stage != stage) return;
    switch (it->second.level) {
      case QvLib::kQvLevelNone: throw QvLib::QvNoError(it->second.code);
      case QvLib::kQvLevelWarning: throw QvLib::QvWarning(it->second.code);
      case QvLib::kQvLevelCorrectable: throw QvLib::QvCorrectableError(it->second.code);
      case QvLib::kQvLevelSevere: throw QvLib::QvSevereError(it->second.code);
      default: throw QvLib::QvFatalError(it->second.code);
    }
  }
  QvItemPool<FakeItem>& pool_;
  Script& script_;
  int againLeft_ = 0;
};

struct RunResult {
  bool ownerStopped = false;
  QvErrorInfo failed;
  int failedMember = -1;
  int poolSize = 0;
};

RunResult RunSequence(Script& script, int members, int items) {
  RunResult run;
  QvItemPool<FakeItem> pool;
  for (int i = 0; i < items; ++i) pool.AddTo(new FakeItem(pool, script));
  QvSinglePoolGroup<FakeItem> group(pool);
  {
    // Declared in an inner block, so the sequence is destroyed, with the items left in its queues,
    // while the pool and group still exist.
    QvThreadSequence seq;
    seq.SetPoolGroup(&group);
    seq.StartThreads();
    // One round more than there are members: with 40 members, rounds 0 to 39 queue members and
    // round 40 queues the terminal item as member -1.
    for (int m = 0; m <= members; ++m) {
      FakeItem* item = pool.GetFrom();
      if (item == nullptr) {
        // Flags the prepare queue, so that a prepare thread still waiting for input ends and the
        // join below returns.
        seq.SetError(true);
        pool.SetError(true);
        run.ownerStopped = true;
        break;
      }
      item->SetContext(m == members ? -1 : m);
      item->SetTerminal(m == members);
      seq.EnqueueForSequence(item);
      // Returned items join at the back, so the front entry is still this one. With a pool of one,
      // a fast run can leave the item listed twice for a moment, and this drops the older entry.
      pool.RemoveFront();
    }
    seq.WaitForThreadsToStop();
    // Front would block on an empty queue, so the size is checked first. The error and member are
    // copied out because the parked item is deleted together with the sequence.
    if (seq.FailedItems().Size() > 0) {
      seq.FailedItems().SetError(false);
      auto* item = static_cast<FakeItem*>(seq.FailedItems().Front());
      run.failed = item->ErrorInfo();
      run.failedMember = item->member_;
    }
  }
  run.poolSize = pool.Size();
  return run;
}

std::vector<int> Upto(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

}  // namespace

TEST(ExtractSequence, EveryStageSeesMembersInQueueOrder) {
  Script script;
  RunResult run = RunSequence(script, 300, 4);
  EXPECT_FALSE(run.ownerStopped);
  EXPECT_EQ(run.failedMember, -1);
  // All four items are back, including the one that was terminal.
  EXPECT_EQ(run.poolSize, 4);
  for (auto& seen : script.seen) EXPECT_EQ(seen, Upto(300));
}

TEST(ExtractSequence, EmptyRunPassesTheTerminalItem) {
  Script script;
  RunResult run = RunSequence(script, 0, 2);
  EXPECT_FALSE(run.ownerStopped);
  EXPECT_EQ(run.poolSize, 2);
}

TEST(ExtractSequence, AgainRunsTheItemBeforeLaterOnes) {
  Script script;
  // Stage -1 matches no stage, so nothing is thrown and only the two extra runs count, which puts
  // member 5 in the process list three times.
  script.faults[5] = Fault{-1, 0, QvLib::kQvLevelNone, false, 2};
  RunSequence(script, 10, 3);
  std::vector<int> want = {0, 1, 2, 3, 4, 5, 5, 5, 6, 7, 8, 9};
  EXPECT_EQ(script.seen[QvThreadSequence::kProcess], want);
}

// A stopping failure in any stage parks that member with its error and ends the run without a hang.
TEST(ExtractSequence, StoppingFailureInEachStageParksTheItem) {
  // The correctable failure in prepare and the warning in clean-up lie exactly on the stop level,
  // so they check that the level itself stops the run.
  struct Case {
    int stage;
    QvErrorLevel level;
    int code;
    QvErrorLevel wantLevel;
    int wantCode;
  } cases[] = {
      {QvThreadSequence::kPrepare, QvLib::kQvLevelSevere, 247, QvLib::kQvLevelSevere, 247},
      {QvThreadSequence::kPrepare, QvLib::kQvLevelCorrectable, 20, QvLib::kQvLevelCorrectable, 20},
      {QvThreadSequence::kProcess, QvLib::kQvLevelFatal, 12, QvLib::kQvLevelFatal, 12},
      {QvThreadSequence::kCleanUp, QvLib::kQvLevelSevere, 248, QvLib::kQvLevelSevere, 248},
      {QvThreadSequence::kCleanUp, QvLib::kQvLevelWarning, 220, QvLib::kQvLevelWarning, 220},
      {3, QvLib::kQvLevelFatal, 0, QvLib::kQvLevelFatal, 38},
  };
  for (const Case& c : cases) {
    // With one item the owner is waiting for the item that gets parked, and only the pool's error
    // flag can wake it; with more, later members may be under way when member 7 fails.
    for (int items : {1, 3, 16}) {
      Script script;
      script.faults[7] = Fault{c.stage, c.code, c.level};
      RunResult run = RunSequence(script, 40, items);
      SCOPED_TRACE(testing::Message() << "stage " << c.stage << " items " << items);
      EXPECT_EQ(run.failedMember, 7);
      EXPECT_EQ(run.failed.id, c.wantCode);
      EXPECT_EQ(run.failed.level, c.wantLevel);
      // Nothing after the failed member reaches the clean-up stage.
      for (int m : script.seen[QvThreadSequence::kCleanUp]) EXPECT_LE(m, 7);
    }
  }
}

// Minor failures in prepare and process skip the member; the item comes back even with a pool of one.
TEST(ExtractSequence, MinorFailuresReturnTheItemToItsPool) {
  for (int stage : {QvThreadSequence::kPrepare, QvThreadSequence::kProcess}) {
    for (QvErrorLevel level : {QvLib::kQvLevelNone, QvLib::kQvLevelWarning}) {
      Script script;
      // Members 0, 2 and so on up to 28 fail, which makes 15 minor skips and leaves the 15 odd
      // members to reach clean-up. If one failure kept the only item, the owner would wait
      // forever.
      for (int m = 0; m < 30; m += 2) script.faults[m] = Fault{stage, 220, level};
      RunResult run = RunSequence(script, 30, 1);
      EXPECT_FALSE(run.ownerStopped);
      EXPECT_EQ(run.failedMember, -1);
      EXPECT_EQ(run.poolSize, 1);
      EXPECT_EQ(script.minorSkips.load(), 15);
      std::vector<int> odd;
      for (int m = 1; m < 30; m += 2) odd.push_back(m);
      EXPECT_EQ(script.seen[QvThreadSequence::kCleanUp], odd);
    }
  }
}

TEST(ExtractSequence, SkippedSevereFailureGoesOn) {
  Script script;
  script.faults[3] = Fault{QvThreadSequence::kProcess, 247, QvLib::kQvLevelSevere, true};
  script.faults[4] = Fault{QvThreadSequence::kCleanUp, 248, QvLib::kQvLevelSevere, true};
  RunResult run = RunSequence(script, 12, 2);
  EXPECT_EQ(run.failedMember, -1);
  EXPECT_EQ(script.skipped.load(), 2);
  EXPECT_EQ(run.poolSize, 2);
  // Member 3 is skipped in process and never reaches clean-up, while member 4 is recorded there
  // before it throws, so 11 of the 12 remain.
  EXPECT_EQ(script.seen[QvThreadSequence::kCleanUp].size(), 11u);
}

TEST(ExtractSequence, ValueLockSerialisesEqualNames) {
  QvLib::QvValueLock<QvLib::FidString> lock;
  std::atomic<int> inside{0};
  std::atomic<int> worst{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      // Odd and even threads use different spellings that FidString treats as equal, so all six
      // compete for one value.
      QvLib::FidString name(t % 2 ? L"Dir/File.TXT" : L"dir\\file.txt");
      for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(lock.Lock(name));
        int now = ++inside;
        // Test and store are separate steps, which is enough while the lock admits one thread at a
        // time; a second thread inside could raise worst to 2.
        if (now > worst) worst = now;
        --inside;
        lock.Unlock(name);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(worst.load(), 1);
  lock.UnlockAll();
  // Nobody holds this name, so the refusal comes from UnlockAll alone.
  EXPECT_FALSE(lock.Lock(QvLib::FidString(L"never")));
}

TEST(ExtractSequence, ResourceDelegateHasOnePermit) {
  QvLib::QvResourceDelegate slot;
  std::atomic<int> inside{0}, worst{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        slot.Acquire();
        int now = ++inside;
        if (now > worst) worst = now;
        --inside;
        slot.Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(worst.load(), 1);
}

TEST(ExtractSequence, QueueInErrorAnswersNullAndDeletesItsItems) {
  Script script;
  QvItemPool<FakeItem> pool;
  auto* queue = new QvWorkQueue;
  queue->AddToBack(new FakeItem(pool, script));
  queue->SetError(true);
  EXPECT_EQ(queue->Front(), nullptr);
  // The error flag hides the item but does not remove it, so the queue still has it to delete.
  EXPECT_EQ(queue->Size(), 1);
  delete queue;  // ASan reports a leak if the item is not deleted
  pool.AddTo(new FakeItem(pool, script));
  pool.SetError(true);
  // The pool holds an item here, so the null comes from the flag and not from an empty list.
  EXPECT_EQ(pool.GetFrom(), nullptr);
}
