// The scheduler over the systemd user manager: each agent is a timer (one OnCalendar= line per calendar
// entry, Persistent=true) and a oneshot service whose ExecCondition= is the guard and whose ExecStart= is
// the script command. Loading copies both units into the user unit folder, reloads the manager and enables,
// starts and restarts the timer; unloading disables and stops it, removes the copies and reloads.
#pragma once

#include "platform/Scheduler.h"

namespace quova {

class SystemdScheduler final : public Scheduler {
 public:
  using Scheduler::Scheduler;

  void load(ScheduleKind kind, const QString& key) override;
  bool unload(ScheduleKind kind, const QString& key) override;
  bool isLoaded(ScheduleKind kind, const QString& key) override;

  // The OnCalendar= expression of one entry, e.g. "Mon *-01-08..14 09:30:00".
  static QString calendarExpression(const CalendarEntry& entry);
  // One word of a command line in a unit file: in double quotes, with "\" and '"' escaped, "%" doubled
  // (a specifier otherwise) and "$" doubled (a variable otherwise).
  static QString quotedWord(const QString& word);
  static QByteArray timerText(const Schedule& schedule, const ScheduleAgent& agent);
  QByteArray serviceText(const Schedule& schedule, const ScheduleAgent& agent) const;

 protected:
  QList<std::pair<QString, QByteArray>> agentFiles(const Schedule& schedule,
                                                   const ScheduleAgent& agent) const override;

 private:
  // The timers of the key in the user unit folder, without ".timer".
  QStringList loadedTimers(ScheduleKind kind, const QString& key) const;
  QStringList systemctl(const QStringList& args) const;
};

}  // namespace quova
