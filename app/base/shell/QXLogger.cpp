// The time is formatted with localtime_r and the pid and thread id with snprintf, so no shared
// formatter is needed and logging from any thread takes no lock of ours.
#include "base/shell/QXLogger.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/SystemLog.h"

namespace quova {
namespace {

std::atomic<QXLogger*> g_logger{nullptr};
std::once_flag g_init;

}  // namespace

QString QXLogger::defaultPath() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  if (!state.startsWith('/')) state = QDir::homePath() + "/.local/state";
  return state + "/Quova/Quova-Mac.log";
}

QXLogger::QXLogger(const QString& fileName) : filePath_(fileName) {
  const QByteArray p = QFile::encodeName(fileName);
  fd_ = ::open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
}

QXLogger::~QXLogger() {
  if (fd_ >= 0) ::close(fd_);
}

void QXLogger::writeLine(const QString& text) {
  if (fd_ < 0) return;
  struct timespec ts;
  ::clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm;
  ::localtime_r(&ts.tv_sec, &tm);
  char head[96];
  const int n = std::snprintf(head, sizeof head, "%04d-%02d-%02d %02d:%02d:%02d.%03ld %d:%lx ", tm.tm_year + 1900,
                              tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ts.tv_nsec / 1000000,
                              static_cast<int>(::getpid()), static_cast<unsigned long>(::syscall(SYS_gettid)));
  QByteArray line(head, n);
  line += text.toUtf8();
  line += '\n';
  const char* data = line.constData();
  qsizetype left = line.size();
  while (left > 0) {  // one call for a whole line; a short write (a full disk) continues, errors are ignored
    const ssize_t w = ::write(fd_, data, static_cast<size_t>(left));
    if (w <= 0) return;
    data += w;
    left -= w;
  }
}

void QXLogInit() {
  std::call_once(g_init, [] {
    const QString path = QXLogger::defaultPath();
    QDir().mkpath(QFileInfo(path).path());
    auto* logger = new QXLogger(path);  // lives until the process ends
    g_logger.store(logger);
  });
}

void QXLogRelease() {}

void QXLog_(const QString& text) {
  SystemLog::shared().write(text);
  if (QXLogger* l = g_logger.load()) l->writeLine(text);
}

QXLogger* QXLogCurrent() { return g_logger.load(); }

void QXLogReplaceForTests(QXLogger* logger) { g_logger.store(logger); }

}  // namespace quova
