// Interruption of node threads.
//
// A pipe that cannot start all its node threads interrupts one that did start. Each node thread runs
// with a std::stop_token of its own (set by the thread pool for the duration of its task); the
// blocking waits of the data streams watch that token and, once a stop is requested, throw
// QvThreadInterrupted, which the node thread reports as 7005 at level 30. Threads that run no node
// task (the thread that calls QvPipe::Execute, which runs the target) have a token that never stops.
#pragma once

#include <stop_token>

namespace QvPipeLib {

// Thrown at an interruption point of a thread whose stop was requested.
struct QvThreadInterrupted {};

// The calling thread's token (one that never stops outside node tasks).
std::stop_token QvCurrentStopToken();

// Throws QvThreadInterrupted when the calling thread's stop has been requested.
void QvInterruptionPoint();

// Makes a token the calling thread's for the scope (scopes nest; each restores the one before).
class QvScopedStopToken {
 public:
  explicit QvScopedStopToken(std::stop_token token);
  ~QvScopedStopToken();
  QvScopedStopToken(const QvScopedStopToken&) = delete;
  QvScopedStopToken& operator=(const QvScopedStopToken&) = delete;

 private:
  std::stop_token m_Token;
  const std::stop_token* m_pPrevious;
};

}  // namespace QvPipeLib
