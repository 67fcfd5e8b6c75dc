// Log lines go to syslog, or to the sink that the application or a test installed.
#include "treeloom/Log.h"

#include <syslog.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace Treeloom {
namespace {
// Never destroyed: completion threads may still log while the process ends.
std::mutex& SinkMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}
LogSink& Sink() {
  static LogSink* sink = new LogSink;
  return *sink;
}
}  // namespace

void SetLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink() = std::move(sink);
}

void LogLine(const std::string& line) {
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(SinkMutex());
    sink = Sink();
  }
  if (sink) {
    sink(line);
  } else {
    syslog(LOG_INFO, "%s", line.c_str());
  }
}

void LogFormat(const char* format, ...) {
  char buf[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  LogLine(buf);
}

}  // namespace Treeloom
