// The shared completion pool: a few threads waiting on one queue ordered by due time and then by the
// order of posting. A thread takes the earliest job once it is due; a delayed job costs no thread while it
// waits. The pool is made on first use and never destroyed, so completions may still run while the
// process ends.
#include "stratoline/CompletionQueue.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace Stratoline {
namespace {

thread_local bool t_isCompletionThread = false;

class CompletionPool final : public CompletionQueue {
 public:
  explicit CompletionPool(int threads) {
    for (int i = 0; i < threads; ++i) {
      std::thread([this] { Run(); }).detach();
    }
  }

  void post(std::function<void()> job, Clock::duration delay) override {
    {
      std::lock_guard<std::mutex> lock(_m);
      _jobs.push(Job{Clock::now() + delay, _sequence++, std::move(job)});
    }
    _cv.notify_one();
  }

 private:
  struct Job {
    Clock::time_point due;
    uint64_t sequence;
    std::function<void()> run;
  };
  struct Later {
    bool operator()(const Job& a, const Job& b) const {
      return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
    }
  };

  void Run() {
    t_isCompletionThread = true;
    std::unique_lock<std::mutex> lock(_m);
    for (;;) {
      if (_jobs.empty()) {
        _cv.wait(lock);
        continue;
      }
      auto due = _jobs.top().due;
      if (Clock::now() < due) {
        _cv.wait_until(lock, due);
        continue;
      }
      std::function<void()> job = std::move(const_cast<Job&>(_jobs.top()).run);
      _jobs.pop();
      if (!_jobs.empty()) _cv.notify_one();
      lock.unlock();
      job();
      job = nullptr;  // captured state goes before the lock is taken again
      lock.lock();
    }
  }

  std::mutex _m;
  std::condition_variable _cv;
  std::priority_queue<Job, std::vector<Job>, Later> _jobs;
  uint64_t _sequence = 0;
};

}  // namespace

CompletionQueue& CompletionQueue::shared() {
  static CompletionPool* pool = new CompletionPool(8);
  return *pool;
}

bool CompletionQueue::isCompletionThread() { return t_isCompletionThread; }

}  // namespace Stratoline
