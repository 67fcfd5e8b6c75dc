// Unit texts, and the systemctl calls that hand them to the user manager.
#include "platform/SystemdScheduler.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include "platform/SystemLog.h"

namespace quova {
namespace {

// Turns a schedule's agents into pairs of timer and service texts, and keeps copies of such units
// in the user's systemd folder. The calendar and quoting helpers feed the two text builders, which
// agentFiles pairs under one agent name. load copies the units, reloads the manager, then starts
// the timers; unload stops them, deletes the copies and reloads. Which timers count as loaded is
// read from the file names in that folder, not asked of systemd.
QString twoDigits(int v) { return QString::asprintf("%02d", v); }

QString joined(const QList<int>& values) {
  QStringList parts;
  for (int v : values) parts << twoDigits(v);
  return parts.join(',');
}

// This name goes into both descriptions and is also the argument of --schedule-due, so a change
// here changes what the guard is asked about.
QString guardName(const Schedule& s, const ScheduleAgent& a) {
  return ScheduleNames::folderWord(s.kind) + '/' + s.key + a.suffix;
}

// QSaveFile writes a temporary file and renames it at commit, so a failed copy returns false and
// leaves a unit already at the target as it was.
bool copyAtomically(const QString& from, const QString& to) {
  QFile in(from);
  if (!in.open(QIODevice::ReadOnly)) return false;
  QSaveFile out(to);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(in.readAll());
  return out.commit();
}

}  // namespace

// Weekday 5, months 3 and 9, week 0 at 18:05 with no year gives "Fri *-03,09-01..07 18:05:00", the
// first Friday of those months.
QString SystemdScheduler::calendarExpression(const CalendarEntry& e) {
  static const char* const kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  QString out;
  if (e.weekday >= 1 && e.weekday <= 7) out += QLatin1String(kDays[e.weekday - 1]) + ' ';
  out += e.year > 0 ? QString::asprintf("%04d", e.year) : QStringLiteral("*");
  out += '-';
  out += e.months.isEmpty() ? QStringLiteral("*") : joined(e.months);
  // A week from 0 to 4 takes the place of the day list: week 1 spans 7*1+1 to 7*1+7, so 08..14.
  // Outside that range e.days decides.
  if (e.week == 4) {
    out += QStringLiteral("~07/1");  // the last seven days of the month
  } else if (e.week >= 0 && e.week <= 3) {
    out += '-' + twoDigits(7 * e.week + 1) + ".." + twoDigits(7 * e.week + 7);
  } else {
    out += '-' + (e.days.isEmpty() ? QStringLiteral("*") : joined(e.days));
  }
  out += ' ' + twoDigits(e.hour) + ':' + twoDigits(e.minute) + ":00";
  return out;
}

QString SystemdScheduler::quotedWord(const QString& word) {
  QString out = QStringLiteral("\"");
  for (QChar c : word) {
    if (c == '\\' || c == '"')
      out += '\\' + QString(c);
    else if (c == '%')
      out += QStringLiteral("%%");
    else if (c == '$')
      out += QStringLiteral("$$");
    else
      out += c;
  }
  return out + '"';
}

QByteArray SystemdScheduler::timerText(const Schedule& s, const ScheduleAgent& a) {
  QString t = "[Unit]\nDescription=Quova schedule " + guardName(s, a) + "\n\n[Timer]\n";
  // Several OnCalendar lines add up: the timer fires when any one of them matches.
  for (const CalendarEntry& e : a.entries) t += "OnCalendar=" + calendarExpression(e) + '\n';
  // Persistent makes systemd catch up a run missed while the timer was inactive.
  t += "Persistent=true\n\n[Install]\nWantedBy=timers.target\n";
  return t.toUtf8();
}

QByteArray SystemdScheduler::serviceText(const Schedule& s, const ScheduleAgent& a) const {
  const QString prog = quotedWord(program());
  QString t = "[Unit]\nDescription=Quova schedule " + guardName(s, a) + "\n\n[Service]\nType=oneshot\n";
  // When the guard exits with 1 to 254, systemd skips ExecStart without marking the service
  // failed.
  if (a.everyDays > 0)
    t += "ExecCondition=" + prog + " --schedule-due " + guardName(s, a) + " --every-days " +
         QString::number(a.everyDays) + '\n';
  t += "ExecStart=" + prog + " --script " + s.command;
  if (!s.path.isEmpty()) t += ' ' + quotedWord(s.path);
  t += '\n';
  return t.toUtf8();
}

QList<std::pair<QString, QByteArray>> SystemdScheduler::agentFiles(const Schedule& s, const ScheduleAgent& a) const {
  // Both units need the same base name: the timer text names no unit, so systemd starts the
  // service called like the timer.
  const QString name = ScheduleNames::agentName(s.kind, s.key, a.suffix);
  return {{name + ".timer", timerText(s, a)}, {name + ".service", serviceText(s, a)}};
}

QStringList SystemdScheduler::systemctl(const QStringList& args) const {
  return QStringList{ScheduleSettings::systemctlCommand(), "--user"} + args;
}

QStringList SystemdScheduler::loadedTimers(ScheduleKind kind, const QString& key) const {
  if (!ScheduleNames::isValidKey(key)) return {};
  // With both ends anchored and an underscore required before a suffix, a longer name that merely
  // begins the same is not taken.
  const QRegularExpression re("^" + QRegularExpression::escape(ScheduleNames::agentName(kind, key, {})) +
                              "(_[A-Za-z0-9]+)?\\.timer$");
  QStringList names;
  for (const QString& f : QDir(ScheduleSettings::systemdUserFolder()).entryList({"*.timer"}, QDir::Files))
    if (re.match(f).hasMatch()) names << f.chopped(6);
  return names;
}

void SystemdScheduler::load(ScheduleKind kind, const QString& key) {
  const QString from = folder(kind, key);
  const QString to = ScheduleSettings::systemdUserFolder();
  QDir().mkpath(to);
  QStringList timers;
  for (const QString& name : agentNames(kind, key)) {
    // The service first, so the timer never names a unit that is not there.
    if (!copyAtomically(from + '/' + name + ".service", to + '/' + name + ".service") ||
        !copyAtomically(from + '/' + name + ".timer", to + '/' + name + ".timer")) {
      SystemLog::shared().write("Quova: the schedule units of " + name + " could not be copied to " + to + '.');
      continue;
    }
    timers << name + ".timer";
  }
  if (timers.isEmpty()) return;
  runLogged(systemctl({"daemon-reload"}));
  for (const QString& t : timers) {
    // Enabling with --now leaves an already active timer running as it was; the restart makes it
    // take up the new text.
    runLogged(systemctl({"enable", "--now", t}));
    runLogged(systemctl({"restart", t}));
  }
}

bool SystemdScheduler::unload(ScheduleKind kind, const QString& key) {
  const QStringList names = loadedTimers(kind, key);
  if (names.isEmpty()) return false;
  const QString dir = ScheduleSettings::systemdUserFolder();
  for (const QString& name : names) {
    // Disabling comes before the removal, as systemctl needs the unit file to find its install
    // links.
    runLogged(systemctl({"disable", "--now", name + ".timer"}));
    QFile::remove(dir + '/' + name + ".timer");
    QFile::remove(dir + '/' + name + ".service");
  }
  runLogged(systemctl({"daemon-reload"}));
  return true;
}

bool SystemdScheduler::isLoaded(ScheduleKind kind, const QString& key) { return !loadedTimers(kind, key).isEmpty(); }

}  // namespace quova
