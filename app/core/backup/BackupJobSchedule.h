// A backup job's schedule: the settings the wizard's schedule sheet holds, their "Currently:" line and
// validity check, and the agents that carry them to the scheduler. Daily and weekly intervals above one
// become the guard's interval (7 days a week); each weekday of a weekly schedule is an agent of its own
// ("_1" to "_7"); a monthly schedule is one agent with one calendar entry per month. A job's key is its
// schedule identifier, the local time "yyyyMMddHHmmss" it was made at, moved on by whole seconds until
// no other job holds it.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/Schedule.h"

namespace quova {

class Scheduler;
struct BackupJobSettings;

struct JobScheduleSettings {
  int type = 0;     // 0 none, 1 daily, 2 weekly, 3 monthly
  int timeTag = 0;  // 2 * hour, plus 1 for half past
  QString dailyInterval = QStringLiteral("1");
  QString weeklyInterval = QStringLiteral("1");
  QList<int> weekdays;  // 1 Monday to 7 Sunday, in the order ticked
  bool monthlyByDay = true;
  QString monthlyDay = QStringLiteral("1");
  QList<int> months;       // 1 to 12
  int monthlyWeekday = 1;  // 1 Monday to 7 Sunday
  int monthlyWeek = 0;     // 0 first to 3 fourth, 4 last
  QString identifier;      // empty while the job never had a schedule

  int hour() const { return timeTag / 2; }
  int minute() const { return timeTag % 2 ? 30 : 0; }
  bool operator==(const JobScheduleSettings&) const = default;

  // The job file's schedule fields and back.
  static JobScheduleSettings fromJob(const BackupJobSettings& job);
  void storeInto(BackupJobSettings& job) const;
};

namespace BackupJobSchedule {

// The start-time list: tags 0 to 47, "12:00 AM" to "11:30 PM".
QString timeTitle(int tag);
// The week-of-month list: "first", "second", "third", "fourth", "last".
QString weekTitle(int week);
QString weekdayName(int weekday);  // "Monday" for 1 to "Sunday" for 7; empty otherwise

QString description(const JobScheduleSettings& s);
// The message for settings that cannot be scheduled; empty when they can.
QString validityMessage(const JobScheduleSettings& s);

// The schedule of the job file at `jobPath`, under the settings' identifier.
Schedule schedule(const JobScheduleSettings& s, const QString& jobPath);

QString makeUniqueIdentifier(const QDateTime& now);
// The identifier to save under: the settings' own unless another job file's schedule holds it (a job file
// copied and edited), or a fresh one from `now`; a fresh one moves on until no schedule holds it.
QString identifierForSaving(const Scheduler& scheduler, const JobScheduleSettings& s, const QString& jobPath,
                            const QDateTime& now);
// Saves the schedule (the settings' identifier must be set); answers the refusal message or "".
QString save(Scheduler& scheduler, const JobScheduleSettings& s, const QString& jobPath);
// Takes the job's schedule back, when it has one and it is this job's.
void remove(Scheduler& scheduler, const QString& identifier, const QString& jobPath);

}  // namespace BackupJobSchedule

}  // namespace quova
