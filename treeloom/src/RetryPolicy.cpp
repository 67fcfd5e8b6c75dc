// The retry policy of rate-limited requests and the timer thread on which the waits run.
#include "treeloom/RetryPolicy.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "SerialWorker.h"

namespace Treeloom {
namespace {
// Never destroyed: completion threads may still ask for the policy while the process ends.
struct PolicyState {
  std::mutex m;
  RetryPolicy policy;
};
PolicyState& State() {
  static PolicyState* s = new PolicyState;
  return *s;
}
SerialWorker& Timer() {
  static SerialWorker* worker = new SerialWorker;
  return *worker;
}
}  // namespace

std::chrono::milliseconds RetryPolicy::WaitBefore(int retry) const {
  double ms = double(initialWait.count()) * std::pow(factor < 1.0 ? 1.0 : factor, std::max(0, retry));
  ms = std::min(ms, double(std::max(maxWait, initialWait).count()));
  return std::chrono::milliseconds(int64_t(ms));
}

void SetRetryPolicy(const RetryPolicy& policy) {
  std::lock_guard<std::mutex> lock(State().m);
  State().policy = policy;
}

RetryPolicy GetRetryPolicy() {
  std::lock_guard<std::mutex> lock(State().m);
  return State().policy;
}

void RunAfter(std::chrono::milliseconds delay, std::function<void()> job) { Timer().Post(std::move(job), delay); }

}  // namespace Treeloom
