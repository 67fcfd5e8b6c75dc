// The documents' main-thread hops: the platform's hops with a happens-before edge of our own around
// each one (a mutex both sides pass through), so ThreadSanitizer sees the ordering that Qt's event
// queue gives, which it cannot see inside uninstrumented Qt (its queue's lock is a futex of its own).
// The poster holds the edge while it posts, so the queue write is ordered before everything the main
// thread does after entering the hop; a waiting hop waits on a condition variable of ours, not on
// Qt's blocking connection.
#pragma once

#include <condition_variable>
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

namespace detail {
struct HopWait {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
};
// Owned by the posted work: the work wakes the poster when it has run (on the main thread, so the
// wake orders what it did before the poster goes on); its end wakes the poster when the queue dropped
// it unrun. (Its end alone would not do: Qt may drop the last reference on either thread, through a
// count ThreadSanitizer cannot see.)
struct HopDone {
  explicit HopDone(std::shared_ptr<HopWait> w) : wait(std::move(w)) {}
  HopDone(const HopDone&) = delete;
  HopDone& operator=(const HopDone&) = delete;
  ~HopDone() { wake(); }
  void wake() {
    {
      std::lock_guard lock(wait->mutex);
      wait->done = true;
    }
    wait->cv.notify_all();
  }
  std::shared_ptr<HopWait> wait;
};
}  // namespace detail

// Runs work on the main thread and returns once it has run (or once the main thread's queue has
// dropped it, when the application is gone).
inline void hopAndWait(const std::function<void()>& work) {
  if (MainThread::isCurrent()) {
    work();
    return;
  }
  auto wait = std::make_shared<detail::HopWait>();
  {
    auto done = std::make_shared<detail::HopDone>(wait);
    std::function<void()> hop = [&work, done = std::move(done)] {
      passMainHopEdge();
      work();
      done->wake();  // work may be gone from here on
    };
    std::lock_guard edge(mainHopEdge());
    MainThread::post(std::move(hop));
  }
  std::unique_lock lock(wait->mutex);
  wait->cv.wait(lock, [&] { return wait->done; });
}

// Queues work on the main thread.
inline void hopLater(std::function<void()> work) {
  auto box = std::make_shared<std::function<void()>>(std::move(work));
  // The main thread holds the only reference, so the work is also released there.
  std::function<void()> hop = [box = std::move(box)] {
    passMainHopEdge();
    (*box)();
  };
  std::lock_guard edge(mainHopEdge());
  MainThread::post(std::move(hop));
}

}  // namespace quova
