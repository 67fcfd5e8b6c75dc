// The stop token of node threads: the thread-local slot holds only a pointer to the token of the
// innermost QvScopedStopToken, which owns it on the thread's stack. A plain pointer has no thread-exit
// destructor, so a pool thread's thread-local storage owns no heap record: a leak scan that misses a
// live thread's storage (as LeakSanitizer does for a thread whose recycled id it files under an
// earlier thread) finds nothing there to report.
#include "QvPipeLib/Pipe/QvThreadInterruption.h"

#include <utility>

namespace QvPipeLib {

namespace {
thread_local const std::stop_token* t_pToken = nullptr;
}

std::stop_token QvCurrentStopToken() { return t_pToken != nullptr ? *t_pToken : std::stop_token{}; }

void QvInterruptionPoint() {
  if (t_pToken != nullptr && t_pToken->stop_requested()) throw QvThreadInterrupted{};
}

QvScopedStopToken::QvScopedStopToken(std::stop_token token)
    : m_Token(std::move(token)), m_pPrevious(std::exchange(t_pToken, &m_Token)) {}

QvScopedStopToken::~QvScopedStopToken() { t_pToken = m_pPrevious; }

}  // namespace QvPipeLib
