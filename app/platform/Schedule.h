// What a schedule is, apart from how the machine runs it: a kind and key, the script command it sends
// (with the file it names, where the kind has one) and one or more agents, each with its calendar entries
// and its guard. The scheduler backends turn an agent into a systemd timer and service or a crontab line;
// the schedule itself is also kept as JSON beside them, so that a later edit can read it back.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace quova {

enum class ScheduleKind { Job, Deletion, DuplicateFinder };

// When an agent fires. An empty list or 0 means "every"; the time is local.
struct CalendarEntry {
  int year = 0;
  QList<int> months;  // 1 to 12
  QList<int> days;    // days of the month, 1 to 31
  int weekday = 0;    // 1 Monday to 7 Sunday
  int week = -1;      // -1 any; 0 to 3 the Nth seven days of the month (days 7N+1 to 7N+7); 4 the last seven
  int hour = 0;
  int minute = 0;

  bool operator==(const CalendarEntry&) const = default;
};

struct ScheduleAgent {
  QString suffix;  // "" or "_" followed by letters and digits: the agent is named key + suffix
  QList<CalendarEntry> entries;
  int everyDays = 0;  // a firing runs only when the last run lies at least this many days (less half a day) back

  bool operator==(const ScheduleAgent&) const = default;
};

struct Schedule {
  ScheduleKind kind = ScheduleKind::Job;
  QString key;      // letters, digits, "-" and "."; first a letter or digit
  QString command;  // the script command: "runjob", "runs4d", "rundff"
  QString path;     // the file the command names; empty for none
  QList<ScheduleAgent> agents;

  bool operator==(const Schedule&) const = default;

  QByteArray toJson() const;
  static std::optional<Schedule> fromJson(const QByteArray& json);
};

namespace ScheduleNames {
// "QuovaJob", "QuovaS4D", "QuovaDFF".
QString folderWord(ScheduleKind kind);
std::optional<ScheduleKind> kindOfFolderWord(const QString& word);
// "quova-job-", "quova-s4d-", "quova-dff-".
QString unitPrefix(ScheduleKind kind);
// The unit (and marker) name of one agent: prefix + key + suffix.
QString agentName(ScheduleKind kind, const QString& key, const QString& suffix);
bool isValidKey(const QString& key);
bool isValidSuffix(const QString& suffix);
}  // namespace ScheduleNames

}  // namespace quova
