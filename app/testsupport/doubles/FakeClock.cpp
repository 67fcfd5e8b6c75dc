// One mutex guards the time and the pending work; the work runs outside it.
#include "testsupport/doubles/FakeClock.h"

#include <algorithm>

namespace quova {

// Holds a time that moves only through setNow and advance, and a map of pending work by id.
// performAfter turns a delay into a due time from the current fake time, cancel removes the entry,
// and advance runs what has become due.
FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

QDateTime FakeClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

// Runs no work, even if entries are now overdue; they wait for the next advance.
void FakeClock::setNow(const QDateTime& t) {
  std::lock_guard lock(mutex_);
  now_ = t;
}

Clock::TimerId FakeClock::performAfter(std::chrono::milliseconds delay, std::function<void()> work) {
  std::lock_guard lock(mutex_);
  const TimerId id = next_++;
  pending_[id] = Pending{now_.addMSecs(delay.count()), std::move(work)};
  return id;
}

void FakeClock::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  pending_.erase(id);
}

std::size_t FakeClock::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void FakeClock::advance(std::chrono::milliseconds by) {
  QDateTime end;
  {
    std::lock_guard lock(mutex_);
    end = now_.addMSecs(by.count());
  }
  // One entry is taken per round and the map searched afresh, as work may change it. Advancing by
  // 100 ms with work due at 30 that schedules more after 50 runs that too, at 80.
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      auto next = pending_.end();
      for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        // The strict comparison leaves equal due times in id order, so the work scheduled first
        // runs first.
        if (it->second.due <= end && (next == pending_.end() || it->second.due < next->second.due)) next = it;
      }
      if (next == pending_.end()) {
        now_ = end;
        return;
      }
      // An entry overdue after setNow must not turn the time back.
      now_ = std::max(now_, next->second.due);
      work = std::move(next->second.work);
      pending_.erase(next);
    }
    work();  // may schedule or cancel others
  }
}

}  // namespace quova
