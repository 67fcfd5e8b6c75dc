// The scheduler where no systemd user manager answers: each calendar entry is one line of the user's
// crontab, ending in the marker comment " # NAME" of its agent. What cron's five fields cannot say (a year,
// the Nth or last seven days of a month, an interval) goes to the guard that the line runs first. Loading
// rewrites the crontab with the agent's lines in place of earlier ones; every other line stays as it was.
#pragma once

#include "platform/Scheduler.h"

namespace quova {

class CrontabScheduler final : public Scheduler {
 public:
  using Scheduler::Scheduler;

  void load(ScheduleKind kind, const QString& key) override;
  bool unload(ScheduleKind kind, const QString& key) override;
  bool isLoaded(ScheduleKind kind, const QString& key) override;

  // The crontab lines of one agent, each with its marker.
  QStringList lines(const Schedule& schedule, const ScheduleAgent& agent) const;
  // A word for the shell that cron hands the line to: in single quotes, "%" escaped for cron.
  static QString quotedWord(const QString& word);

 protected:
  QList<std::pair<QString, QByteArray>> agentFiles(const Schedule& schedule,
                                                   const ScheduleAgent& agent) const override;

 private:
  // The current crontab; nullopt when it could not be read (then nothing is written over it).
  std::optional<QStringList> readCrontab();
  void writeCrontab(const QStringList& lines);
  static bool belongsTo(const QString& line, ScheduleKind kind, const QString& key);
};

}  // namespace quova
