// The system log: each text goes to syslog(3) as the argument of a "%s" format, never as a format itself.
#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

namespace quova {

class SystemLog {
 public:
  virtual ~SystemLog() = default;
  virtual void write(const QString& text) = 0;

  static SystemLog& shared();
  static void setShared(SystemLog* log);  // nullptr restores syslog
};

class SyslogSystemLog final : public SystemLog {
 public:
  void write(const QString& text) override;
};

}  // namespace quova
