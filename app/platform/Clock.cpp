// System and fake clocks. A system perform is a single-shot QTimer owned by the application object, made
// on the main thread; its id maps to the timer until it fires or is cancelled.
#include "platform/Clock.h"

#include <QCoreApplication>
#include <QTimer>
#include <atomic>
#include <vector>

#include "platform/MainThread.h"

namespace quova {
namespace {

std::atomic<Clock*> g_clock{nullptr};

SystemClock& systemClock() {
  static SystemClock clock;
  return clock;
}

}  // namespace

Clock& Clock::shared() {
  Clock* c = g_clock.load();
  return c ? *c : systemClock();
}

void Clock::setShared(Clock* clock) { g_clock.store(clock); }

Clock::TimerId SystemClock::performAfter(std::chrono::milliseconds delay, std::function<void()> work) {
  TimerId id;
  {
    std::lock_guard lock(mutex_);
    id = next_++;
    timers_[id] = nullptr;
  }
  MainThread::post([this, id, delay, work = std::move(work)]() mutable {
    std::lock_guard lock(mutex_);
    auto it = timers_.find(id);
    if (it == timers_.end()) return;  // cancelled before the timer was made
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, work = std::move(work)]() {
      {
        std::lock_guard lock(mutex_);
        if (timers_.erase(id) == 0) return;
      }
      timer->deleteLater();
      work();
    });
    it->second = timer;
    timer->start(delay);
  });
  return id;
}

void SystemClock::cancel(TimerId id) {
  std::lock_guard lock(mutex_);
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  if (QObject* timer = it->second) {
    MainThread::post([timer]() { delete timer; });
  }
  timers_.erase(it);
}

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

QDateTime FakeClock::now() const {
  std::lock_guard lock(mutex_);
  return now_;
}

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
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      auto next = pending_.end();
      for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->second.due <= end && (next == pending_.end() || it->second.due < next->second.due)) next = it;
      }
      if (next == pending_.end()) {
        now_ = end;
        return;
      }
      now_ = std::max(now_, next->second.due);
      work = std::move(next->second.work);
      pending_.erase(next);
    }
    work();  // may schedule or cancel others
  }
}

}  // namespace quova
