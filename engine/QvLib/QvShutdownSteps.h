// QvShutdownSteps: the one place that ends the engine's long-lived threads.
//
// A part of the engine that keeps threads beyond one operation (the pipe's node-thread pool) adds a
// step here when it first makes them. QvShutdownEngine runs every step, newest first; the first step
// added also arranges for them to run when the process exits normally, so that no engine thread is
// still alive (and no thread-local record of one outstanding) when the leak check or the C++ teardown
// runs. A step ends the threads and waits for them; the parts stay usable and start new threads if
// asked after it.
#pragma once

namespace QvLib {

using QvShutdownStep = void (*)();

// Adds a step (once; adding it again does nothing). Thread-safe.
void QvOnEngineShutdown(QvShutdownStep step);

// Runs every step added so far. Thread-safe; may be called any number of times.
void QvShutdownEngine();

}  // namespace QvLib
