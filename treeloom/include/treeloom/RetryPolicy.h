// How long to wait after a rate-limited request (service error 1012) and how often to try again. The n-th
// retry (n from 0) waits initialWait * factor^n, at most maxWait; after maxRetries retries the operation
// gives up and reports the rate limit (task code 2008). The default waits 1 s, 2 s, 4 s, 8 s, 16 s, 30 s.
// Waits run on Treeloom's timer thread, not on the thread that got the answer.
#pragma once

#include <chrono>
#include <functional>

namespace Treeloom {

struct RetryPolicy {
  std::chrono::milliseconds initialWait{1000};
  double factor = 2.0;
  std::chrono::milliseconds maxWait{30000};
  int maxRetries = 6;

  std::chrono::milliseconds WaitBefore(int retry) const;
};

void SetRetryPolicy(const RetryPolicy& policy);
RetryPolicy GetRetryPolicy();

// Runs job on the timer thread once delay has passed.
void RunAfter(std::chrono::milliseconds delay, std::function<void()> job);

}  // namespace Treeloom
