// QvExtractWorkers: one locked job list and its threads.
#include "QvArcLib/Zip/QvExtractWorkers.h"

#include "QvArcLib/Zip/QvExtractSpin.h"

namespace QvArcLib {

// Runs submitted jobs on a fixed set of threads, at least one: Submit appends to jobs_ under the
// lock, and Loop takes the oldest job and runs it unlocked.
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
  {
    std::lock_guard<std::mutex> l(mutex_);
    jobs_.push_back(std::move(job));
    count_.store(jobs_.size(), std::memory_order_release);
  }
  cond_.notify_one();
}

void QvExtractWorkers::Loop() {
  for (;;) {
    std::function<void()> job;
    // The spin reads only the atomic copy of the queue length; the locked wait below still
    // decides.
    QvSpinBriefly([this] { return count_.load(std::memory_order_acquire) != 0; });
    {
      std::unique_lock<std::mutex> l(mutex_);
      cond_.wait(l, [this] { return stop_ || !jobs_.empty(); });
      // Empty here means that stop_ is set, so jobs queued before destruction are still run.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
      count_.store(jobs_.size(), std::memory_order_release);
    }
    job();
  }
}

}  // namespace QvArcLib
