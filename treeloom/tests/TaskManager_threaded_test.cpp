// The task model and the task manager with items whose transfers the test finishes by hand or from other
// threads: first in first out, at most four running, cancelling, group completion and progress, the
// limit, and owners that delete their tasks from the completion callback.
#include <random>

#include "TreeloomTestSupport.h"
#include "treeloom/TaskGroup.h"
#include "treeloom/TaskItem.h"
#include "treeloom/TaskManager.h"

using namespace Treeloom;
using namespace qvtest;

namespace {

// Runs the task manager with fake transfers that stay open until their stored finish function is
// called, so a test decides when a slot becomes free. PrepareToStart queues an item; once there is
// room the manager calls _mExecute, which keeps the finish function and records the id in
// g_startOrder. Finishing an item completes it, lets the next one start and, for the last item of
// a group, completes the group. Queue and limit are shared by the tests, so TearDown checks that
// nothing is left running or waiting and that the limit is four again.
std::mutex g_orderMutex;
std::vector<int> g_startOrder;

class FakeItem : public TaskItem {
 public:
  FakeItem(int id, int64_t size, TaskCompletionCallback completion = nullptr)
      : TaskItem(nullptr, std::move(completion), nullptr), id(id), size(size) {}
  // Called from the most derived destructor, while this class's members and overrides still exist;
  // in the base destructor they would already be gone.
  ~FakeItem() override { Retire(); }

  int64_t TotalSize() override { return size; }
  // Only keeps finish and returns, so the item goes on holding its slot. The function is stored
  // before started is set and before onStart runs, because both tell others that it can be
  // fetched.
  void _mExecute(std::function<void()> finish) override {
    {
      std::lock_guard<std::mutex> lock(m);
      _finish = finish;
    }
    {
      std::lock_guard<std::mutex> lock(g_orderMutex);
      g_startOrder.push_back(id);
    }
    started = true;
    // Runs with neither mutex held: hooks call FinishFunction, which locks m again, and a
    // std::mutex must not be locked twice by one thread.
    if (onStart) onStart(this);
  }
  // Finishes at once, so cancelling a running item frees its slot before Cancel returns.
  void _mCancel() override {
    cancelCalls++;
    Finish();
  }
  // Returns a copy, which tests keep and call even after the item has been deleted.
  std::function<void()> FinishFunction() {
    std::lock_guard<std::mutex> lock(m);
    return _finish;
  }
  // The function is called after the lock is released: finishing may run a completion that deletes
  // this item, and its mutex with it. Before the item has started there is no function and nothing
  // happens.
  void Finish() {
    auto f = FinishFunction();
    if (f) f();
  }
  // Only records the code; the item stays open until Finish is called.
  void Fail(int32_t code) { SetResult(code); }

  int id;
  int64_t size;
  std::mutex m;
  std::function<void()> _finish;
  std::atomic<bool> started{false};
  std::atomic<int> cancelCalls{0};
  // Must be set before PrepareToStart, since the item may start within that call. It runs on
  // whichever thread starts the item.
  std::function<void(FakeItem*)> onStart;
};

class TreeloomTaskManager : public ::testing::Test {
 protected:
  void SetUp() override {
    std::lock_guard<std::mutex> lock(g_orderMutex);
    g_startOrder.clear();
  }
  void TearDown() override {
    // A wait and not a plain check, because other threads may still be on their way out of a
    // finish call.
    EXPECT_TRUE(WaitFor([] { return TaskManager::RunningCount() == 0; }, std::chrono::seconds(5)));
    EXPECT_EQ(TaskManager::WaitingCount(), 0u);
    EXPECT_EQ(TaskManager::max_concurrency(), 4);
  }
  std::vector<int> Order() {
    std::lock_guard<std::mutex> lock(g_orderMutex);
    return g_startOrder;
  }
};

TEST_F(TreeloomTaskManager, FourRunAndTheFifthStartsWhenOneCompletes) {
  std::atomic<int> completions{0};
  std::vector<std::unique_ptr<FakeItem>> items;
  for (int i = 0; i < 5; ++i) items.push_back(std::make_unique<FakeItem>(i, 10, [&](Task*) { completions++; }));
  for (auto& item : items) item->PrepareToStart();
  // Starting happens inside PrepareToStart, so the counts can be read without waiting.
  EXPECT_EQ(TaskManager::RunningCount(), 4u);
  EXPECT_EQ(TaskManager::WaitingCount(), 1u);
  EXPECT_FALSE(items[4]->started);
  items[0]->Finish();
  // The next item is started by the thread that finishes the previous one, before Finish returns.
  EXPECT_TRUE(items[4]->started);
  EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(TaskManager::GetFirstStartChildTaskItem(items[4].get()), items[4].get());
  for (int i = 1; i < 5; ++i) items[i]->Finish();
  items[2]->Finish();  // a second finish changes nothing
  EXPECT_EQ(completions, 5);
  for (auto& item : items) {
    EXPECT_TRUE(item->completed);
    EXPECT_FALSE(item->executing);
    EXPECT_EQ(item->Result(), 0);
  }
}

TEST_F(TreeloomTaskManager, NeverMoreThanFourAtOnceAndFirstInFirstOut) {
  constexpr int kItems = 300;
  std::atomic<int> running{0}, maxRunning{0}, completions{0};
  std::vector<std::unique_ptr<FakeItem>> items;
  for (int i = 0; i < kItems; ++i) {
    auto item = std::make_unique<FakeItem>(i, 1, [&](Task*) { completions++; });
    item->onStart = [&, i](FakeItem* it) {
      int now = ++running;
      int seen = maxRunning.load();
      // Raises the maximum without a lock. When another thread gets in between, the failed
      // exchange reloads seen and the comparison is made again.
      while (now > seen && !maxRunning.compare_exchange_weak(seen, now)) {
      }
      auto finish = it->FinishFunction();
      std::thread([&running, finish, i] {
        std::this_thread::sleep_for(std::chrono::microseconds(50 + (i * 37) % 400));
        // Must come before finish(), which can start the next item on this very thread. The other
        // way round that item would be counted together with this one, and five would show up with
        // only four running.
        running--;
        finish();
      }).detach();
    };
    items.push_back(std::move(item));
  }
  for (auto& item : items) item->PrepareToStart();
  ASSERT_TRUE(WaitFor([&] { return completions == kItems; }));
  EXPECT_LE(maxRunning, 4);
  // Shows that transfers really overlap; strictly one at a time would pass the check for four.
  EXPECT_GE(maxRunning, 2);
  auto order = Order();
  ASSERT_EQ(order.size(), size_t(kItems));
  // Each item started once (two threads that picked neighbours may enter their transfers in either
  // order, so the strict order is checked below, one completion at a time).
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < kItems; ++i) EXPECT_EQ(sorted[i], i);
  // The last completion can be counted before its finish call is over, so the test waits until no
  // slot is held before items and counters go away.
  ASSERT_TRUE(WaitFor([] { return TaskManager::RunningCount() == 0; }));
}

TEST_F(TreeloomTaskManager, ItemsStartInTheOrderTheyWereQueued) {
  constexpr int kItems = 50;
  std::vector<std::unique_ptr<FakeItem>> items;
  for (int i = 0; i < kItems; ++i) items.push_back(std::make_unique<FakeItem>(i, 1));
  // Queued in a shuffled order of creation: the queue order is what counts.
  std::vector<int> queueOrder(kItems);
  // 17 and 50 have no common factor, so each index comes up exactly once: 0, 17, 34, 1, 18 and so
  // on.
  for (int i = 0; i < kItems; ++i) queueOrder[i] = (i * 17) % kItems;
  for (int i : queueOrder) items[i]->PrepareToStart();
  for (int done = 0; done < kItems; ++done) {
    ASSERT_LE(TaskManager::RunningCount(), 4u);
    // Finishing in queue order always hits a running item, and each finish makes room for exactly
    // one more, so the recorded starts have a single possible order.
    items[queueOrder[done]]->Finish();
  }
  EXPECT_EQ(Order(), queueOrder);
}

TEST_F(TreeloomTaskManager, AnEmptyGroupCompletesAtOnce) {
  std::atomic<int> completions{0};
  TaskGroup group(nullptr, [&](Task*) { completions++; }, nullptr, nullptr);
  group.PrepareToStart();
  EXPECT_TRUE(group.completed);
  EXPECT_EQ(completions, 1);
  // With no items there is no size to divide by, and the finished group must still report 1.
  EXPECT_FLOAT_EQ(group.Progress(), 1.0f);
  EXPECT_EQ(group.TotalItemCount(), 0);
}

TEST_F(TreeloomTaskManager, CancellingAWaitingGroupLetsTheOtherTransferGoOn) {
  std::atomic<int> itemCompletions{0}, aDone{0}, bDone{0};
  auto* a = new TaskGroup(nullptr, [&](Task*) { aDone++; }, nullptr, nullptr);
  auto* b = new TaskGroup(nullptr, [&](Task*) { bDone++; }, nullptr, nullptr);
  std::vector<FakeItem*> aItems, bItems;
  for (int i = 0; i < 4; ++i) {
    aItems.push_back(new FakeItem(i, 5, [&](Task*) { itemCompletions++; }));
    // The group takes over its items: the test deletes only the groups, and looks at the items
    // before that.
    a->AddSubTask(aItems.back());
  }
  for (int i = 0; i < 3; ++i) {
    bItems.push_back(new FakeItem(10 + i, 5, [&](Task*) { itemCompletions++; }));
    b->AddSubTask(bItems.back());
  }
  a->PrepareToStart();
  b->PrepareToStart();
  // The four items of a fill all slots, which leaves the three of b waiting.
  EXPECT_EQ(TaskManager::RunningCount(), 4u);
  EXPECT_EQ(TaskManager::WaitingCount(), 3u);
  // Cancelling the waiting transfer: its items leave the queue without completion callbacks.
  b->Cancel();
  EXPECT_EQ(bDone, 1);
  EXPECT_TRUE(b->completed);
  EXPECT_EQ(b->Result(), kTaskErrorCancelled);
  EXPECT_EQ(TaskManager::WaitingCount(), 0u);
  // The items count as completed although they never ran.
  for (auto* item : bItems) {
    EXPECT_TRUE(item->completed);
    EXPECT_FALSE(item->started);
  }
  b->Cancel();
  EXPECT_EQ(bDone, 1);
  delete b;

  // Cancelling a running transfer frees its slots for a transfer that waits.
  auto* c = new TaskGroup(nullptr, nullptr, nullptr, nullptr);
  std::vector<FakeItem*> cItems;
  for (int i = 0; i < 2; ++i) {
    cItems.push_back(new FakeItem(20 + i, 5));
    c->AddSubTask(cItems.back());
  }
  c->PrepareToStart();
  EXPECT_FALSE(cItems[0]->started);
  a->Cancel();
  EXPECT_EQ(aDone, 1);
  // Each running item is told to cancel once, even though it finishes from inside that call.
  for (auto* item : aItems) EXPECT_EQ(item->cancelCalls, 1);
  EXPECT_TRUE(cItems[0]->started && cItems[1]->started);
  // Cancelled items stay silent whether they were waiting, as in b, or running, as in a; only the
  // groups report.
  EXPECT_EQ(itemCompletions, 0);
  for (auto* item : cItems) item->Finish();
  EXPECT_TRUE(c->completed);
  EXPECT_EQ(c->Result(), 0);
  delete a;
  delete c;
}

TEST_F(TreeloomTaskManager, GroupsReportProgressAndTheirRunningItems) {
  TaskGroup top(nullptr, nullptr, nullptr, nullptr);
  auto* middle = new TaskGroup(nullptr, nullptr, nullptr, nullptr);
  auto* item = new FakeItem(1, 3);
  auto* other = new FakeItem(2, 1);
  middle->AddSubTask(item);
  top.AddSubTask(middle);
  top.AddSubTask(other);
  // Only items count, not the group between them: two items of size 3 and 1.
  EXPECT_EQ(top.TotalItemCount(), 2);
  EXPECT_EQ(top.TotalSize(), 4);
  EXPECT_FLOAT_EQ(top.Progress(), 0.0f);
  // Runs at the same time but belongs to no group, so it must not be returned for top.
  FakeItem stranger(3, 1);
  top.PrepareToStart();
  stranger.PrepareToStart();
  EXPECT_EQ(TaskManager::GetFirstStartChildTaskItem(&top), item);
  EXPECT_EQ(TaskManager::GetFirstStartChildTaskItem(middle), item);
  TaskGroup unrelated(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(TaskManager::GetFirstStartChildTaskItem(&unrelated), nullptr);
  item->progress = 0.5f;
  // Half of 3 is 1.5, cut down to whole bytes.
  EXPECT_EQ(item->CompletedSize(), 1);
  item->Finish();
  EXPECT_EQ(item->CompletedSize(), 3);
  EXPECT_TRUE(middle->completed);
  EXPECT_FALSE(top.completed);
  // 3 of 4 bytes are done: item counts in full and other not at all.
  EXPECT_FLOAT_EQ(top.Progress(), 0.75f);
  other->Fail(kTaskErrorNotEnoughSpace);
  other->Finish();
  EXPECT_TRUE(top.completed);
  // The group itself did not fail; it takes the code of its failed item.
  EXPECT_EQ(top.Result(), kTaskErrorNotEnoughSpace);
  EXPECT_EQ(TaskManager::GetFirstStartChildTaskItem(&top), nullptr);
  stranger.Finish();
}

TEST_F(TreeloomTaskManager, RaisingTheLimitStartsMoreAtOnce) {
  std::vector<std::unique_ptr<FakeItem>> items;
  for (int i = 0; i < 9; ++i) items.push_back(std::make_unique<FakeItem>(i, 1));
  for (auto& item : items) item->PrepareToStart();
  EXPECT_EQ(TaskManager::RunningCount(), 4u);
  TaskManager::set_max_concurrency(6);
  EXPECT_EQ(TaskManager::RunningCount(), 6u);
  TaskManager::set_max_concurrency(4);
  // Lowering the limit stops nothing that already runs; it only holds back new starts. It also
  // puts back the four that TearDown expects.
  EXPECT_EQ(TaskManager::RunningCount(), 6u);
  // Six run and three wait. The first two finishes only bring the count down to the limit; the
  // third, fourth and fifth each start one waiting item, so all of them have started by the time
  // their turn comes.
  for (auto& item : items) item->Finish();
  // Calls every finish function a second time, which must neither change the count nor start
  // anything.
  for (auto& item : items) item->Finish();
  EXPECT_EQ(TaskManager::RunningCount(), 0u);
}

TEST_F(TreeloomTaskManager, AnItemCancelledBeforeItStartsCompletesWithoutItsCallback) {
  std::atomic<int> completions{0};
  FakeItem item(1, 1, [&](Task*) { completions++; });
  item.Cancel();
  EXPECT_TRUE(item.completed);
  EXPECT_EQ(item.Result(), kTaskErrorCancelled);
  // The earlier cancel is final: a later start does not bring the item into the queue.
  item.PrepareToStart();
  EXPECT_FALSE(item.started);
  EXPECT_EQ(completions, 0);
}

TEST_F(TreeloomTaskManager, OwnersMayDeleteTheTopTaskInItsCompletion) {
  for (int round = 0; round < 50; ++round) {
    std::atomic<bool> deleted{false};
    TaskGroup* top = nullptr;
    top = new TaskGroup(
        nullptr,
        [&](Task* t) {
          EXPECT_EQ(t, top);
          delete t;
          deleted = true;
        },
        nullptr, nullptr);
    std::vector<std::function<void()>> finishes;
    std::mutex m;
    for (int i = 0; i < 6; ++i) {
      auto* item = new FakeItem(i, 1);
      item->onStart = [&](FakeItem* it) {
        std::lock_guard<std::mutex> lock(m);
        finishes.push_back(it->FinishFunction());
      };
      top->AddSubTask(item);
    }
    // Four of the six items start here; the other two start while the first wave is being
    // finished.
    top->PrepareToStart();
    // Finish everything from several threads at once, each finish function twice.
    for (int wave = 0; wave < 2 && !deleted; ++wave) {
      std::vector<std::function<void()>> now;
      ASSERT_TRUE(WaitFor([&] {
        std::lock_guard<std::mutex> lock(m);
        return !finishes.empty();
      }));
      {
        std::lock_guard<std::mutex> lock(m);
        // Copied under the lock and called without it, because a finish can start an item whose
        // onStart locks m on that thread. The second wave holds the old functions again, and these
        // must do nothing.
        now = finishes;
      }
      std::vector<std::thread> threads;
      for (auto& f : now) {
        threads.emplace_back([f] { f(); });
        threads.emplace_back([f] { f(); });
      }
      for (auto& t : threads) t.join();
    }
    ASSERT_TRUE(WaitFor([&] { return deleted.load(); }));
    // Late finish calls reach nothing.
    std::lock_guard<std::mutex> lock(m);
    // Group and items are deleted by now, so a finish function must notice that its item is gone.
    // Holding m is fine here because nothing is left that could start and call onStart.
    for (auto& f : finishes) f();
  }
}

TEST_F(TreeloomTaskManager, OwnersMayDeleteATopItemInItsCompletion) {
  std::atomic<bool> deleted{false};
  auto* item = new FakeItem(1, 1, [&](Task* t) {
    delete t;
    deleted = true;
  });
  item->PrepareToStart();
  // Fetched before the item finishes, since the item deletes itself during that call and cannot be
  // asked afterwards.
  auto finish = item->FinishFunction();
  std::thread([finish] { finish(); }).join();
  EXPECT_TRUE(deleted);
  // Called once more after the item's deletion, and must touch nothing.
  finish();
}

}  // namespace
