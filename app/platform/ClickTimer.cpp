// The pending id is forgotten before the work runs, so the work may start a new timer.
#include "platform/ClickTimer.h"

namespace quova {

void ClickTimer::start(std::function<void()> work) {
  cancel();
  clock_ = &Clock::shared();
  id_ = clock_->performAfter(kDelay, [this, work = std::move(work)] {
    id_ = 0;
    if (work) work();
  });
}

void ClickTimer::cancel() {
  if (id_ != 0 && clock_) clock_->cancel(id_);
  id_ = 0;
}

}  // namespace quova
