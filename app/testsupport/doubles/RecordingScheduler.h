// The scheduler's fake for tests of its callers: it keeps the key's files (schedule.json) like the real
// ones but hands nothing to the machine; it records each load and unload as "load W/K" or "unload W/K"
// and keeps the loaded keys in memory.
#pragma once

#include <QSet>
#include <mutex>

#include "platform/Scheduler.h"

namespace quova {

class RecordingScheduler final : public Scheduler {
 public:
  RecordingScheduler();

  void load(ScheduleKind kind, const QString& key) override;
  bool unload(ScheduleKind kind, const QString& key) override;
  bool isLoaded(ScheduleKind kind, const QString& key) override;

  QStringList calls() const;
  void clearCalls();

 protected:
  QList<std::pair<QString, QByteArray>> agentFiles(const Schedule&, const ScheduleAgent&) const override { return {}; }

 private:
  static QString name(ScheduleKind kind, const QString& key);
  mutable std::mutex mutex_;
  QStringList calls_;
  QSet<QString> loaded_;
};

}  // namespace quova
