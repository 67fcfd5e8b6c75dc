// Work handed to the main thread: post it for later, or run it there and wait (at once when the caller
// is already the main thread). The caller of runAndWait must not be a thread the main thread waits for.
#pragma once

#include <functional>

namespace quova::MainThread {

bool isCurrent();
// Queues `work` on the main thread's event loop.
void post(std::function<void()> work);
// Runs `work` on the main thread and returns when it has run.
void runAndWait(const std::function<void()>& work);

}  // namespace quova::MainThread

namespace quova {
// The name the shell's callers use for runAndWait.
inline void runOnMainQueue(const std::function<void()>& work) { MainThread::runAndWait(work); }
}  // namespace quova
