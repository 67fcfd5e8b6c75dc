// The clock of the tests: its time is set by the test, and advancing it runs the delayed work that
// falls due, in order of due time, on the calling thread.
#pragma once

#include <QDateTime>
#include <map>
#include <mutex>

#include "platform/Clock.h"

namespace quova {

class FakeClock final : public Clock {
 public:
  explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)));
  QDateTime now() const override;
  TimerId performAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
  void cancel(TimerId id) override;

  void setNow(const QDateTime& t);
  // Moves the time forward, running each perform that falls due at its own time.
  void advance(std::chrono::milliseconds by);
  std::size_t pendingCount() const;

 private:
  struct Pending {
    QDateTime due;
    std::function<void()> work;
  };
  mutable std::mutex mutex_;
  QDateTime now_;
  std::map<TimerId, Pending> pending_;
  TimerId next_ = 1;
};

}  // namespace quova
