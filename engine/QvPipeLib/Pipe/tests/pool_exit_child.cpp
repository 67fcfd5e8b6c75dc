// A program that runs pipes on the node-thread pool and then ends while pool threads are about, for
// the shutdown test to run as a child process. The mode says how it ends:
//   return  main returns while the threads are idle;
//   busy    main returns while a pool task still runs (it ends only when interrupted);
//   exit    work on a pool thread calls exit() while main waits for it.
// An exit hook made before the pool's first thread runs after the pool's own hook: it reports every
// thread still alive then, besides the main thread (and a sanitizer's own) and the one that called
// exit().

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "PipeTestSupport.h"
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"
#include "QvPipeLib/Pipe/QvThreadInterruption.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"
#include "testsupport/QvTestThreads.h"

using namespace QvPipeLib;

namespace {

int g_iExpectThreads = 0;  // the threads of a process with no pool thread, and more that may stay


void ReportThreads() {
  const int n = qvtest::LiveThreads();
  if (n != g_iExpectThreads) std::fprintf(stderr, "threads left at exit: %d (expected %d)\n", n, g_iExpectThreads);
}

// Leaves thread-local objects with destructors on the calling thread, as the engine's parsers do.
void TouchThreadLocals() {
  thread_local std::string text;
  thread_local std::vector<int> numbers;
  text.assign(64, 'x');
  numbers.resize(16);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "return";
  g_iExpectThreads = qvtest::BaselineThreads();
  std::atexit(ReportThreads);

  // Several pipes at once, so that the pool holds a few threads.
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([i] {
      const std::vector<uint8_t> input = QvPipeTest::Pattern(300000 + static_cast<size_t>(i), static_cast<uint32_t>(i));
      QvPipeTest::CopyLink copy;
      QvPipeTest::PassLink pass;
      if (QvRunMemoryPipe({&copy, &pass}, input, {4093}) != input) std::_Exit(2);
    });
  }
  for (auto& t : callers) t.join();
  std::vector<std::shared_ptr<QvNodeTask>> tasks;
  for (int i = 0; i < 4; ++i) tasks.push_back(QvNodeThreadPool::Instance().Start(TouchThreadLocals));
  for (auto& t : tasks) t->Wait();

  if (mode == "busy") {
    QvNodeThreadPool::Instance().Start([] {
      TouchThreadLocals();
      for (;;) {
        QvInterruptionPoint();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  } else if (mode == "exit") {
    ++g_iExpectThreads;  // the pool thread running exit(), besides main waiting for it
    QvNodeThreadPool::Instance().Start([] {
      TouchThreadLocals();
      std::exit(0);
    })->Wait();
  }
  return 0;
}
