// Operation state. Finishing takes the operation's lock only to flip the flag and wake waiters; the
// completion block runs outside it, so it may queue further work.
#include "platform/Operation.h"

#include "platform/OperationQueue.h"

namespace quova {

void Operation::cancel() {
  cancelled_.store(true);
  if (OperationQueue* q = queue_.load()) {
    auto keep = shared_from_this();
    if (q->dropWaiting(this)) finish();
  }
}

void Operation::waitUntilFinished() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return finished_.load(); });
}

void Operation::setCompletionBlock(std::function<void()> block) {
  std::lock_guard lock(mutex_);
  completion_ = std::move(block);
}

void Operation::run() {
  if (!cancelled_.load()) {
    executing_.store(true);
    main();
    executing_.store(false);
  }
  finish();
}

void Operation::finish() {
  std::function<void()> completion;
  {
    std::lock_guard lock(mutex_);
    if (finished_.load()) return;
    finished_.store(true);
    completion = std::move(completion_);
    completion_ = nullptr;
  }
  done_.notify_all();
  if (completion) completion();
}

}  // namespace quova
