// The system clock. A perform is a single-shot QTimer owned by the application object, made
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

}  // namespace quova
