// One agent without a suffix; the calendar entry carries the day only until the first run.
#include "core/dff/DffSchedule.h"

#include "platform/Scheduler.h"

namespace quova {

CalendarEntry DffSchedule::calendar(const QDateTime& t, bool withDay) {
  CalendarEntry e;
  e.hour = t.time().hour();
  e.minute = t.time().minute();
  // Without the day just the hour and minute are set, so the entry does not name a date.
  if (withDay) {
    e.year = t.date().year();
    e.months = {t.date().month()};
    e.days = {t.date().day()};
  }
  return e;
}

Schedule DffSchedule::make(const QString& key, const QString& taskPath, const QDateTime& start, bool withDay, qint64 frequencyDays) {
  Schedule s;
  s.kind = ScheduleKind::DuplicateFinder;
  s.key = key;
  s.command = "rundff";
  s.path = taskPath;
  ScheduleAgent a;
  a.entries = {calendar(start, withDay)};
  // Held within 1 to 30 before the cast: 0 becomes 1 and 45 becomes 30.
  a.everyDays = int(qBound(qint64(1), frequencyDays, qint64(30)));
  s.agents = {a};
  return s;
}

std::optional<Schedule> DffSchedule::stored(const QString& key) {
  auto s = Scheduler::shared().stored(ScheduleKind::DuplicateFinder, key);
  // A schedule without an agent or entry counts as not stored, so what is returned can be given to
  // hasDay.
  if (!s || s->agents.isEmpty() || s->agents.first().entries.isEmpty()) return std::nullopt;
  return s;
}

bool DffSchedule::hasDay(const Schedule& s) {
  // Needs at least one agent with one entry, since first() must not be called on an empty list.
  const CalendarEntry& e = s.agents.first().entries.first();
  return !e.months.isEmpty() || !e.days.isEmpty() || e.year != 0;
}

}  // namespace quova
