// The operation queue: order, the serial limit, the count that includes the running operation, waiting
// operations that are cancelled and never run, and thread-safe queries while workers run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/OperationQueue.h"

using namespace quova;
using namespace std::chrono_literals;

namespace {

// An operation that blocks until released.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = false;
  // The flag is set under the mutex, so a waiter cannot miss the notification between testing it
  // and going to sleep. The gate stays open afterwards.
  void release() {
    { std::lock_guard l(m); open = true; }
    cv.notify_all();
  }
  void wait() {
    std::unique_lock l(m);
    // The condition covers spurious wake-ups and a release that came before the wait.
    cv.wait(l, [this] { return open; });
  }
  // Returns false when the limit passes with the gate still closed.
  bool waitFor(std::chrono::milliseconds limit) {
    std::unique_lock l(m);
    return cv.wait_for(l, limit, [this] { return open; });
  }
};

}  // namespace

TEST(OperationQueue, SerialRunsInOrderOneAtATime) {
  OperationQueue q;
  std::vector<int> order;
  std::mutex m;
  std::atomic<int> inside{0}, most{0};
  for (int i = 0; i < 50; ++i) {
    // i is captured by value because the loop changes it before the block may run. The short sleep
    // inside gives a second worker, if there were one, time to overlap and raise most to 2.
    q.addBlock([&, i] {
      const int now = ++inside;
      most = std::max(most.load(), now);
      std::this_thread::sleep_for(100us);
      { std::lock_guard l(m); order.push_back(i); }
      --inside;
    });
  }
  q.waitUntilAllOperationsAreFinished();
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(most.load(), 1);
  EXPECT_EQ(q.operationCount(), 0u);
  EXPECT_FALSE(q.isBusy());
}

TEST(OperationQueue, CountIncludesRunningAndCancelledWaitingNeverRuns) {
  OperationQueue q;
  Gate gate;
  std::latch started(1);
  std::atomic<bool> secondRan{false}, thirdRan{false};
  std::atomic<bool> secondCompleted{false};
  // This block holds the queue's only worker until the gate opens. Waiting on the latch ensures it
  // is running when the operations are counted: one running and two waiting make 3.
  q.addBlock([&] { started.count_down(); gate.wait(); });
  auto second = BlockOperation::make([&] { secondRan = true; });
  second->setCompletionBlock([&] { secondCompleted = true; });
  auto third = BlockOperation::make([&] { thirdRan = true; });
  q.addOperation(second);
  q.addOperation(third);
  started.wait();
  EXPECT_EQ(q.operationCount(), 3u);
  EXPECT_TRUE(q.isBusy());

  second->cancel();  // waiting: leaves the queue at once
  EXPECT_EQ(q.operationCount(), 2u);
  EXPECT_TRUE(second->isFinished());
  // Cancelling a waiting operation runs its completion block before cancel() returns, although its
  // own block never runs.
  EXPECT_TRUE(secondCompleted.load());

  gate.release();
  q.waitUntilAllOperationsAreFinished();
  EXPECT_FALSE(secondRan.load());
  EXPECT_TRUE(thirdRan.load());
  EXPECT_EQ(q.operationCount(), 0u);
}

TEST(OperationQueue, CancellingTheRunningOperationOnlySetsItsFlag) {
  OperationQueue q;
  Gate gate;
  std::latch started(1);
  std::atomic<bool> sawCancel{false};
  std::shared_ptr<BlockOperation> op;
  // op is captured by reference because it is still null here. It is assigned before addOperation,
  // so the block finds it set.
  op = BlockOperation::make([&] {
    started.count_down();
    gate.wait();
    sawCancel = op->isCancelled();
  });
  q.addOperation(op);
  started.wait();
  op->cancel();
  EXPECT_EQ(q.operationCount(), 1u);  // still running
  gate.release();
  op->waitUntilFinished();
  q.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(sawCancel.load());
}

TEST(OperationQueue, ConcurrentQueueUsesItsLimitAndQueriesAreSafe) {
  OperationQueue q(4);
  std::atomic<int> inside{0}, most{0}, done{0};
  std::atomic<bool> stop{false};
  std::thread watcher([&] {
    while (!stop) {
      (void)q.operationCount();
      (void)q.isBusy();
      (void)q.operations();
    }
  });
  std::vector<std::thread> adders;
  for (int t = 0; t < 4; ++t) {
    adders.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        q.addBlock([&] {
          const int now = ++inside;
          int m = most.load();
          // Raises most to now without losing another worker's update. A failed exchange reloads
          // m: with now 3 and most 2, if another worker stores 4 first, m becomes 4 and the loop
          // ends.
          while (now > m && !most.compare_exchange_weak(m, now)) {}
          std::this_thread::sleep_for(50us);
          --inside;
          ++done;
        });
      }
    });
  }
  // The adders are joined first, as the queue could otherwise be empty for a moment while blocks
  // were still to be added.
  for (auto& a : adders) a.join();
  q.waitUntilAllOperationsAreFinished();
  stop = true;
  watcher.join();
  EXPECT_EQ(done.load(), 200);
  // At most the limit of 4, and at least 2 to show that blocks really overlapped.
  EXPECT_LE(most.load(), 4);
  EXPECT_GE(most.load(), 2);
}

TEST(OperationQueue, DestroyingTheQueueFinishesWaitingOperationsWithoutRunningThem) {
  std::atomic<int> ran{0};
  auto waiting = BlockOperation::make([&] { ++ran; });
  Gate gate, waitingFinished;
  waiting->setCompletionBlock([&] { waitingFinished.release(); });
  std::latch started(1);
  // Declared outside the block because it must keep running while the queue's destructor waits for
  // the gated operation.
  std::thread releaser;
  {
    OperationQueue q;
    q.addBlock([&] { started.count_down(); gate.wait(); ++ran; });
    q.addOperation(waiting);
    started.wait();
    // The running block ends only once the queue's end has dealt with the waiting one (or, should the
    // queue wrongly keep it, after a while, so that the checks below fail instead of hanging).
    releaser = std::thread([&] {
      waitingFinished.waitFor(10s);
      gate.release();
    });
  }
  releaser.join();
  // Only the running block counted. Had the waiting one run as well, this would be 2.
  EXPECT_EQ(ran.load(), 1);
  EXPECT_TRUE(waiting->isFinished());
  EXPECT_TRUE(waiting->isCancelled());
}
