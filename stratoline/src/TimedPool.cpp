// The timed thread pool (see TimedPool.h).
#include "TimedPool.h"

#include <thread>

namespace Stratoline {

TimedPool::TimedPool(int threads, std::function<void()> threadStart) {
  for (int i = 0; i < threads; ++i) {
    std::thread([this, threadStart] {
      if (threadStart) threadStart();
      Run();
    }).detach();
  }
}

void TimedPool::Post(std::function<void()> job, Clock::duration delay) {
  {
    std::lock_guard<std::mutex> lock(_m);
    _jobs.push(Job{Clock::now() + delay, _sequence++, std::move(job)});
  }
  _cv.notify_one();
}

void TimedPool::Run() {
  std::unique_lock<std::mutex> lock(_m);
  for (;;) {
    if (_jobs.empty()) {
      _cv.wait(lock);
      continue;
    }
    auto due = _jobs.top().due;
    if (Clock::now() < due) {
      // A Post or the due time ends this wait, and the loop then reads the top again, so an
      // earlier job posted meanwhile replaces the one waited for.
      _cv.wait_until(lock, due);
      continue;
    }
    // top() is const, so the cast lets the function be moved out; the ordering reads just due and
    // sequence, which stay intact for pop().
    std::function<void()> job = std::move(const_cast<Job&>(_jobs.top()).run);
    _jobs.pop();
    if (!_jobs.empty()) _cv.notify_one();
    lock.unlock();
    job();
    job = nullptr;  // captured state goes before the lock is taken again
    lock.lock();
  }
}

}  // namespace Stratoline
