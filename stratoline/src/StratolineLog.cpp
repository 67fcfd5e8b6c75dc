// The log sink (see StratolineLog.h).
#include "stratoline/StratolineLog.h"

#include <cstdio>
#include <mutex>

namespace Stratoline {
namespace {

// Keeps one process-wide sink behind a mutex that stays locked while the sink runs, so a sink must
// not log or replace itself; without a sink, lines go to standard error.
struct LogState {
  std::mutex m;
  std::function<void(const std::string&)> sink;
};

LogState& State() {
  // Never freed, so logging still works during static destruction.
  static LogState* s = new LogState;
  return *s;
}

}  // namespace

void SetLogSink(std::function<void(const std::string&)> sink) {
  std::lock_guard<std::mutex> lock(State().m);
  State().sink = std::move(sink);
}

void Log(const std::string& line) {
  std::lock_guard<std::mutex> lock(State().m);
  if (State().sink) {
    State().sink(line);
  } else {
    std::fprintf(stderr, "stratoline: %s\n", line.c_str());
  }
}

}  // namespace Stratoline
