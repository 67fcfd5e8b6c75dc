// QvExtractWorkers: a fixed set of threads that run the direct decodes of small members (stored or
// Deflate, unencrypted), so that a many-file archive does not start a pipe and its node threads per
// member. Jobs start in submission order; the destructor finishes every queued job and joins. Up to two
// idle threads poll for the next job and the others sleep; a job wakes a sleeper only when more jobs
// wait than threads poll, so a steady flow of small members costs no wake-ups.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace QvArcLib {

class QvExtractWorkers {
 public:
  explicit QvExtractWorkers(unsigned threads);
  ~QvExtractWorkers();
  QvExtractWorkers(const QvExtractWorkers&) = delete;
  QvExtractWorkers& operator=(const QvExtractWorkers&) = delete;
  void Submit(std::function<void()> job);

 private:
  void Loop();
  bool TryTake(std::function<void()>& job);
  std::mutex mutex_;
  std::condition_variable cond_;
  std::deque<std::function<void()>> jobs_;
  bool stop_ = false;
  std::atomic<size_t> count_{0};  // jobs queued, for the polling of an idle thread
  int sleepers_ = 0;              // threads blocked on cond_
  static constexpr int kPollers = 2;
  std::atomic<int> pollers_{0};   // idle threads polling instead of sleeping
  std::vector<std::thread> threads_;
};

}  // namespace QvArcLib
