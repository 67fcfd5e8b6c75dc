// What the window benchmarks share about the main thread's event loop: the worst gap between the ticks
// of a timer (10 ms unless asked) while it runs (how long the main thread stood still), and running the
// loop as the program's own does until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace quova::bench {

class StallProbe {
 public:
  // The timer ticks every periodMs (10 ms unless asked).
  explicit StallProbe(int periodMs = 10) : period_(periodMs) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const qint64 now = clock_.elapsed();
      worst_ = std::max(worst_, now - last_);
      last_ = now;
    });
  }
  void start() {
    worst_ = 0;
    clock_.start();
    last_ = 0;
    timer_.start(period_);
  }
  // The worst gap beyond the timer's own period.
  qint64 stop() {
    timer_.stop();
    return std::max<qint64>(0, worst_ - period_);
  }

 private:
  int period_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 last_ = 0, worst_ = 0;
};

// Sleeps until something comes (a 5 ms tick at the latest) until `done` holds: a loop that spins would
// take the event queue's lock from the threads that post to it.
inline void waitUntil(const std::function<bool()>& done) {
  QTimer tick;
  tick.start(5);
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace quova::bench
