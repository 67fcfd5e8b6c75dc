// The half-second timer of a click on a selected item (select it alone, or open its name), on the
// platform clock so tests drive it with the fake clock. At most one is pending; starting another or
// cancelling drops the pending one.
#pragma once

#include <chrono>
#include <functional>

#include "platform/Clock.h"

namespace quova {

class ClickTimer {
 public:
  static constexpr std::chrono::milliseconds kDelay{500};
  ClickTimer() = default;
  ~ClickTimer() { cancel(); }
  ClickTimer(const ClickTimer&) = delete;
  ClickTimer& operator=(const ClickTimer&) = delete;

  void start(std::function<void()> work);
  void cancel();
  bool isPending() const { return id_ != 0; }

 private:
  Clock::TimerId id_ = 0;
  Clock* clock_ = nullptr;
};

}  // namespace quova
