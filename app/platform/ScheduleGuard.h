// The guard a fired agent runs before its command: `quova --schedule-due W/NAME [--every-days N]
// [--days A-B] [--last-week] [--year Y]`. A plain process that reaches no running instance: it answers 0
// when the agent is due now and 1 when it is not (2 for a malformed call). With an interval the agent is
// due when its last recorded firing lies at least N days less half a day back (or none is recorded); each
// due firing is recorded in $XDG_STATE_HOME/Quova/schedules/W/NAME.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace quova {

class Clock;

namespace ScheduleGuard {

struct Options {
  QString name;  // "W/NAME"
  int everyDays = 0;
  int fromDay = 0, toDay = 0;  // days of the month; 0 for any
  bool lastWeek = false;       // only in the last seven days of the month
  int year = 0;
};

// The guard's options from the arguments after "--schedule-due"; nullopt when malformed.
std::optional<Options> parse(const QStringList& args);
// Decides, and records the firing when due.
bool isDue(const Options& options, const QDateTime& now);
QString stampPath(const QString& name);

// For main(): the exit status when argv is a guard call, else nullopt.
std::optional<int> answer(int argc, char** argv, Clock& clock);

}  // namespace ScheduleGuard

}  // namespace quova
