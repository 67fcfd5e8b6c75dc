// The pool of node threads: idle threads wait on a condition variable of their own for the next task.
// A thread leaving Run hands its std::thread to m_Finished, to be joined by whoever locks the pool
// next (Start or Shutdown), outside the lock.
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "QvLib/QvShutdownSteps.h"
#include "QvPipeLib/Pipe/QvThreadInterruption.h"

namespace QvPipeLib {

namespace {
thread_local int t_iStartsAllowed = -1;

// Joins the threads it holds when it goes out of scope (after the pool lock is released).
struct Joiner {
  std::vector<std::thread> threads;
  ~Joiner() {
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }
};
}  // namespace

struct QvNodeThreadPool::Worker {
  std::condition_variable wake;
  std::shared_ptr<QvNodeTask> task;     // the next task, set under the pool lock by Start
  std::shared_ptr<QvNodeTask> running;  // the task being run, for Shutdown to interrupt
  std::thread thread;                   // set by Start before the thread takes the lock
  bool stop = false;                    // leave instead of waiting for more work
  bool ended = false;                   // has left Run
};

namespace {
thread_local const void* t_pWorker = nullptr;  // the pool worker running on this thread
}

void QvNodeTask::Wait() {
  std::unique_lock lock(m_Lock);
  m_Finished.wait(lock, [this] { return m_bFinished; });
}

bool QvNodeTask::Finished() {
  std::lock_guard lock(m_Lock);
  return m_bFinished;
}

QvNodeThreadPool::QvNodeThreadPool() : m_Pid(::getpid()) {}

QvNodeThreadPool& QvNodeThreadPool::Instance() {
  static QvNodeThreadPool* pool = [] {
    auto* p = new QvNodeThreadPool;  // never destroyed: a thread left running at exit may still use it
    QvLib::QvOnEngineShutdown([] { Instance().Shutdown(); });
    return p;
  }();
  return *pool;
}

void QvNodeThreadPool::FailStartsAfter(int allowed) { t_iStartsAllowed = allowed; }

int QvNodeThreadPool::ThreadCount() {
  std::lock_guard lock(m_Lock);
  return static_cast<int>(m_Workers.size());
}

int QvNodeThreadPool::IdleCount() {
  std::lock_guard lock(m_Lock);
  return static_cast<int>(m_Idle.size());
}

std::shared_ptr<QvNodeTask> QvNodeThreadPool::Start(std::function<void()> work) {
  if (t_iStartsAllowed == 0) throw std::system_error(EAGAIN, std::generic_category(), "thread");
  if (t_iStartsAllowed > 0) --t_iStartsAllowed;

  auto task = std::make_shared<QvNodeTask>();
  task->m_Work = std::move(work);
  Joiner finished;
  std::unique_lock lock(m_Lock);
  finished.threads.swap(m_Finished);
  if (!m_Idle.empty()) {
    std::shared_ptr<Worker> worker = std::move(m_Idle.back());
    m_Idle.pop_back();
    worker->task = task;
    worker->wake.notify_one();
    return task;
  }
  auto worker = std::make_shared<Worker>();
  worker->task = task;
  worker->thread = std::thread([this, worker] { Run(worker); });  // may throw std::system_error
  m_Workers.push_back(std::move(worker));
  return task;
}

void QvNodeThreadPool::Shutdown(std::chrono::milliseconds wait) {
  // After fork the child has copies of the parent's records but none of its threads.
  if (::getpid() != m_Pid) return;
  Joiner finished;
  std::unique_lock lock(m_Lock);
  std::vector<std::shared_ptr<Worker>> stopping;
  for (const std::shared_ptr<Worker>& worker : m_Workers) {
    if (worker.get() == t_pWorker) continue;  // the calling thread itself
    worker->stop = true;
    if (worker->task) worker->task->Interrupt();  // handed over, not yet begun
    if (worker->running) worker->running->Interrupt();
    worker->wake.notify_one();
    stopping.push_back(worker);
  }
  m_Idle.erase(std::remove_if(m_Idle.begin(), m_Idle.end(), [](const auto& w) { return w->stop; }), m_Idle.end());
  m_Ended.wait_for(lock, wait, [&] {
    return std::all_of(stopping.begin(), stopping.end(), [](const auto& w) { return w->ended; });
  });
  for (const std::shared_ptr<Worker>& worker : stopping) {
    // Still in its work: it leaves Run when that returns (a later shutdown may find it again).
    if (!worker->ended && worker->thread.joinable()) worker->thread.detach();
  }
  finished.threads.swap(m_Finished);
}

void QvNodeThreadPool::Run(std::shared_ptr<Worker> worker) {
  t_pWorker = worker.get();
  std::unique_lock lock(m_Lock);
  for (;;) {
    if (!worker->task) {
      if (worker->stop) break;
      m_Idle.push_back(worker);
      worker->wake.wait_for(lock, std::chrono::seconds(kIdleSeconds), [&] { return worker->task || worker->stop; });
      if (!worker->task) {
        // Timed out or stopped; Start removes a worker from the idle list before assigning it.
        auto it = std::find(m_Idle.begin(), m_Idle.end(), worker);
        if (it != m_Idle.end()) m_Idle.erase(it);
        break;
      }
    }
    std::shared_ptr<QvNodeTask> task = std::move(worker->task);
    worker->task.reset();
    worker->running = task;
    lock.unlock();
    {
      QvScopedStopToken token(task->m_Stop.get_token());
      try {
        task->m_Work();
      } catch (...) {
        // The node thread maps every failure itself; nothing may end a pool thread.
      }
      task->m_Work = nullptr;  // release what the work holds before the waiter goes on
    }
    {
      std::lock_guard done(task->m_Lock);
      task->m_bFinished = true;
      task->m_Finished.notify_all();
    }
    task.reset();
    lock.lock();
    worker->running.reset();
  }
  // Leaving: the handle goes to the joiners; the thread ends right after releasing the lock.
  m_Workers.erase(std::find(m_Workers.begin(), m_Workers.end(), worker));
  m_Finished.push_back(std::move(worker->thread));
  worker->ended = true;
  m_Ended.notify_all();
}

}  // namespace QvPipeLib
