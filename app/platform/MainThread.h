// Work handed to the main thread: post it for later, or run it there and wait (at once when the caller
// is already the main thread). The caller of runAndWait must not be a thread the main thread waits for;
// a main thread that waits for such threads waits with runPostedWorkWhile.
#pragma once

#include <functional>

namespace quova::MainThread {

bool isCurrent();
// Queues `work` on the main thread's event loop.
void post(std::function<void()> work);
// Runs `work` on the main thread and returns when it has run.
void runAndWait(const std::function<void()>& work);
// On the main thread: runs the posted work (not user input) for as long as `waiting` answers true, so
// that the threads it waits for can hop to the main thread meanwhile.
void runPostedWorkWhile(const std::function<bool()>& waiting);

}  // namespace quova::MainThread

namespace quova {
// The name the shell's callers use for runAndWait.
inline void runOnMainQueue(const std::function<void()>& work) { MainThread::runAndWait(work); }
}  // namespace quova
