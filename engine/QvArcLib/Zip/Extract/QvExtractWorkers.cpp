// QvExtractWorkers: one locked job list and its threads.
#include "QvArcLib/Zip/Extract/QvExtractWorkers.h"

#include "QvArcLib/Zip/Extract/QvExtractSpin.h"

namespace QvArcLib {

QvExtractWorkers::QvExtractWorkers(unsigned threads) {
  if (threads == 0) threads = 1;
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

QvExtractWorkers::~QvExtractWorkers() {
  {
    std::lock_guard<std::mutex> l(mutex_);
    stop_ = true;
  }
  cond_.notify_all();
  for (auto& t : threads_) t.join();
}

void QvExtractWorkers::Submit(std::function<void()> job) {
  bool wake;
  {
    std::lock_guard<std::mutex> l(mutex_);
    jobs_.push_back(std::move(job));
    count_.store(jobs_.size(), std::memory_order_release);
    // A polling thread takes the job without being woken; a sleeper is woken only for a backlog.
    wake = sleepers_ > 0 && static_cast<int>(jobs_.size()) > pollers_.load(std::memory_order_acquire);
  }
  if (wake) cond_.notify_one();
}

bool QvExtractWorkers::TryTake(std::function<void()>& job) {
  if (count_.load(std::memory_order_acquire) == 0 || !mutex_.try_lock()) return false;
  const bool got = !jobs_.empty();
  if (got) {
    job = std::move(jobs_.front());
    jobs_.pop_front();
    count_.store(jobs_.size(), std::memory_order_release);
  }
  mutex_.unlock();
  return got;
}

void QvExtractWorkers::Loop() {
  for (;;) {
    std::function<void()> job;
    // At most two idle threads poll for the next job (for a while); the others sleep until a backlog
    // builds up, so a steady flow of small jobs wakes nobody.
    int polling = pollers_.load(std::memory_order_acquire);
    while (polling < kPollers && !pollers_.compare_exchange_weak(polling, polling + 1)) {
    }
    if (polling < kPollers) {
      constexpr int kPolls = 1 << 14;
      for (int i = 0; i < kPolls && !job; ++i) {
        if (TryTake(job)) break;
        QvCpuRelax();
      }
      pollers_.fetch_sub(1, std::memory_order_acq_rel);
    }
    if (!job) {
      std::unique_lock<std::mutex> l(mutex_);
      ++sleepers_;
      cond_.wait(l, [this] { return stop_ || !jobs_.empty(); });
      --sleepers_;
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      count_.store(jobs_.size(), std::memory_order_release);
      // More queued than threads polling: pass the wake-up on.
      if (sleepers_ > 0 && static_cast<int>(jobs_.size()) > pollers_.load(std::memory_order_acquire)) cond_.notify_one();
    }
    job();
  }
}

}  // namespace QvArcLib
