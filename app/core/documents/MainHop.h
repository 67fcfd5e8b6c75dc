// The documents' main-thread hops over MainThread::post, whose post mutex (held while posting, passed
// again on the main thread before the work runs) gives ThreadSanitizer the ordering that Qt's event
// queue gives and it cannot see. A waiting hop waits on a condition variable of ours, woken by the work
// once it has run, not on Qt's blocking connection.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/MainThread.h"

namespace quova {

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
    MainThread::post([&work, done = std::move(done)] {
      work();
      done->wake();  // work may be gone from here on
    });
  }
  std::unique_lock lock(wait->mutex);
  wait->cv.wait(lock, [&] { return wait->done; });
}

// Queues work on the main thread.
inline void hopLater(std::function<void()> work) {
  auto box = std::make_shared<std::function<void()>>(std::move(work));
  // The main thread holds the only reference, so the work is also released there.
  MainThread::post([box = std::move(box)] { (*box)(); });
}

}  // namespace quova
