// Crontab lines for the agents, read and written through `crontab -l` and `crontab -`.
#include "platform/CrontabScheduler.h"

#include <QFile>
#include <QRegularExpression>

#include "platform/SystemLog.h"

namespace quova {
namespace {

// Turns a schedule's agents into crontab lines and keeps the user's crontab in step with them.
// lines builds one line per calendar entry and agentFiles wraps them as .cron file contents; load
// later reads such files back and merges them into the table. Each line ends in a comment with its
// agent name, which belongsTo uses to tell a schedule's lines from the rest. Because writeCrontab
// replaces the whole table, load and unload first read it and carry over the lines that are not
// theirs.
QString field(const QList<int>& values) {
  if (values.isEmpty()) return QStringLiteral("*");
  QStringList parts;
  for (int v : values) parts << QString::number(v);
  return parts.join(',');
}

}  // namespace

// Cron ends the command at a bare "%" and turns "\%" into "%", so a backslash of the word must not
// stand before a "%": it goes outside the quotes, doubled, which cron leaves alone and the shell makes one.
QString CrontabScheduler::quotedWord(const QString& word) {
  // For example, a\%b becomes 'a'\\'\%b'; cron reduces \% to %, and the shell then joins the
  // pieces into a\%b again.
  QString q = QStringLiteral("'");
  for (QChar c : word) {
    if (c == '\'')
      q += QStringLiteral("'\\''");
    else if (c == '\\')
      q += QStringLiteral("'\\\\'");
    else if (c == '%')
      q += QStringLiteral("\\%");
    else
      q += c;
  }
  return q + '\'';
}

QStringList CrontabScheduler::lines(const Schedule& s, const ScheduleAgent& a) const {
  const QString name = ScheduleNames::agentName(s.kind, s.key, a.suffix);
  const QString prog = quotedWord(program());
  QStringList out;
  for (const CalendarEntry& e : a.entries) {
    QStringList guard;
    if (a.everyDays > 0) guard << "--every-days" << QString::number(a.everyDays);
    // Weeks count from 0, so week 1 gives 7*1+1 to 7*1+7, the range 8-14.
    if (e.week >= 0 && e.week <= 3) guard << "--days" << QString("%1-%2").arg(7 * e.week + 1).arg(7 * e.week + 7);
    if (e.week == 4) guard << "--last-week";
    if (e.year > 0) guard << "--year" << QString::number(e.year);
    // Cron runs a line when either a restricted day of month or a restricted weekday matches. A
    // week entry therefore leaves the day field at * and lets the guard narrow the days.
    const bool byWeek = e.week >= 0 && e.week <= 4;
    QString line = QString::number(e.minute) + ' ' + QString::number(e.hour) + ' ' +
                   (byWeek ? QStringLiteral("*") : field(e.days)) + ' ' + field(e.months) + ' ' +
                   (e.weekday >= 1 && e.weekday <= 7 ? QString::number(e.weekday) : QStringLiteral("*")) + ' ';
    // The && runs the script only when the guard command exits with zero.
    if (!guard.isEmpty())
      line += prog + " --schedule-due " + ScheduleNames::folderWord(s.kind) + '/' + s.key + a.suffix + ' ' +
              guard.join(' ') + " && ";
    line += prog + " --script " + s.command;
    if (!s.path.isEmpty()) line += ' ' + quotedWord(s.path);
    out << line + " # " + name;
  }
  return out;
}

QList<std::pair<QString, QByteArray>> CrontabScheduler::agentFiles(const Schedule& s, const ScheduleAgent& a) const {
  return {{ScheduleNames::agentName(s.kind, s.key, a.suffix) + ".cron", (lines(s, a).join('\n') + '\n').toUtf8()}};
}

bool CrontabScheduler::belongsTo(const QString& line, ScheduleKind kind, const QString& key) {
  static const QRegularExpression marker(QStringLiteral(" # (quova-[a-z0-9]+-[A-Za-z0-9.-]+(_[A-Za-z0-9]+)?)$"));
  const auto m = marker.match(line);
  if (!m.hasMatch()) return false;
  const QString name = m.captured(1);
  const QString base = ScheduleNames::agentName(kind, key, {});
  // The underscore keeps a key from claiming a longer one that begins with it: base B owns B and
  // B_ with a valid suffix, but not Bx.
  return name == base || (name.startsWith(base + '_') && ScheduleNames::isValidSuffix(name.mid(base.size())));
}

// An empty list means there is no crontab yet, while nullopt means it could not be read; callers
// must then not write, or they would replace lines they never saw.
std::optional<QStringList> CrontabScheduler::readCrontab() {
  const CommandResult r = runner().run({ScheduleSettings::crontabCommand(), "-l"});
  if (r.ok()) {
    // The final newline yields an empty last element; dropping it stops blank lines piling up with
    // every rewrite.
    QStringList lines = QString::fromUtf8(r.output).split('\n');
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
  }
  // A user without a crontab: "no crontab for NAME" and a failing status.
  if (r.started && QString::fromUtf8(r.errors).contains(QLatin1String("no crontab"))) return QStringList{};
  SystemLog::shared().write("Quova: the crontab could not be read: " + QString::fromUtf8(r.errors).trimmed());
  return std::nullopt;
}

void CrontabScheduler::writeCrontab(const QStringList& lines) {
  runLogged({ScheduleSettings::crontabCommand(), "-"}, (lines.join('\n') + '\n').toUtf8());
}

void CrontabScheduler::load(ScheduleKind kind, const QString& key) {
  QStringList added;
  const QString dir = folder(kind, key);
  for (const QString& name : agentNames(kind, key)) {
    QFile f(dir + '/' + name + ".cron");
    if (!f.open(QIODevice::ReadOnly)) continue;
    for (const QString& line : QString::fromUtf8(f.readAll()).split('\n'))
      if (!line.isEmpty()) added << line;
  }
  if (added.isEmpty()) return;
  auto current = readCrontab();
  if (!current) return;
  // Old lines of this schedule are dropped before the new ones are added, so loading twice leaves
  // no duplicates.
  QStringList kept;
  for (const QString& line : *current)
    if (!belongsTo(line, kind, key)) kept << line;
  writeCrontab(kept + added);
}

bool CrontabScheduler::unload(ScheduleKind kind, const QString& key) {
  auto current = readCrontab();
  if (!current) return false;
  QStringList kept;
  for (const QString& line : *current)
    if (!belongsTo(line, kind, key)) kept << line;
  // Equal sizes mean nothing matched, so the crontab is not rewritten.
  if (kept.size() == current->size()) return false;
  writeCrontab(kept);
  return true;
}

bool CrontabScheduler::isLoaded(ScheduleKind kind, const QString& key) {
  const auto current = readCrontab();
  if (!current) return false;
  for (const QString& line : *current)
    if (belongsTo(line, kind, key)) return true;
  return false;
}

}  // namespace quova
