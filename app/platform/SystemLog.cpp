// syslog with the "Quova" identity, opened on first use.
#include "platform/SystemLog.h"

#include <syslog.h>

#include <atomic>

namespace quova {
namespace {

// Hands out the log that was set, or else the syslog one; the atomic pointer lets threads read and
// replace it without a lock.
std::atomic<SystemLog*> g_log{nullptr};

}  // namespace

SystemLog& SystemLog::shared() {
  static SyslogSystemLog syslogLog;
  SystemLog* l = g_log.load();
  return l ? *l : syslogLog;
}

void SystemLog::setShared(SystemLog* log) { g_log.store(log); }

void SyslogSystemLog::write(const QString& text) {
  static std::once_flag opened;
  std::call_once(opened, [] { ::openlog("Quova", LOG_PID, LOG_USER); });
  // Goes out through "%s", so a percent sign in the text is not taken for a format.
  const QByteArray utf8 = text.toUtf8();
  ::syslog(LOG_NOTICE, "%s", utf8.constData());
}

}  // namespace quova
