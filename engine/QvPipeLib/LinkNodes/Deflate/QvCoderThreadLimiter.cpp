// The shared permit count of Deflate coder threads; see the header.
#include "QvPipeLib/LinkNodes/Deflate/QvCoderThreadLimiter.h"

#include <algorithm>

#include "QvLib/QvUsableCpus.h"

namespace QvPipeLib {

// Keeps a count of free permits under one mutex: Acquire sleeps until the count is above zero,
// TryAcquire gives up at once, and Release wakes one sleeper.
QvCoderThreadLimiter& QvCoderThreadLimiter::Instance() {
  static QvCoderThreadLimiter limiter(static_cast<int>(QvLib::QvUsableCpus()));
  return limiter;
}

// A count of zero or less becomes 1, otherwise Acquire would wait forever; capacity_ is declared
// first, so free_ can copy it.
QvCoderThreadLimiter::QvCoderThreadLimiter(int permits) : capacity_(std::max(1, permits)), free_(capacity_) {}

void QvCoderThreadLimiter::Acquire() {
  std::unique_lock<std::mutex> l(lock_);
  freed_.wait(l, [this] { return free_ > 0; });
  --free_;
}

bool QvCoderThreadLimiter::TryAcquire() {
  std::lock_guard<std::mutex> l(lock_);
  if (free_ == 0) return false;
  --free_;
  return true;
}

void QvCoderThreadLimiter::Release() {
  {
    std::lock_guard<std::mutex> l(lock_);
    ++free_;
  }
  freed_.notify_one();
}

int QvCoderThreadLimiter::InUse() {
  std::lock_guard<std::mutex> l(lock_);
  return capacity_ - free_;
}

}  // namespace QvPipeLib
