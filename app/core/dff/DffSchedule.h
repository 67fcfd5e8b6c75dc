// A duplicate-finder task's schedule on the scheduler: kind DuplicateFinder, the task identifier as
// key, "rundff" with the task file. A new task's one agent first fires on its start day
// ("YYYY-MM-DD HH:MM:00", which also holds the start year); after the first scheduled run it fires
// daily at that time. Its guard is the task's frequency in days, so every firing is recorded and the
// runs come `frequency` days apart.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "platform/Schedule.h"

namespace quova {

class DffSchedule {
 public:
  // With the day (the first start) or daily at the start's time.
  static Schedule make(const QString& key, const QString& taskPath, const QDateTime& start, bool withDay, qint64 frequencyDays);
  static std::optional<Schedule> stored(const QString& key);
  // The calendar of a first start at t, or of every day at t's time.
  static CalendarEntry calendar(const QDateTime& t, bool withDay);
  static bool hasDay(const Schedule& s);
};

}  // namespace quova
