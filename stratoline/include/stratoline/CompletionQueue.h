// The framework's own completion threads: a small pool shared by every service, fed by a queue ordered by
// due time (a delayed answer waits in the queue, not on a thread). Completions of every request run here.
#pragma once

#include <chrono>
#include <functional>

namespace Stratoline {

class CompletionQueue {
 public:
  using Clock = std::chrono::steady_clock;

  // The one queue of the process; its threads live until the process ends.
  static CompletionQueue& shared();

  // Runs job on a completion thread once delay has passed; jobs due at the same time run in order posted.
  virtual void post(std::function<void()> job, Clock::duration delay = Clock::duration::zero()) = 0;

  // True on one of the completion threads.
  static bool isCompletionThread();

 protected:
  virtual ~CompletionQueue() = default;
};

}  // namespace Stratoline
