// QvResourceDelegate: a counting semaphore, one permit unless told otherwise. The extractor owns one
// as its prompt slot, so that of all members in flight only one asks the user something (or drains its
// messages) at a time, and one with a permit per pipe, which bounds the members decoded through pipes
// of their own at once. Cancel fails every waiting and later Acquire, which frees waiters when an
// operation stops.
#pragma once

#include <condition_variable>
#include <mutex>

namespace QvLib {

class QvResourceDelegate {
 public:
  QvResourceDelegate() = default;
  explicit QvResourceDelegate(int permits) : available_(permits) {}
  QvResourceDelegate(const QvResourceDelegate&) = delete;
  QvResourceDelegate& operator=(const QvResourceDelegate&) = delete;

  // Before first use.
  void SetPermits(int permits) {
    std::lock_guard<std::mutex> lock(mutex_);
    available_ = permits;
  }
  // Waits for a permit; false once cancelled.
  bool Acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [this] { return cancelled_ || available_ > 0; });
    if (cancelled_) return false;
    --available_;
    return true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++available_;
    }
    cond_.notify_one();
  }
  void Cancel() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancelled_ = true;
    }
    cond_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  int available_ = 1;
  bool cancelled_ = false;
};

}  // namespace QvLib
