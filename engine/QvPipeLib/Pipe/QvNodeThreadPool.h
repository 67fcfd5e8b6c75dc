// The threads that run the source and link nodes of every pipe.
//
// Many pipes run at once (one per member being added or extracted), and each needs one thread per
// source and link node for as long as it runs. Creating and ending threads per member costs more than
// the small members take to compress, so node threads are pooled: Start hands the work to an idle
// thread, or creates one when none is idle (never waiting: nodes of one pipe block each other, so a
// bounded pool could deadlock). A thread that stays idle for kIdleSeconds ends. Each task has its own
// stop source; the thread runs the work with the task's token as its interruption token
// (QvThreadInterruption.h).
//
// Threads are joined, not detached: one that ended idle is joined by the next Start, and Shutdown
// (an engine shutdown step, so it also runs at process exit) ends the idle threads at once, interrupts
// running work and joins every thread, so that none outlives the process's teardown; only work that
// does not return within its wait keeps its thread, which then ends on its own. The pool itself is
// never destroyed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

namespace QvPipeLib {

// One piece of work handed to the pool: wait for it, or interrupt it.
class QvNodeTask {
 public:
  // Blocks until the work has returned (the work catches its own failures).
  void Wait();
  bool Finished();
  // Requests a stop: the work's next stream wait throws QvThreadInterrupted.
  void Interrupt() { m_Stop.request_stop(); }

 private:
  friend class QvNodeThreadPool;
  std::function<void()> m_Work;
  std::stop_source m_Stop;
  std::mutex m_Lock;
  std::condition_variable m_Finished;
  bool m_bFinished = false;
};

class QvNodeThreadPool {
 public:
  static constexpr int kIdleSeconds = 20;
  // How long Shutdown waits for interrupted work to return before it leaves that thread running.
  static constexpr std::chrono::milliseconds kShutdownWait{5000};

  static QvNodeThreadPool& Instance();

  // Runs work on a pool thread. Throws std::system_error when no thread can be created (and
  // std::bad_alloc when memory is exhausted); the work has then not started.
  std::shared_ptr<QvNodeTask> Start(std::function<void()> work);

  // Threads alive and idle now (for tests and diagnostics).
  int ThreadCount();
  int IdleCount();

  // Ends every pool thread: idle ones at once, busy ones once their work returns (the work is
  // interrupted first), and joins them. A thread whose work has not returned after wait is left to
  // end on its own. Called from work on a pool thread, that thread goes on. Later starts make new
  // threads. In a forked child (whose pool threads stayed with the parent) it does nothing.
  void Shutdown(std::chrono::milliseconds wait = kShutdownWait);

  // Test hook: on the calling thread, let the next `allowed` starts succeed and make every later one
  // fail as thread creation does; a negative count turns the failure off.
  static void FailStartsAfter(int allowed);

 private:
  struct Worker;
  QvNodeThreadPool();
  void Run(std::shared_ptr<Worker> worker);

  std::mutex m_Lock;
  std::condition_variable m_Ended;                 // a thread left Run
  std::vector<std::shared_ptr<Worker>> m_Workers;  // every thread in Run
  std::vector<std::shared_ptr<Worker>> m_Idle;
  std::vector<std::thread> m_Finished;             // threads that left Run, not yet joined
  const pid_t m_Pid;                               // the process the threads belong to
};

}  // namespace QvPipeLib
