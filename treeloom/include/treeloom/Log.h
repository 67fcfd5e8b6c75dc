// Treeloom's log: one line per call, to the system log unless a sink is set (tests and the application
// collect the lines there).
#pragma once

#include <functional>
#include <string>

namespace Treeloom {

using LogSink = std::function<void(const std::string&)>;

// An empty sink restores the system log.
void SetLogSink(LogSink sink);
void LogLine(const std::string& line);
void LogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace Treeloom
