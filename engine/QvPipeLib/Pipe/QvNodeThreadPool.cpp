// The pool of node threads: idle threads wait on a condition variable of their own for the next task.
#include "QvPipeLib/Pipe/QvNodeThreadPool.h"

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

#include "QvPipeLib/Pipe/QvThreadInterruption.h"

namespace QvPipeLib {

namespace {
thread_local int t_iStartsAllowed = -1;
}

struct QvNodeThreadPool::Worker {
  std::condition_variable wake;
  std::shared_ptr<QvNodeTask> task;  // set under the pool lock by Start
};

void QvNodeTask::Wait() {
  std::unique_lock lock(m_Lock);
  m_Finished.wait(lock, [this] { return m_bFinished; });
}

bool QvNodeTask::Finished() {
  std::lock_guard lock(m_Lock);
  return m_bFinished;
}

QvNodeThreadPool& QvNodeThreadPool::Instance() {
  static QvNodeThreadPool* pool = new QvNodeThreadPool;  // never destroyed: idle threads use it
  return *pool;
}

void QvNodeThreadPool::FailStartsAfter(int allowed) { t_iStartsAllowed = allowed; }

int QvNodeThreadPool::ThreadCount() {
  std::lock_guard lock(m_Lock);
  return m_iThreads;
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
  std::unique_lock lock(m_Lock);
  if (!m_Idle.empty()) {
    std::shared_ptr<Worker> worker = std::move(m_Idle.back());
    m_Idle.pop_back();
    worker->task = task;
    worker->wake.notify_one();
    return task;
  }
  auto worker = std::make_shared<Worker>();
  worker->task = task;
  std::thread thread([this, worker] { Run(worker); });  // may throw std::system_error
  thread.detach();
  ++m_iThreads;
  return task;
}

void QvNodeThreadPool::Run(std::shared_ptr<Worker> worker) {
  std::unique_lock lock(m_Lock);
  for (;;) {
    if (!worker->task) {
      m_Idle.push_back(worker);
      bool assigned = worker->wake.wait_for(lock, std::chrono::seconds(kIdleSeconds), [&] { return worker->task != nullptr; });
      if (!assigned) {
        // Still in the idle list (Start removes a worker before assigning it): leave.
        for (auto it = m_Idle.begin(); it != m_Idle.end(); ++it) {
          if (*it == worker) {
            m_Idle.erase(it);
            break;
          }
        }
        --m_iThreads;
        return;
      }
    }
    std::shared_ptr<QvNodeTask> task = std::move(worker->task);
    worker->task.reset();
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
  }
}

}  // namespace QvPipeLib
