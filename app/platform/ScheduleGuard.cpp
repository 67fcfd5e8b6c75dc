// The guard's decision: the calendar tests first, then the interval against the recorded stamp.
#include "platform/ScheduleGuard.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "platform/Clock.h"
#include "platform/Schedule.h"

namespace quova::ScheduleGuard {
namespace {

// Decides whether a fired agent may run now and gives the answer as an exit status. A guard call
// goes from answer through parse, which refuses a malformed name or option, to isDue, which tests
// the date and then the stamp file. With an interval isDue is no plain query: a yes rewrites the
// stamp, so asking again at once gives no.
bool validName(const QString& name) {
  const qsizetype slash = name.indexOf('/');
  if (slash < 0 || !ScheduleNames::kindOfFolderWord(name.left(slash))) return false;
  const QString rest = name.mid(slash + 1);
  // A key holds no "_", so the first one begins the suffix: "a.b_2" splits into "a.b" and "_2".
  const qsizetype underscore = rest.indexOf('_');
  const QString key = underscore < 0 ? rest : rest.left(underscore);
  const QString suffix = underscore < 0 ? QString() : rest.mid(underscore);
  return ScheduleNames::isValidKey(key) && ScheduleNames::isValidSuffix(suffix);
}

std::optional<int> number(const QString& s, int low, int high) {
  bool ok = false;
  const int v = s.toInt(&ok);
  if (!ok || v < low || v > high) return std::nullopt;
  return v;
}

}  // namespace

std::optional<Options> parse(const QStringList& args) {
  if (args.isEmpty() || !validName(args.front())) return std::nullopt;
  Options o;
  o.name = args.front();
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& a = args[i];
    // An option that lacks its value matches no branch below and ends in the refusal.
    const bool hasValue = i + 1 < args.size();
    if (a == "--every-days" && hasValue) {
      const auto v = number(args[++i], 1, 36500);
      if (!v) return std::nullopt;
      o.everyDays = *v;
    } else if (a == "--days" && hasValue) {
      const QStringList range = args[++i].split('-');
      if (range.size() != 2) return std::nullopt;
      const auto from = number(range[0], 1, 31), to = number(range[1], 1, 31);
      if (!from || !to || *from > *to) return std::nullopt;
      o.fromDay = *from;
      o.toDay = *to;
    } else if (a == "--last-week") {
      o.lastWeek = true;
    } else if (a == "--year" && hasValue) {
      const auto v = number(args[++i], 1970, 9999);
      if (!v) return std::nullopt;
      o.year = *v;
    } else {
      return std::nullopt;
    }
  }
  return o;
}

QString stampPath(const QString& name) {
  QString state = QString::fromLocal8Bit(qgetenv("XDG_STATE_HOME"));
  // A relative folder is ignored, since the stamp's place would then change with the working
  // directory.
  if (state.isEmpty() || !QDir::isAbsolutePath(state)) state = QDir::homePath() + "/.local/state";
  return state + "/Quova/schedules/" + name;
}

bool isDue(const Options& o, const QDateTime& now) {
  const QDate today = now.date();
  if (o.year > 0 && today.year() != o.year) return false;
  if (o.fromDay > 0 && (today.day() < o.fromDay || today.day() > o.toDay)) return false;
  // In a 30-day month the 24th plus 7 days is the 1st, so it passes; the 23rd lands on the 30th
  // and does not.
  if (o.lastWeek && today.addDays(7).month() == today.month()) return false;
  if (o.everyDays <= 0) return true;
  const QString path = stampPath(o.name);
  QFile f(path);
  if (f.open(QIODevice::ReadOnly)) {
    // An unparsable stamp counts as none. For everyDays 2 the limit is 2 * 86400 - 43200 = 129600
    // seconds, or 36 hours, so a firing some minutes earlier in the day than the last one still
    // counts.
    const QDateTime last = QDateTime::fromString(QString::fromLatin1(f.readAll()).trimmed(), Qt::ISODate);
    // A stamp from the future (a clock set back) does not hold the agent up.
    if (last.isValid() && last <= now && last.secsTo(now) < qint64(o.everyDays) * 86400 - 43200) return false;
  }
  QDir().mkpath(QFileInfo(path).path());
  QSaveFile out(path);
  if (out.open(QIODevice::WriteOnly)) {
    // UTC keeps the interval right when the local zone or summer time changes.
    out.write(now.toUTC().toString(Qt::ISODateWithMs).toLatin1() + '\n');
    out.commit();
  }
  return true;
}

std::optional<int> answer(int argc, char** argv, Clock& clock) {
  if (argc < 2 || QByteArray(argv[1]) != "--schedule-due") return std::nullopt;
  QStringList args;
  for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  const auto o = parse(args);
  if (!o) return 2;
  return isDue(*o, clock.now()) ? 0 : 1;
}

}  // namespace quova::ScheduleGuard
