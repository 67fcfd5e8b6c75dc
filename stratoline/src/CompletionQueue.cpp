// The shared completion pool: a few threads of a TimedPool, each marked as a completion thread. The pool
// is made on first use and never destroyed, so completions may still run while the process ends.
#include "stratoline/CompletionQueue.h"

#include "TimedPool.h"

namespace Stratoline {
namespace {

thread_local bool t_isCompletionThread = false;

class CompletionPool final : public CompletionQueue {
 public:
  explicit CompletionPool(int threads) : _pool(threads, [] { t_isCompletionThread = true; }) {}

  void post(std::function<void()> job, Clock::duration delay) override { _pool.Post(std::move(job), delay); }

 private:
  TimedPool _pool;
};

}  // namespace

CompletionQueue& CompletionQueue::shared() {
  static CompletionPool* pool = new CompletionPool(8);
  return *pool;
}

bool CompletionQueue::isCompletionThread() { return t_isCompletionThread; }

}  // namespace Stratoline
