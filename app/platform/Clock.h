// The time source of the application and its delayed performs. The system clock reads the wall time and
// runs delayed work on the main thread through Qt timers.
#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace quova {

class Clock {
 public:
  using TimerId = std::uint64_t;
  virtual ~Clock() = default;

  virtual QDateTime now() const = 0;
  // Runs `work` once on the main thread after `delay`; the id cancels it. Callable from any thread.
  virtual TimerId performAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
  // Cancels a pending perform; a perform that already ran or was cancelled is ignored.
  virtual void cancel(TimerId id) = 0;

  // The application's clock (the system clock unless a test set another).
  static Clock& shared();
  static void setShared(Clock* clock);  // nullptr restores the system clock
};

class SystemClock final : public Clock {
 public:
  QDateTime now() const override { return QDateTime::currentDateTime(); }
  TimerId performAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
  void cancel(TimerId id) override;

 private:
  std::mutex mutex_;
  std::map<TimerId, QObject*> timers_;
  TimerId next_ = 1;
};

}  // namespace quova
