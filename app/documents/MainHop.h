// The documents' main-thread hops: the platform's hops with a happens-before edge of our own around
// each one (a mutex both sides pass through), so ThreadSanitizer sees the ordering that Qt's event
// queue gives, which it cannot see inside uninstrumented Qt.
#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "platform/MainThread.h"

namespace quova {

inline std::mutex& mainHopEdge() {
  static std::mutex edge;
  return edge;
}

inline void passMainHopEdge() { std::lock_guard lock(mainHopEdge()); }

// Runs work on the main thread and returns once it has run.
inline void hopAndWait(const std::function<void()>& work) {
  if (MainThread::isCurrent()) {
    work();
    return;
  }
  // Made before the edge is passed, so the main thread's reading of it is ordered after.
  const std::function<void()> hop = [&work] {
    passMainHopEdge();
    work();
    passMainHopEdge();
  };
  passMainHopEdge();
  MainThread::runAndWait(hop);
  passMainHopEdge();
}

// Queues work on the main thread.
inline void hopLater(std::function<void()> work) {
  auto box = std::make_shared<std::function<void()>>(std::move(work));
  // The main thread holds the only reference, so the work is also released there. The hop is made
  // before the edge is passed, so the main thread's reading of it is ordered after, as above.
  std::function<void()> hop = [box = std::move(box)] {
    passMainHopEdge();
    (*box)();
  };
  passMainHopEdge();
  MainThread::post(std::move(hop));
}

}  // namespace quova
