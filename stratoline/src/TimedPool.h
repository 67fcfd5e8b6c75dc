// A fixed set of threads fed by one queue ordered by due time and then by the order of posting. A thread
// takes the earliest job once it is due; a delayed job costs no thread while it waits. Pools are made
// once and never destroyed, so their jobs may still run while the process ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <vector>

namespace Stratoline {

class TimedPool {
 public:
  using Clock = std::chrono::steady_clock;

  // threadStart runs first on each new thread (marks it, names it).
  TimedPool(int threads, std::function<void()> threadStart);

  void Post(std::function<void()> job, Clock::duration delay = Clock::duration::zero());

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

  void Run();

  std::mutex _m;
  std::condition_variable _cv;
  std::priority_queue<Job, std::vector<Job>, Later> _jobs;
  uint64_t _sequence = 0;
};

}  // namespace Stratoline
