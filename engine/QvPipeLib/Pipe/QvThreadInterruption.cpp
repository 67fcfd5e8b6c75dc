// The thread-local stop token of node threads.
#include "QvPipeLib/Pipe/QvThreadInterruption.h"

#include <utility>

namespace QvPipeLib {

namespace {
thread_local std::stop_token t_Token;
}

std::stop_token QvCurrentStopToken() { return t_Token; }

void QvInterruptionPoint() {
  if (t_Token.stop_requested()) throw QvThreadInterrupted{};
}

QvScopedStopToken::QvScopedStopToken(std::stop_token token) : m_Previous(std::exchange(t_Token, std::move(token))) {}

QvScopedStopToken::~QvScopedStopToken() { t_Token = std::move(m_Previous); }

}  // namespace QvPipeLib
