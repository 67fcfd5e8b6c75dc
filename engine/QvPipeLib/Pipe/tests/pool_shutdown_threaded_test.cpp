// Ending the node-thread pool: the engine shutdown ends idle threads at once and joins them, stops
// running work through its interruption token, gives up on work that does not return, may be called
// from pool work and in a forked child; and a process that ends with pool threads about (returning
// from main while they idle or work, or calling exit() from pool work) ends with every pool thread
// joined and no leak report.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "QvLib/QvShutdownSteps.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"
#include "QvPipeLib/Pipe/QvThreadInterruption.h"
#include "testsupport/QvTestFiles.h"
#include "testsupport/QvTestThreads.h"

using namespace QvPipeLib;
using Clock = std::chrono::steady_clock;

namespace {

QvNodeThreadPool& Pool() { return QvNodeThreadPool::Instance(); }


// Starts n tasks that all run at once (each waits for the others), so that the pool holds n threads.
void FillPool(int n) {
  std::atomic<int> started{0};
  std::vector<std::shared_ptr<QvNodeTask>> tasks;
  for (int i = 0; i < n; ++i) {
    tasks.push_back(Pool().Start([&] {
      ++started;
      while (started < n) std::this_thread::yield();
    }));
  }
  for (auto& t : tasks) t->Wait();
}

// Work that ends only when its stop is requested.
void UntilInterrupted() {
  for (;;) {
    QvInterruptionPoint();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

TEST(QvNodeThreadPoolShutdown, EndsIdleThreadsAtOnceAndJoinsThem) {
  QvLib::QvShutdownEngine();
  const int before = qvtest::BaselineThreads();
  FillPool(8);
  ASSERT_GE(Pool().ThreadCount(), 8);
  EXPECT_EQ(qvtest::LiveThreads(), before + Pool().ThreadCount());

  const auto t0 = Clock::now();
  QvLib::QvShutdownEngine();  // the engine-wide shutdown reaches the pool
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(QvNodeThreadPool::kIdleSeconds / 4));
  EXPECT_EQ(Pool().ThreadCount(), 0);
  EXPECT_EQ(Pool().IdleCount(), 0);
  EXPECT_EQ(qvtest::LiveThreads(), before);  // joined, not only told

  // The pool goes on with new threads.
  std::atomic<bool> ran{false};
  Pool().Start([&] { ran = true; })->Wait();
  EXPECT_TRUE(ran);
  Pool().Shutdown();
  EXPECT_EQ(qvtest::LiveThreads(), before);
}

TEST(QvNodeThreadPoolShutdown, InterruptsRunningWorkAndWaitsForIt) {
  FillPool(3);
  std::atomic<bool> interrupted{false};
  auto task = Pool().Start([&] {
    try {
      UntilInterrupted();
    } catch (const QvThreadInterrupted&) {
      interrupted = true;
      throw;
    }
  });
  Pool().Shutdown();
  EXPECT_TRUE(task->Finished());
  EXPECT_TRUE(interrupted);
  EXPECT_EQ(Pool().ThreadCount(), 0);
}

TEST(QvNodeThreadPoolShutdown, LeavesWorkThatDoesNotReturnAndJoinsItLater) {
  const int before = qvtest::BaselineThreads();
  std::atomic<bool> release{false};
  auto task = Pool().Start([&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  FillPool(2);
  const auto t0 = Clock::now();
  Pool().Shutdown(std::chrono::milliseconds(100));
  EXPECT_LT(Clock::now() - t0, std::chrono::seconds(5));
  EXPECT_FALSE(task->Finished());
  EXPECT_EQ(Pool().ThreadCount(), 1);  // the idle ones ended; the stuck one is left running

  release = true;
  task->Wait();
  // Told to stop, it leaves once its work returns; the next shutdown joins what is left of it.
  while (Pool().ThreadCount() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  Pool().Shutdown();
  for (int i = 0; i < 2000 && qvtest::LiveThreads() != before; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(qvtest::LiveThreads(), before);
}

TEST(QvNodeThreadPoolShutdown, CalledFromPoolWorkEndsTheOtherThreadsAndGoesOn) {
  FillPool(4);
  std::atomic<int> othersAfter{-1};
  Pool().Start([&] {
    QvLib::QvShutdownEngine();
    othersAfter = Pool().ThreadCount() - 1;
  })->Wait();
  EXPECT_EQ(othersAfter, 0);
  Pool().Shutdown();
  EXPECT_EQ(Pool().ThreadCount(), 0);
}

TEST(QvNodeThreadPoolShutdown, AForkedChildDoesNotWaitForItsParentsThreads) {
  FillPool(4);
  auto busy = Pool().Start(UntilInterrupted);  // holds a thread the child would wait for
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    QvLib::QvShutdownEngine();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_LT(Clock::now() - t0, QvNodeThreadPool::kShutdownWait / 2);
  Pool().Shutdown();
  EXPECT_TRUE(busy->Finished());
}

TEST(QvNodeThreadPoolShutdown, AProcessEndsWithItsPoolThreadsJoinedAndNoLeakReport) {
  const std::string child = std::string(QV_BINARY_DIR) + "/bin/qvpipe_pool_exit_child";
  for (const char* mode : {"return", "busy", "exit"}) {
    int status = -1;
    const std::string out = qvtest::Capture(
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=23 " + child + " " + mode + " 2>&1", &status);
    EXPECT_EQ(status, 0) << mode << "\n" << out;
    EXPECT_EQ(out, "") << mode;
  }
}
