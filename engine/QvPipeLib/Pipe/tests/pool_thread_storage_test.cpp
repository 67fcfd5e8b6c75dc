// Node threads keep nothing on the heap that only their thread-local storage holds.
//
// LeakSanitizer finds a live thread's stack and thread-local storage by its kernel thread id, and the
// first record it keeps under that id wins, joined or not. Once the system's thread ids wrap around
// (with a pid_max of 32768 and busy neighbours, a matter of minutes), a new pool thread whose id an
// earlier thread of the process had is never scanned, and every block only its thread-local storage
// points to is reported as leaked. Any thread_local with a destructor owns such a block: the C
// library's per-thread destructor record. This test program counts those registrations made on
// threads other than the test's own (through its own __cxa_thread_atexit, which forwards to the
// library's), and, under LeakSanitizer on a system whose ids wrap soon, plays the wrap-around itself.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <chrono>
#include <thread>
#include <vector>

#include "PipeTestSupport.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"
#include "QvPipeLib/Pipe/QvThreadInterruption.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

#if defined(__SANITIZE_ADDRESS__)
#define QV_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_TEST_LSAN 1
#endif
#endif
#ifdef QV_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

using namespace QvPipeLib;

namespace {

std::atomic<long> g_MainTid{0};
std::atomic<int> g_OtherThreadRecords{0};

long Tid() { return static_cast<long>(::syscall(SYS_gettid)); }

}  // namespace

// Every thread_local with a destructor registers it here on its first use on a thread.
extern "C" int __cxa_thread_atexit(void (*dtor)(void*), void* obj, void* dso) {
  using Fn = int (*)(void (*)(void*), void*, void*);
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "__cxa_thread_atexit"));
  if (Tid() != g_MainTid.load()) ++g_OtherThreadRecords;
  return real(dtor, obj, dso);
}

namespace {

// Work that touches the interruption token the way node threads do.
void NodeLikeWork() {
  QvInterruptionPoint();
  (void)QvCurrentStopToken().stop_requested();
  QvScopedStopToken nested(QvCurrentStopToken());
  QvInterruptionPoint();
}

// A few pipes whose nodes run on pool threads and wait on their streams.
void RunPipes() {
  const std::vector<uint8_t> input = QvPipeTest::Pattern(200000);
  for (int i = 0; i < 3; ++i) {
    QvPipeTest::CopyLink copy;
    QvPipeTest::PassLink pass;
    ASSERT_EQ(QvRunMemoryPipe({&copy, &pass}, input, {4093}), input);
  }
}

}  // namespace

TEST(QvNodeThreadStorage, PoolTasksAndPipesRegisterNoThreadExitDestructor) {
  g_MainTid = Tid();
  QvNodeThreadPool::Instance().Shutdown();  // fresh threads, whose storage nothing touched yet
  g_OtherThreadRecords = 0;
  std::vector<std::shared_ptr<QvNodeTask>> tasks;
  for (int i = 0; i < 4; ++i) tasks.push_back(QvNodeThreadPool::Instance().Start(NodeLikeWork));
  for (auto& t : tasks) t->Wait();
  RunPipes();
  EXPECT_EQ(g_OtherThreadRecords, 0);

  // The counter does see them: a thread_local with a destructor on a pool thread registers one.
  QvNodeThreadPool::Instance()
      .Start([] {
        thread_local std::vector<int> owned;
        owned.assign(4, 1);
      })
      ->Wait();
  EXPECT_EQ(g_OtherThreadRecords, 1);
  QvNodeThreadPool::Instance().Shutdown();
}

TEST(QvNodeThreadStorage, APoolThreadOnARecycledThreadIdLeavesNothingToReport) {
#ifndef QV_TEST_LSAN
  GTEST_SKIP() << "needs LeakSanitizer";
#else
  long pidMax = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  if (pidMax <= 0 || pidMax > 65536) GTEST_SKIP() << "thread ids take too long to wrap here (pid_max " << pidMax << ")";

  // Threads that only come and go, several at once, walk the ids round; now and then a fresh pool
  // thread comes, until one lands on an id that a thread of this process had before.
  QvNodeThreadPool& pool = QvNodeThreadPool::Instance();
  std::vector<std::atomic<bool>> used(static_cast<size_t>(pidMax) + 1);
  std::atomic<bool> stop{false};
  std::atomic<long> created{0};
  std::vector<std::thread> churners;
  for (int i = 0; i < 6; ++i) {
    churners.emplace_back([&] {
      while (!stop && created < 4 * pidMax) {
        std::atomic<long> tid{0};
        std::thread([&] { tid = Tid(); }).join();
        used[static_cast<size_t>(tid)] = true;
        ++created;
      }
    });
  }
  bool recycled = false;
  while (!recycled && created < 4 * pidMax) {
    pool.Shutdown();
    std::atomic<long> tid{0};
    pool.Start([&] {
          tid = Tid();
          NodeLikeWork();
        })
        ->Wait();
    recycled = used[static_cast<size_t>(tid)].exchange(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  stop = true;
  for (auto& t : churners) t.join();
  ASSERT_TRUE(recycled) << "no pool thread came on an id used before";
  // The pool thread is idle now on an id LeakSanitizer files under an earlier thread.
  RunPipes();
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
  pool.Shutdown();
#endif
}
