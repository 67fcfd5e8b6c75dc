// QvValueLock: a set of values (target file names) each held by at most one thread. Lock waits while
// another holder has an equal value (for FidString: letter case ignored, "/" equal to "\"); after
// UnlockAll every Lock fails at once, which frees waiters when an operation stops.
#pragma once

#include <condition_variable>
#include <mutex>
#include <set>

namespace QvLib {

template <class T>
class QvValueLock {
 public:
  QvValueLock() = default;
  QvValueLock(const QvValueLock&) = delete;
  QvValueLock& operator=(const QvValueLock&) = delete;
  ~QvValueLock() { UnlockAll(); }

  bool Lock(const T& value) {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      if (releasedAll_) return false;
      if (values_.find(value) == values_.end()) {
        values_.insert(value);
        return true;
      }
      cond_.wait(lock);
    }
  }
  void Unlock(const T& value) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      values_.erase(value);
    }
    cond_.notify_all();
  }
  void UnlockAll() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      releasedAll_ = true;
      values_.clear();
    }
    cond_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  std::set<T> values_;
  bool releasedAll_ = false;
};

}  // namespace QvLib
