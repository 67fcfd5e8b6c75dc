// QvResourceDelegate: a semaphore with one permit. The extractor owns one as its prompt slot, so that
// of all members in flight only one asks the user something (or drains its messages) at a time.
#pragma once

#include <condition_variable>
#include <mutex>

namespace QvLib {

class QvResourceDelegate {
 public:
  bool Acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [this] { return available_; });
    available_ = false;
    return true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      available_ = true;
    }
    cond_.notify_one();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool available_ = true;
};

}  // namespace QvLib
