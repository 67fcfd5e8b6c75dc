// The job schedule's texts and its agents.
#include "core/backup/BackupJobSchedule.h"

#include <QDir>
#include <algorithm>

#include "core/backup/BackupJobSettings.h"
#include "platform/Scheduler.h"

namespace quova {
namespace {

// Text that is no whole number, or too large for an int, counts as 0. That lies below each lower
// limit in validityMessage(), so such input is refused there, while description() and schedule()
// read it as an interval of one.
int integer(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  return ok ? v : 0;
}

// The numbers within [low, high]; others are dropped.
QList<int> integersWithin(const QStringList& texts, int low, int high) {
  QList<int> out;
  for (const QString& t : texts) {
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    // Order and repeats are kept, since description() names the first weekday; schedule() skips a
    // repeated weekday itself.
    if (ok && v >= low && v <= high) out << v;
  }
  return out;
}

QStringList texts(const QList<int>& values) {
  QStringList out;
  for (int v : values) out << QString::number(v);
  return out;
}

}  // namespace

// A job saved again without a visit to the schedule sheet is scheduled as its file says, so each number
// is held to what the sheet can hold: a time or week past the lists, or an interval whose day count
// overflows, would make agents that never fire or fire on the wrong days.
JobScheduleSettings JobScheduleSettings::fromJob(const BackupJobSettings& job) {
  JobScheduleSettings s;
  s.type = job.scheduleType;
  // 47 is the last half hour of the day, 11:30 PM; a tag past it would give an hour of 24 or more.
  s.timeTag = std::clamp(job.scheduleTimeIndex, 0, 47);
  // The lower limit is 0 and not 1, so an interval never set stays visible as "0" and
  // validityMessage() can still refuse it.
  s.dailyInterval = QString::number(std::clamp(job.scheduleDailyInterval, 0, 365));
  s.weeklyInterval = QString::number(std::clamp(job.scheduleWeeklyInterval, 0, 52));
  s.weekdays = integersWithin(job.scheduleWeeklyWeekdays, 1, 7);
  s.monthlyByDay = job.scheduleMonthlyUsingDay;
  s.monthlyDay = QString::number(std::clamp(job.scheduleMonthlyDay, 0, 31));
  s.months = integersWithin(job.scheduleMonthlyMonths, 1, 12);
  // A job that never had a monthly schedule holds 0 here, which is no weekday; the clamp lifts it
  // to 1, Monday.
  s.monthlyWeekday = std::clamp(job.scheduleMonthlyWeekday, 1, 7);
  s.monthlyWeek = std::clamp(job.scheduleMonthlyWeekdaySpecific, 0, 4);
  s.identifier = job.scheduleIdentifier;
  return s;
}

// Every field is written whatever the type is, so the choices made for the other kinds of schedule
// survive a save. The interval and day texts go through integer(), so unreadable text is stored as
// 0.
void JobScheduleSettings::storeInto(BackupJobSettings& job) const {
  job.scheduleType = type;
  job.scheduleTimeIndex = timeTag;
  job.scheduleDailyInterval = integer(dailyInterval);
  job.scheduleWeeklyInterval = integer(weeklyInterval);
  job.scheduleWeeklyWeekdays = texts(weekdays);
  job.scheduleMonthlyUsingDay = monthlyByDay;
  job.scheduleMonthlyDay = integer(monthlyDay);
  job.scheduleMonthlyMonths = texts(months);
  job.scheduleMonthlyWeekday = monthlyWeekday;
  job.scheduleMonthlyWeekdaySpecific = monthlyWeek;
  job.scheduleIdentifier = identifier;
}

namespace BackupJobSchedule {

// Each tag is half an hour: 0 gives hour 0 and "12:00 AM", 24 gives "12:00 PM", and 27 gives hour
// 13 with an odd tag, so "1:30 PM". A tag outside the list gives an empty text.
QString timeTitle(int tag) {
  if (tag < 0 || tag > 47) return {};
  const int hour = tag / 2;
  const int twelve = hour % 12 == 0 ? 12 : hour % 12;
  return QString("%1:%2 %3").arg(twelve).arg(tag % 2 ? "30" : "00").arg(hour < 12 ? "AM" : "PM");
}

QString weekTitle(int week) {
  static const char* const kTitles[] = {"first", "second", "third", "fourth", "last"};
  return week >= 0 && week <= 4 ? QString::fromLatin1(kTitles[week]) : QString();
}

// Weekdays count from 1, so the table is read at one less; 0 and 8 are stopped by the range check
// before the table is touched.
QString weekdayName(int weekday) {
  static const char* const kNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
  return weekday >= 1 && weekday <= 7 ? QString::fromLatin1(kNames[weekday - 1]) : QString();
}

// Nothing is refused here, so the line can be shown while the settings are still being filled in.
// An interval below 2, unreadable text included, reads as every day or every week.
QString description(const JobScheduleSettings& s) {
  const QString t = timeTitle(s.timeTag);
  switch (s.type) {
    case 1:
      if (integer(s.dailyInterval) < 2) return QString("Currently: every day at %1").arg(t);
      return QString("Currently: every %1 days at %2").arg(s.dailyInterval, t);
    case 2: {
      const bool several = s.weekdays.size() >= 2;
      // Only a job file written elsewhere has no weekday (or one outside the week): the weekday is left out.
      const QString day = s.weekdays.isEmpty() ? QString() : weekdayName(s.weekdays.front());
      if (integer(s.weeklyInterval) < 2) {
        if (several) return QString("Currently: multiple days every week at %1").arg(t);
        if (day.isEmpty()) return QString("Currently: every week at %1").arg(t);
        return QString("Currently: every week on %1 at %2").arg(day, t);
      }
      if (several) return QString("Currently: multiple days every %1 weeks at %2").arg(s.weeklyInterval, t);
      if (day.isEmpty()) return QString("Currently: every %1 weeks at %2").arg(s.weeklyInterval, t);
      return QString("Currently: every %1 weeks on %2 at %3").arg(s.weeklyInterval, day, t);
    }
    case 3: {
      // The months are counted and not compared, which holds for a list of distinct months from 1
      // to 12.
      const bool all = s.months.size() >= 12;
      const QString which = all ? QStringLiteral("every month") : QStringLiteral("selected months");
      if (s.monthlyByDay) return QString("Currently: day %1 of %2 at %3").arg(s.monthlyDay, which, t);
      const QString day = weekdayName(s.monthlyWeekday);
      const QString nth = weekTitle(s.monthlyWeek);
      if (day.isEmpty()) return QString("Currently: the %1 of %2 at %3").arg(nth, which, t);
      return QString("Currently: the %1 %2 of %3 at %4").arg(nth, day, which, t);
    }
    default:
      return QStringLiteral("Currently: not scheduled");
  }
}

// Only the fields of the chosen type are looked at, so a bad day left under the monthly settings
// does not hold up a daily job. The first problem found is the one reported, and an unscheduled
// job passes.
QString validityMessage(const JobScheduleSettings& s) {
  switch (s.type) {
    case 1: {
      const int n = integer(s.dailyInterval);
      if (n < 1 || n > 365) return QStringLiteral("Please choose a number from 1 to 365 for the number of days.");
      return {};
    }
    case 2: {
      if (s.weekdays.isEmpty())
        return QStringLiteral("Please choose at least one day of the week for this scheduled job to run.");
      const int n = integer(s.weeklyInterval);
      if (n < 1 || n > 52) return QStringLiteral("Please choose a number from 1 to 52 for the number of weeks.");
      return {};
    }
    case 3: {
      if (s.months.isEmpty())
        return QStringLiteral(
            "Please click the \"Select Months\" button and choose at least one month for your scheduled job.");
      const int d = integer(s.monthlyDay);
      if (d < 1 || d > 31) return QStringLiteral("Please enter a day of the month from 1 to 31.");
      return {};
    }
    default:
      return {};
  }
}

// The settings are taken as they are, so validityMessage() should have passed them first. A type
// other than 1 to 3 gives a schedule without agents.
Schedule schedule(const JobScheduleSettings& s, const QString& jobPath) {
  Schedule out;
  out.kind = ScheduleKind::Job;
  out.key = s.identifier;
  out.command = QStringLiteral("runjob");
  out.path = jobPath;
  CalendarEntry base;
  base.hour = s.hour();
  base.minute = s.minute();
  switch (s.type) {
    case 1: {
      const int n = integer(s.dailyInterval);
      // An interval of 3 goes out as 3; an interval of 1 goes out as 0, because the daily entry
      // alone is enough.
      out.agents << ScheduleAgent{QString(), {base}, n > 1 ? n : 0};
      break;
    }
    case 2: {
      const int n = integer(s.weeklyInterval);
      QList<int> seen;
      for (int w : s.weekdays) {
        // The agent's suffix is made from the weekday, so a repeated day would give two agents
        // with the same name.
        if (w < 1 || w > 7 || seen.contains(w)) continue;
        seen << w;
        CalendarEntry e = base;
        e.weekday = w;
        // The interval is counted in days here: every 2 weeks on Wednesday becomes agent "_3" with
        // 14. The largest valid interval, 52 weeks, comes to 364 days.
        out.agents << ScheduleAgent{"_" + QString::number(w), {e}, n > 1 ? 7 * n : 0};
      }
      break;
    }
    case 3: {
      ScheduleAgent a;
      for (int m : s.months) {
        if (m < 1 || m > 12) continue;
        CalendarEntry e = base;
        e.months = {m};
        // An entry carries either a day of the month or a weekday with its week, not both. Months
        // 1 and 7 with day 15 give two entries; weekday 5 with week 4 means the last Friday of
        // each chosen month.
        if (s.monthlyByDay) {
          e.days = {integer(s.monthlyDay)};
        } else {
          e.weekday = s.monthlyWeekday;
          e.week = s.monthlyWeek;
        }
        a.entries << e;
      }
      out.agents << a;
      break;
    }
    default:
      break;
  }
  return out;
}

// The result is exact only to the second, so two jobs made within one second get the same text;
// identifierForSaving() looks for a free one.
QString makeUniqueIdentifier(const QDateTime& now) { return now.toString(QStringLiteral("yyyyMMddHHmmss")); }

// The settings are not changed: the answer has to be put into their identifier before save() is
// called, as schedule() takes its key from there.
QString identifierForSaving(const Scheduler& scheduler, const JobScheduleSettings& s, const QString& jobPath,
                            const QDateTime& now) {
  if (!s.identifier.isEmpty() && ScheduleNames::isValidKey(s.identifier)) {
    const auto stored = scheduler.stored(ScheduleKind::Job, s.identifier);
    // A key that nothing holds, or that this same job file holds, is kept, so a job saved again
    // stays under one key. A copy at another path gets a new one.
    if (!stored || stored->path == jobPath) return s.identifier;
  }
  QDateTime t = now;
  // A key counts as free when its schedule folder is missing or empty. The count bounds the search
  // to 100000 seconds, a little under 28 hours of keys.
  for (int i = 0; i < 100000; ++i, t = t.addSecs(1)) {
    const QString id = makeUniqueIdentifier(t);
    if (QDir(Scheduler::folder(ScheduleKind::Job, id)).isEmpty()) return id;
  }
  return makeUniqueIdentifier(t);
}

QString save(Scheduler& scheduler, const JobScheduleSettings& s, const QString& jobPath) {
  return scheduler.save(schedule(s, jobPath));
}

void remove(Scheduler& scheduler, const QString& identifier, const QString& jobPath) {
  if (!ScheduleNames::isValidKey(identifier)) return;
  // A copied job file carries the identifier of the job it was copied from. Comparing the paths
  // keeps the removal of the copy's schedule from taking away the first job's.
  if (const auto stored = scheduler.stored(ScheduleKind::Job, identifier); stored && stored->path != jobPath) return;
  scheduler.remove(ScheduleKind::Job, identifier);
}

}  // namespace BackupJobSchedule

}  // namespace quova
