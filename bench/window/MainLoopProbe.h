// What the window benchmarks share about the main thread's event loop: the worst gap between the ticks
// of a 10 ms timer while it runs (how long the main thread stood still), and running the loop as the
// program's own does until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>

namespace quova::bench {

class StallProbe {
 public:
  StallProbe() {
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
    timer_.start(10);
  }
  // The worst gap beyond the timer's own 10 ms.
  qint64 stop() {
    timer_.stop();
    return std::max<qint64>(0, worst_ - 10);
  }

 private:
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
