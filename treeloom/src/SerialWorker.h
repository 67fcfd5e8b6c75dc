// A thread that runs jobs in order, each when its time has come: the stand-in main queue and the timer of
// the retry waits. Made once and never destroyed, so jobs may still run while the process ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace Treeloom {

class SerialWorker {
 public:
  using Clock = std::chrono::steady_clock;

  SerialWorker() { std::thread([this] { Run(); }).detach(); }

  void Post(std::function<void()> job, Clock::duration delay = Clock::duration::zero()) {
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
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
    }
  }

  std::mutex _m;
  std::condition_variable _cv;
  std::priority_queue<Job, std::vector<Job>, Later> _jobs;
  uint64_t _sequence = 0;
};

}  // namespace Treeloom
