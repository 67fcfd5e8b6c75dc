// QvPipePermits: how many add pipes of one change may run at once. The items in flight may be many
// more than the cores (a finished small member only holds its compressed bytes until its turn), but
// each running pipe holds a permit from its start until its nodes have returned, so the compressing
// pipes stay near the number the machine can run and a few large members waiting for their turn bound
// the memory. Permits are taken in queue order by the prepare stage, so the member being written
// always has one and waiting cannot deadlock; a pipe started again by the process stage takes one at
// once (TakeNow), and Cancel (the change stops) lets every waiter go on.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace QvArcLib {

class QvPipePermits {
 public:
  explicit QvPipePermits(int permits) : free_(std::max(1, permits)) {}

  void Take() {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [this] { return free_ > 0 || cancelled_; });
    --free_;
  }
  // Takes one even when none is free.
  void TakeNow() {
    std::lock_guard<std::mutex> lock(mutex_);
    --free_;
  }
  void Give() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++free_;
    }
    freed_.notify_one();
  }
  void Cancel(bool cancel) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancelled_ = cancel;
    }
    freed_.notify_all();
  }
  int Free() {
    std::lock_guard<std::mutex> lock(mutex_);
    return free_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable freed_;
  int free_;
  bool cancelled_ = false;
};

}  // namespace QvArcLib
