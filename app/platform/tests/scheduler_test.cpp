// The schedulers: calendar expressions that systemd reads as meant, unit texts that systemd accepts and
// that give back the file path as it was, the systemctl and crontab calls of saving, editing and removing
// (recorded, never run), and the guard's decision on a fake clock.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/Clock.h"
#include "platform/CrontabScheduler.h"
#include "platform/ScheduleGuard.h"
#include "platform/SystemdScheduler.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingCommandRunner.h"
#include "testsupport/doubles/RecordingScheduler.h"

using namespace quova;

namespace {

// Only the time is set. An entry without weekday, month, day, week or year means every day, so
// tests add just the fields that narrow it.
CalendarEntry at(int hour, int minute) {
  CalendarEntry e;
  e.hour = hour;
  e.minute = minute;
  return e;
}

Schedule jobSchedule(const QString& key, QList<ScheduleAgent> agents, const QString& path = "/home/u/Nightly.qjf") {
  Schedule s;
  s.kind = ScheduleKind::Job;
  s.key = key;
  s.command = "runjob";
  s.path = path;
  s.agents = std::move(agents);
  return s;
}

// An everyDays of 0 means no interval and so no guard call. The suffix, such as "_1", tells apart
// several agents of one schedule and ends up in their unit names and guard names.
ScheduleAgent agent(QList<CalendarEntry> entries, int everyDays = 0, const QString& suffix = {}) {
  ScheduleAgent a;
  a.suffix = suffix;
  a.entries = std::move(entries);
  a.everyDays = everyDays;
  return a;
}

// A file that can't be opened reads as empty text, so a check for expected content fails instead
// of the test stopping.
QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString userFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/systemd/user"; }

// Sorting by name gives lists that can be compared directly, with ".service" ahead of ".timer" for
// the same unit. Folders are left out.
QStringList unitFiles(const QString& dir) {
  return QDir(dir).entryList({"*.timer", "*.service"}, QDir::Files, QDir::Name);
}

// A quova stand-in that exists, so that systemd-analyze finds the program of ExecStart=.
QString makeProgram() {
  const QString dir = QDir::homePath() + "/opt/Quova/bin";
  QDir().mkpath(dir);
  const QString p = dir + "/quova";
  // QFile::copy doesn't overwrite, so a second call in the same home keeps the program that is
  // already there.
  QFile::copy("/bin/true", p);
  QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return p;
}

// systemd's reading of one command line: words split at blanks, double-quoted words with C escapes,
// then "%%" to "%" and "$$" to "$" (no other specifier or variable may remain).
std::optional<QStringList> systemdWords(const QString& line) {
  // Reading takes two passes per word, quotes and backslashes first and doubled signs after. An
  // empty result means the line is malformed or holds something systemd would expand, which the
  // tests treat as a failure.
  QStringList words;
  qsizetype i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    QString w;
    if (line[i] == '"') {
      ++i;
      // Running out of text also ends the loop below, so this flag is what tells a closed quote
      // from a missing one.
      bool closed = false;
      while (i < line.size()) {
        const QChar c = line[i++];
        if (c == '"') { closed = true; break; }
        if (c == '\\') {
          if (i >= line.size()) return std::nullopt;
          const QChar n = line[i++];
          // Only an escaped backslash or quote is accepted here; any other escape makes the whole
          // line invalid.
          if (n == '\\' || n == '"') w += n;
          else return std::nullopt;
        } else {
          w += c;
        }
      }
      if (!closed) return std::nullopt;
    } else {
      while (i < line.size() && line[i] != ' ') w += line[i++];
    }
    QString out;
    for (qsizetype k = 0; k < w.size(); ++k) {
      // A doubled sign gives one, and the extra ++k steps over its partner: "100%%.qjf" becomes
      // "100%.qjf" and "%%%%" becomes "%%". Without that step the partner would be looked at again
      // as a single sign.
      if ((w[k] == '%' || w[k] == '$') && k + 1 < w.size() && w[k + 1] == w[k]) { out += w[k]; ++k; continue; }
      // A single sign left over would start a specifier or a variable, so the path would not come
      // back as written.
      if (w[k] == '%' || w[k] == '$') return std::nullopt;
      out += w[k];
    }
    words << out;
  }
  return words;
}

// Checks that need a real systemd tool ask this first, so the tests still run on machines without
// it.
bool haveTool(const char* name) { return !QStandardPaths::findExecutable(name).isEmpty(); }

// What cron hands to the shell from a crontab line: the text after the five time fields, up to the first
// "%" that no backslash escapes, with "\%" made "%" (other backslashes stay, with the character after them).
QString cronCommand(const QString& line) {
  // The five time fields are parts 0 to 4, so part 5 onwards is the command with its own blanks
  // kept.
  const QString command = line.section(' ', 5);
  QString out;
  bool escaped = false;
  for (QChar c : command) {
    if (escaped) {
      // The backslash was already written out on the previous turn, so it is taken back here.
      // "100\%" gives "100%", while in "a\\%b" the second backslash uses up the escape and the "%"
      // then ends the command.
      if (c == '%') out.chop(1);
      out += c;
      escaped = false;
    } else if (c == '\\') {
      out += c;
      escaped = true;
    } else if (c == '%') {
      break;
    } else {
      out += c;
    }
  }
  return out;
}

// systemd's own check of unit files, where systemd-analyze is installed.
void expectVerified(const QStringList& files) {
  // Without the tool this checks nothing and passes, so callers need their own checks of the unit
  // texts.
  if (!haveTool("systemd-analyze")) return;
  QProcess p;
  p.start("systemd-analyze", QStringList{"verify", "--user"} + files);
  p.waitForFinished(30000);
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// The first four elapses of an expression as "Mon 2027-01-11" texts, from systemd-analyze in UTC.
QStringList elapses(const QString& expr) {
  QProcess p;
  auto env = QProcessEnvironment::systemEnvironment();
  // A fixed time zone keeps the printed days independent of the machine's setting.
  env.insert("TZ", "UTC");
  p.setProcessEnvironment(env);
  p.start("systemd-analyze", {"calendar", "--iterations=4", expr});
  p.waitForFinished(20000);
  QStringList out;
  // The first elapse is labelled "Next elapse" and the later ones "Iter. #2" and so on. The group
  // captures weekday and date only; an expression that systemd rejects matches nothing and gives
  // an empty list.
  static const QRegularExpression re("(?:Next elapse|Iter\\. #\\d+): (\\w{3} \\d{4}-\\d{2}-\\d{2}) ");
  for (auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();) out << it.next().captured(1);
  return out;
}

// The recorded calls name the programs as these settings give them.
class SchedulerTest : public ::testing::Test {
 protected:
  // The defaults are shared by the whole process, so they are set before every test of this
  // fixture; the expected call texts rely on these exact commands.
  void SetUp() override {
    UserDefaults::standard().setObject("QuovaSystemctlCommand", "systemctl");
    UserDefaults::standard().setObject("QuovaCrontabCommand", "/usr/bin/crontab");
  }
};

}  // namespace

TEST_F(SchedulerTest, CalendarExpressions) {
  struct Case { CalendarEntry entry; const char* text; };
  // Weekdays run from 1 for Monday to 7 for Sunday, so 5 is "Fri".
  CalendarEntry weekly = at(9, 30); weekly.weekday = 5;
  CalendarEntry byDay = at(9, 30); byDay.months = {4}; byDay.days = {15};
  // Weeks count from 0, so week 1 is the second one: days 8 to 14. Together with the weekday that
  // leaves one Monday in each of the two months.
  CalendarEntry second = at(9, 30); second.weekday = 1; second.months = {1, 4}; second.week = 1;
  // Week 4 means the last one, not a fifth. "~07/1" counts from the month's end, from the
  // seventh-last day onwards, so it fits months of any length.
  CalendarEntry last = at(9, 30); last.weekday = 7; last.week = 4;
  CalendarEntry lastInMarch = last; lastInMarch.months = {3};
  CalendarEntry day = at(23, 59); day.year = 2026; day.months = {3}; day.days = {7};
  const Case cases[] = {
      {at(9, 30), "*-*-* 09:30:00"},
      {at(0, 0), "*-*-* 00:00:00"},
      {weekly, "Fri *-*-* 09:30:00"},
      {byDay, "*-04-15 09:30:00"},
      {second, "Mon *-01,04-08..14 09:30:00"},
      {last, "Sun *-*~07/1 09:30:00"},
      {lastInMarch, "Sun *-03~07/1 09:30:00"},
      {day, "2026-03-07 23:59:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(SystemdScheduler::calendarExpression(c.entry), c.text);
}

// The previous test fixes the texts; this one asks systemd which days they really select and
// checks those days with plain date arithmetic. A last Sunday, for instance, is one where seven
// days later the month has changed.
TEST_F(SchedulerTest, ExpressionsElapseOnlyOnTheRightDays) {
  if (!haveTool("systemd-analyze")) GTEST_SKIP() << "no systemd-analyze";
  struct Case { const char* expr; std::function<bool(const QDate&)> right; };
  const Case cases[] = {
      {"Mon *-01,04-08..14 09:30:00",
       [](const QDate& d) { return d.dayOfWeek() == 1 && d.day() >= 8 && d.day() <= 14 && (d.month() == 1 || d.month() == 4); }},
      {"Sun *-*~07/1 09:30:00", [](const QDate& d) { return d.dayOfWeek() == 7 && d.addDays(7).month() != d.month(); }},
      {"Thu *-*-22..28 12:00:00", [](const QDate& d) { return d.dayOfWeek() == 4 && d.day() >= 22 && d.day() <= 28; }},
      {"*-01,04,07,10-15 09:30:00", [](const QDate& d) { return d.day() == 15 && (d.month() - 1) % 3 == 0; }},
      {"Fri *-*-* 09:30:00", [](const QDate& d) { return d.dayOfWeek() == 5; }},
  };
  for (const Case& c : cases) {
    const QStringList days = elapses(c.expr);
    // Exactly four are expected, so a rejected expression or a changed output format fails here
    // instead of passing with nothing to check.
    ASSERT_EQ(days.size(), 4) << c.expr;
    // The first four characters are the weekday and a blank; the rest is the ISO date.
    for (const QString& d : days) EXPECT_TRUE(c.right(QDate::fromString(d.mid(4), Qt::ISODate))) << c.expr << " " << d.toStdString();
  }
}

TEST_F(SchedulerTest, PathsComeBackFromSystemdUnquoting) {
  const char* paths[] = {"/home/u/My Jobs/Nightly.qjf", "/home/u/say \"hi\".qjf", "/home/u/100%.qjf",
                         "/home/u/$HOME/x.qjf",        "/home/u/back\\slash.qjf", "/home/u/Ünïcødé/日本.qjf",
                         "/home/u/%n%%$$\\\"'.qjf"};
  RecordingCommandRunner runner;
  SystemdScheduler s(&runner);
  // The program's path has a blank, a "%" and a "$" too, because it goes through the same quoting
  // as the job's path.
  s.setProgram("/home/u/a b/quova%$");
  for (const char* p : paths) {
    const QString path = QString::fromUtf8(p);
    const QString text = QString::fromUtf8(s.serviceText(jobSchedule("20260101093000", {agent({at(9, 30)})}, path), {}));
    // Cuts out the text between "ExecStart=" and the end of that line, which is what systemd would
    // split into words.
    const QString line = text.section("ExecStart=", 1).section('\n', 0, 0);
    const auto words = systemdWords(line);
    ASSERT_TRUE(words) << line.toStdString();
    EXPECT_EQ(*words, (QStringList{"/home/u/a b/quova%$", "--script", "runjob", path})) << line.toStdString();
  }
}

TEST_F(SchedulerTest, RefusesControlCharactersAndBadKeys) {
  RecordingCommandRunner runner;
  SystemdScheduler s(&runner);
  s.setProgram("/usr/bin/quova");
  ASSERT_EQ(s.save(jobSchedule("20260101093000", {agent({at(9, 30)})})), "");
  // Clearing the record after one good save means that any call seen later must come from a save
  // that should have been refused.
  runner.clear();
  for (const char* p : {"/home/u/a\nb.qjf", "/home/u/a\rb.qjf", "/home/u/tab\t.qjf", "/home/u/\x7f.qjf"})
    EXPECT_EQ(s.save(jobSchedule("20260101093000", {agent({at(10, 0)})}, QString::fromUtf8(p))),
              "This job file's path cannot be scheduled.");
  // A "_" separates the key from an agent's suffix, so a key "a_b" would look like key "a" with
  // suffix "_b". The others would alter the path, hide the file or be read specially in a unit.
  for (const char* key : {"", "a/b", "a_b", ".hidden", "a b", "a%b"})
    EXPECT_NE(s.save(jobSchedule(QString::fromUtf8(key), {agent({at(9, 30)})})), "") << key;
  // The loaded schedule stays as it was.
  EXPECT_TRUE(runner.lines().isEmpty());
  // The refused saves asked for 10:00. Finding 09:30 shows that the refusal came before any file
  // was touched.
  EXPECT_TRUE(readText(userFolder() + "/quova-job-20260101093000.timer").contains("OnCalendar=*-*-* 09:30:00"));
}

TEST_F(SchedulerTest, DailyJobIsOneTimerAndServiceLoaded) {
  RecordingCommandRunner runner;
  SystemdScheduler s(&runner);
  const QString prog = makeProgram();
  s.setProgram(prog);
  const QString key = "20260101093000";
  struct Case { int every; bool guarded; };
  // Both rounds save under the same key, so the second one replaces the first and also covers an
  // edit from daily to every three days.
  for (const Case c : {Case{0, false}, Case{3, true}}) {
    runner.clear();
    ASSERT_EQ(s.save(jobSchedule(key, {agent({at(9, 30)}, c.every)})), "");
    const QString folder = Scheduler::folder(ScheduleKind::Job, key);
    EXPECT_EQ(folder, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quova/QuovaJob/" + key);
    EXPECT_EQ(unitFiles(folder), (QStringList{"quova-job-" + key + ".service", "quova-job-" + key + ".timer"}));
    // The units exist twice under the same names: in the schedule's own folder, and in systemd's
    // user folder where they are loaded from.
    EXPECT_EQ(unitFiles(userFolder()), unitFiles(folder));
    const QString timer = readText(userFolder() + "/quova-job-" + key + ".timer");
    // With Persistent=true systemd makes up for a run missed while the machine was off once the
    // timer is active again.
    EXPECT_TRUE(timer.contains("\nOnCalendar=*-*-* 09:30:00\nPersistent=true\n")) << timer.toStdString();
    const QString service = readText(userFolder() + "/quova-job-" + key + ".service");
    // A plain daily job has no condition. With an interval the timer still fires daily and the
    // guard decides: its exit code 1 for "not due" makes systemd skip ExecStart without counting a
    // failure.
    EXPECT_EQ(service.contains("ExecCondition=\"" + prog + "\" --schedule-due QuovaJob/" + key + " --every-days 3\n"),
              c.guarded);
    EXPECT_TRUE(service.contains("ExecStart=\"" + prog + "\" --script runjob \"/home/u/Nightly.qjf\"\n"));
    QStringList expected;
    if (c.every == 3)  // the second save takes the first one's timer back first
      expected << "systemctl --user disable --now quova-job-" + key + ".timer" << "systemctl --user daemon-reload";
    // The reload must come before enabling, or systemd would not know the units just written. The
    // restart follows so that a timer already running takes up its new times.
    expected << "systemctl --user daemon-reload" << "systemctl --user enable --now quova-job-" + key + ".timer"
             << "systemctl --user restart quova-job-" + key + ".timer";
    EXPECT_EQ(runner.lines(), expected);
    EXPECT_TRUE(s.isLoaded(ScheduleKind::Job, key));
    expectVerified({folder + "/quova-job-" + key + ".timer", folder + "/quova-job-" + key + ".service"});
  }
  // The stored schedule equals the second save, interval included, so saving replaces and doesn't
  // merge.
  EXPECT_EQ(s.stored(ScheduleKind::Job, key), jobSchedule(key, {agent({at(9, 30)}, 3)}));
}

TEST_F(SchedulerTest, WeeklyAgentsAreEnabledTogetherAndAnEditTakesTheDailyBackFirst) {
  RecordingCommandRunner runner;
  SystemdScheduler s(&runner);
  s.setProgram(makeProgram());
  const QString key = "20260101093000";
  ASSERT_EQ(s.save(jobSchedule(key, {agent({at(9, 30)})})), "");
  runner.clear();
  CalendarEntry mon = at(9, 30), fri = at(9, 30);
  mon.weekday = 1;
  fri.weekday = 5;
  ASSERT_EQ(s.save(jobSchedule(key, {agent({mon}, 14, "_1"), agent({fri}, 14, "_5")})), "");
  const QString d = "quova-job-" + key;
  // The first two calls take the daily timer back and let systemd forget it; only then do the new
  // units get their reload, enable and restart. In the other order the old and new timers could
  // both be active for a while.
  EXPECT_EQ(runner.lines(), (QStringList{"systemctl --user disable --now " + d + ".timer", "systemctl --user daemon-reload",
                                         "systemctl --user daemon-reload", "systemctl --user enable --now " + d + "_1.timer",
                                         "systemctl --user restart " + d + "_1.timer", "systemctl --user enable --now " + d + "_5.timer",
                                         "systemctl --user restart " + d + "_5.timer"}));
  EXPECT_EQ(unitFiles(userFolder()), (QStringList{d + "_1.service", d + "_1.timer", d + "_5.service", d + "_5.timer"}));
  EXPECT_EQ(unitFiles(Scheduler::folder(ScheduleKind::Job, key)), unitFiles(userFolder()));
  EXPECT_TRUE(readText(userFolder() + '/' + d + "_5.timer").contains("OnCalendar=Fri *-*-* 09:30:00\n"));
  // The guard's name carries the suffix, so Monday and Friday each keep their own record of the
  // last run. With a shared record, Monday's run would make Friday's not due.
  EXPECT_TRUE(readText(userFolder() + '/' + d + "_1.service").contains("--schedule-due QuovaJob/" + key + "_1 --every-days 14\n"));
  QStringList loaded;
  // Both agents' units are checked in one call.
  for (const QString& f : unitFiles(userFolder())) loaded << userFolder() + '/' + f;
  expectVerified(loaded);

  // Switching off leaves no unit; a second removal finds nothing to take back.
  runner.clear();
  s.remove(ScheduleKind::Job, key);
  EXPECT_EQ(runner.lines(), (QStringList{"systemctl --user disable --now " + d + "_1.timer",
                                         "systemctl --user disable --now " + d + "_5.timer", "systemctl --user daemon-reload"}));
  EXPECT_TRUE(unitFiles(userFolder()).isEmpty());
  EXPECT_TRUE(QDir(Scheduler::folder(ScheduleKind::Job, key)).isEmpty());
  EXPECT_FALSE(s.isLoaded(ScheduleKind::Job, key));
  // The return value says whether anything was taken back, and here nothing is left.
  EXPECT_FALSE(s.unload(ScheduleKind::Job, key));
}

TEST_F(SchedulerTest, KeysOfOtherKindsAndPrefixesStayAlone) {
  RecordingCommandRunner runner;
  SystemdScheduler s(&runner);
  s.setProgram(makeProgram());
  Schedule del;
  del.kind = ScheduleKind::Deletion;
  del.key = "3-7-2026";
  del.command = "runs4d";
  CalendarEntry day = at(23, 59);
  day.year = 2026; day.months = {3}; day.days = {7};
  del.agents = {agent({day})};
  ASSERT_EQ(s.save(del), "");
  // "2026" is the beginning of "20261" and also the end of the deletion's key, so removing it by a
  // loose name match would take a neighbour's units along.
  ASSERT_EQ(s.save(jobSchedule("2026", {agent({at(1, 0)})})), "");
  ASSERT_EQ(s.save(jobSchedule("20261", {agent({at(2, 0)})})), "");
  EXPECT_TRUE(readText(userFolder() + "/quova-s4d-3-7-2026.timer").contains("OnCalendar=2026-03-07 23:59:00\n"));
  EXPECT_TRUE(readText(userFolder() + "/quova-s4d-3-7-2026.service").contains("--script runs4d\n"));
  s.remove(ScheduleKind::Job, "2026");
  EXPECT_EQ(unitFiles(userFolder()), (QStringList{"quova-job-20261.service", "quova-job-20261.timer",
                                                  "quova-s4d-3-7-2026.service", "quova-s4d-3-7-2026.timer"}));
  EXPECT_TRUE(s.isLoaded(ScheduleKind::Deletion, "3-7-2026"));
  // The same key under another kind is a different schedule, because the kind is part of the unit
  // name.
  EXPECT_FALSE(s.isLoaded(ScheduleKind::DuplicateFinder, "3-7-2026"));
}

TEST_F(SchedulerTest, UnloadAndLoadKeepTheFiles) {
  RecordingCommandRunner runner;
  SystemdScheduler s(&runner);
  s.setProgram(makeProgram());
  Schedule dff;
  dff.kind = ScheduleKind::DuplicateFinder;
  dff.key = "20260618090000";
  dff.command = "rundff";
  dff.path = QDir::homePath() + "/.local/share/Quova/QuovaDFF/20260618090000/20260618090000.bgt";
  dff.agents = {agent({at(9, 0)}, 7)};
  // write only stores the files and makes no systemctl call; load and unload then switch the
  // schedule on and off. A switched-off schedule keeps its two files, so it can be read back and
  // loaded again.
  ASSERT_EQ(s.write(dff), "");
  EXPECT_FALSE(s.isLoaded(ScheduleKind::DuplicateFinder, dff.key));
  EXPECT_TRUE(runner.lines().isEmpty());
  s.load(ScheduleKind::DuplicateFinder, dff.key);
  EXPECT_TRUE(s.isLoaded(ScheduleKind::DuplicateFinder, dff.key));
  EXPECT_TRUE(s.unload(ScheduleKind::DuplicateFinder, dff.key));
  EXPECT_EQ(unitFiles(Scheduler::folder(ScheduleKind::DuplicateFinder, dff.key)).size(), 2);
  EXPECT_EQ(s.stored(ScheduleKind::DuplicateFinder, dff.key), dff);
}

// Cron's fields can't express intervals, years or weeks of a month. When both day of month and
// weekday are restricted, cron runs if either matches, so "second Monday" keeps the weekday in its
// field and leaves days 8-14 to the guard. The "&&" starts the job only when the guard exits with
// 0.
TEST_F(SchedulerTest, CrontabLinesCarryWhatCronCannotSayToTheGuard) {
  RecordingCommandRunner runner;
  CrontabScheduler s(&runner);
  s.setProgram("/opt/Quova/bin/quova");
  CalendarEntry second = at(9, 30); second.weekday = 1; second.months = {1}; second.week = 1;
  CalendarEntry last = at(9, 30); last.weekday = 7; last.week = 4;
  CalendarEntry day = at(23, 59); day.year = 2026; day.months = {3}; day.days = {7};
  CalendarEntry mon = at(9, 30); mon.weekday = 1;
  const QString q = "'/opt/Quova/bin/quova'";
  // The path goes through two layers of quoting. For the shell it stands in single quotes, with an
  // inner quote written as '\''; for cron each "%" gets a backslash, since a bare one would end
  // the command.
  const QString run = q + " --script runjob '/home/u/it'\\''s 100\\%.qjf'";
  struct Case { ScheduleAgent agent; QString line; };
  const Case cases[] = {
      {agent({at(9, 30)}), "30 9 * * * " + run + " # quova-job-K"},
      {agent({at(9, 30)}, 3), "30 9 * * * " + q + " --schedule-due QuovaJob/K --every-days 3 && " + run + " # quova-job-K"},
      {agent({mon}, 14, "_1"), "30 9 * * 1 " + q + " --schedule-due QuovaJob/K_1 --every-days 14 && " + run + " # quova-job-K_1"},
      {agent({second}), "30 9 * 1 1 " + q + " --schedule-due QuovaJob/K --days 8-14 && " + run + " # quova-job-K"},
      {agent({last}), "30 9 * * 7 " + q + " --schedule-due QuovaJob/K --last-week && " + run + " # quova-job-K"},
      {agent({day}), "59 23 7 3 * " + q + " --schedule-due QuovaJob/K --year 2026 && " + run + " # quova-job-K"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s.lines(jobSchedule("K", {c.agent}, "/home/u/it's 100%.qjf"), c.agent), QStringList{c.line});
}

// The line as cron cuts it and /bin/sh reads it gives the program and the path back as they were.
TEST_F(SchedulerTest, PathsComeBackFromCronAndTheShell) {
  // The folder name holds a quote, a blank, a "%" and a backslash, so the program's path is tested
  // as hard as the job paths.
  const QString dir = QDir::homePath() + "/it's 100% \\bin";
  QDir().mkpath(dir);
  const QString program = dir + "/quova";
  {
    // The block closes the file, which flushes the script, before the shell is asked to run it.
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The script prints its own path and then its arguments, one per line, so the output shows
    // exactly what the shell made of the command.
    f.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\"\n");
  }
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const char* paths[] = {"/home/u/My Jobs/Nightly.qjf", "/home/u/it's.qjf", "/home/u/100%.qjf",
                         "/home/u/back\\slash.qjf",      "/home/u/a\\%b.qjf", "/home/u/a\\\\%%b\\",
                         "/home/u/$HOME `id` \"x\".qjf", "/home/u/Ünïcødé/日本.qjf"};
  RecordingCommandRunner runner;
  CrontabScheduler s(&runner);
  s.setProgram(program);
  for (const char* p : paths) {
    const QString path = QString::fromUtf8(p);
    const QStringList lines = s.lines(jobSchedule("K", {agent({at(9, 30)})}, path), agent({at(9, 30)}));
    ASSERT_EQ(lines.size(), 1);
    QProcess sh;
    // The line is first cut as cron would cut it and only then given to the shell, the order in
    // which the two layers are undone in use.
    sh.start("/bin/sh", {"-c", cronCommand(lines.front())});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              (QStringList{program, "--script", "runjob", path}))
        << lines.front().toStdString();
  }
}

TEST_F(SchedulerTest, CrontabKeepsOtherLines) {
  RecordingCommandRunner runner;
  // The second line belongs to somebody else although its tag begins like the one for key "K";
  // matching tags by their beginning would delete it.
  QByteArray crontab = "MAILTO=u\n0 5 * * * backup.sh # quova-job-Kx\n";
  bool hasCrontab = true;
  runner.setReply([&](const QStringList& argv, const QByteArray& input) {
    CommandResult r;
    r.started = true;
    r.exitCode = 0;
    if (argv.value(1) == "-l") {
      if (!hasCrontab) {
        // Exit code 1 with this message means an empty start, not a failure; the last part of the
        // test uses the same code with a different message.
        r.exitCode = 1;
        r.errors = "no crontab for u\n";
      }
      r.output = crontab;
    } else if (argv.value(1) == "-") {
      crontab = input;
      hasCrontab = true;
    }
    return r;
  });
  CrontabScheduler s(&runner);
  s.setProgram("/usr/bin/quova");
  CalendarEntry mon = at(9, 30), fri = at(9, 30);
  mon.weekday = 1;
  fri.weekday = 5;
  ASSERT_EQ(s.save(jobSchedule("K", {agent({mon}, 14, "_1"), agent({fri}, 14, "_5")})), "");
  QStringList lines = QString::fromUtf8(crontab).split('\n', Qt::SkipEmptyParts);
  // Two lines were there before and each of the two weekday agents adds one.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines.mid(0, 2), (QStringList{"MAILTO=u", "0 5 * * * backup.sh # quova-job-Kx"}));
  EXPECT_TRUE(lines[2].endsWith(" # quova-job-K_1"));
  EXPECT_TRUE(lines[3].startsWith("30 9 * * 5 ") && lines[3].endsWith(" # quova-job-K_5"));
  EXPECT_TRUE(s.isLoaded(ScheduleKind::Job, "K"));
  EXPECT_FALSE(s.isLoaded(ScheduleKind::Deletion, "K"));
  // The current text is read before anything is written, since writing replaces the whole crontab.
  EXPECT_EQ(runner.calls().front().argv, (QStringList{"/usr/bin/crontab", "-l"}));

  // Daily again: the weekday lines go, the daily one comes.
  ASSERT_EQ(s.save(jobSchedule("K", {agent({at(9, 30)})})), "");
  lines = QString::fromUtf8(crontab).split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[2], "30 9 * * * '/usr/bin/quova' --script runjob '/home/u/Nightly.qjf' # quova-job-K");

  s.remove(ScheduleKind::Job, "K");
  // After removal the text is the same to the byte as before the first save.
  EXPECT_EQ(crontab, "MAILTO=u\n0 5 * * * backup.sh # quova-job-Kx\n");
  EXPECT_FALSE(s.unload(ScheduleKind::Job, "K"));

  // A user without a crontab gets one; a crontab that cannot be read is never written over.
  hasCrontab = false;
  crontab.clear();
  ASSERT_EQ(s.save(jobSchedule("K", {agent({at(9, 30)})})), "");
  EXPECT_EQ(crontab, "30 9 * * * '/usr/bin/quova' --script runjob '/home/u/Nightly.qjf' # quova-job-K\n");
  // From here each call fails with an error other than "no crontab". Taking that for an empty
  // crontab would replace the user's lines with just this job's.
  runner.setReply([](const QStringList&, const QByteArray&) {
    CommandResult r;
    r.started = true;
    r.exitCode = 1;
    r.errors = "crontab: cannot read\n";
    return r;
  });
  runner.clear();
  s.save(jobSchedule("K", {agent({at(10, 0)})}));
  // "-" is the argument that writes, so no call may carry it once reading has failed.
  for (const auto& c : runner.calls()) EXPECT_NE(c.argv.value(1), "-");
}

TEST(ScheduleGuard, DueFromIntervalLessHalfADay) {
  FakeClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
  const auto o = ScheduleGuard::parse({"QuovaJob/20260101093000", "--every-days", "3"});
  ASSERT_TRUE(o);
  // Being due also records the time: the steps below are measured from this firing, and the stamp
  // file is looked for at the end.
  EXPECT_TRUE(ScheduleGuard::isDue(*o, clock.now()));  // nothing recorded yet
  // Steps add up. An interval of 3 days less half a day is 3600 minutes: 60 and then 3539 more
  // make 3599, not yet due, and one more minute is due and sets a new stamp. A day after that is
  // too early again, and three further days are enough.
  struct Step { qint64 minutes; bool due; };
  // From the recorded firing at day 0: 2 days 11:59 later not due, 2 days 12:00 later due.
  const Step steps[] = {{60, false}, {2 * 1440 + 719 - 60, false}, {1, true}, {1440, false}, {3 * 1440, true}};
  for (const Step& s : steps) {
    clock.advance(std::chrono::minutes(s.minutes));
    EXPECT_EQ(ScheduleGuard::isDue(*o, clock.now()), s.due) << clock.now().toString().toStdString();
  }
  EXPECT_TRUE(QFile::exists(QDir::homePath() + "/.local/state/Quova/schedules/QuovaJob/20260101093000"));
  // A stamp from the future does not stop the agent.
  clock.setNow(QDateTime(QDate(2025, 1, 1), QTime(0, 0)));
  // The clock now stands more than a year before the last stamp. Counting the interval from it
  // would keep the job silent until that date had passed.
  EXPECT_TRUE(ScheduleGuard::isDue(*o, clock.now()));
}

TEST(ScheduleGuard, CalendarTests) {
  struct Case { QStringList args; QDate day; bool due; };
  // The last week holds the days for which day + 7 goes beyond the month's end. In January 25 + 7
  // = 32 does and 24 + 7 = 31 doesn't; 22 February is in it in 2026, with 28 days, but not in
  // 2028.
  const Case cases[] = {
      {{"QuovaJob/K", "--days", "8-14"}, QDate(2026, 1, 12), true},
      {{"QuovaJob/K", "--days", "8-14"}, QDate(2026, 1, 15), false},
      {{"QuovaJob/K", "--days", "8-14"}, QDate(2026, 1, 7), false},
      {{"QuovaJob/K", "--last-week"}, QDate(2026, 1, 25), true},
      {{"QuovaJob/K", "--last-week"}, QDate(2026, 1, 24), false},
      {{"QuovaJob/K", "--last-week"}, QDate(2026, 2, 22), true},
      {{"QuovaJob/K", "--last-week"}, QDate(2028, 2, 22), false},  // 29 days that February
      {{"QuovaS4D/3-7-2026", "--year", "2026"}, QDate(2026, 3, 7), true},
      {{"QuovaS4D/3-7-2026", "--year", "2026"}, QDate(2027, 3, 7), false},
  };
  for (const Case& c : cases) {
    const auto o = ScheduleGuard::parse(c.args);
    ASSERT_TRUE(o) << c.args.join(' ').toStdString();
    EXPECT_EQ(ScheduleGuard::isDue(*o, QDateTime(c.day, QTime(9, 30))), c.due) << c.args.join(' ').toStdString();
  }
  // Refused are a missing or unknown name, one that climbs out of its folder, an interval of 0, a
  // reversed range, an option without its value, an unknown option and a second suffix.
  for (const QStringList& bad : {QStringList{}, {"Other/K"}, {"QuovaJob/../x"}, {"QuovaJob/K", "--every-days", "0"},
                                 {"QuovaJob/K", "--days", "14-8"}, {"QuovaJob/K", "--every-days"}, {"QuovaJob/K", "-x"},
                                 {"QuovaJob/K_a_b"}})
    EXPECT_FALSE(ScheduleGuard::parse(bad)) << bad.join(' ').toStdString();

  FakeClock clock(QDateTime(QDate(2026, 1, 12), QTime(9, 30)));
  // These are arrays because argv takes pointers to writable characters, which string literals are
  // not.
  char prog[] = "quova", flag[] = "--schedule-due", name[] = "QuovaJob/K", days[] = "--days", range[] = "1-7";
  char* argv[] = {prog, flag, name, days, range};
  // The 12th lies outside 1-7, so the exit code is 1. With three arguments the range is cut off
  // and nothing speaks against running: 0. With the program name alone there is no guard call to
  // answer.
  EXPECT_EQ(ScheduleGuard::answer(5, argv, clock), std::optional<int>(1));
  EXPECT_EQ(ScheduleGuard::answer(3, argv, clock), std::optional<int>(0));
  EXPECT_EQ(ScheduleGuard::answer(1, argv, clock), std::nullopt);
}

TEST_F(SchedulerTest, ScheduleReadsBackAndTheFakeRecords) {
  CalendarEntry e = at(9, 30);
  // The fields are filled together only to show that each survives the trip through JSON; the mix
  // need not make sense as a date.
  e.weekday = 7; e.week = 4; e.months = {1, 2}; e.year = 2027; e.days = {3};
  Schedule s = jobSchedule("K", {agent({e, at(1, 2)}, 5, "_7")});
  EXPECT_EQ(Schedule::fromJson(s.toJson()), s);
  // A key with "../" is refused on reading too, so a stored text can't point outside the
  // schedules' folder.
  EXPECT_FALSE(Schedule::fromJson("{\"kind\":\"job\",\"key\":\"../x\"}"));
  EXPECT_FALSE(Schedule::fromJson("not json"));

  RecordingScheduler fake;
  Scheduler::setShared(&fake);
  ASSERT_EQ(Scheduler::shared().save(s), "");
  EXPECT_TRUE(fake.isLoaded(ScheduleKind::Job, "K"));
  Scheduler::shared().remove(ScheduleKind::Job, "K");
  // A save is recorded as an unload followed by a load, even for a schedule that wasn't loaded
  // before.
  EXPECT_EQ(fake.calls(), (QStringList{"unload QuovaJob/K", "load QuovaJob/K", "unload QuovaJob/K"}));
  EXPECT_FALSE(fake.stored(ScheduleKind::Job, "K"));
  // The fake lives on this test's stack, so the shared pointer has to be reset before it goes out
  // of scope.
  Scheduler::setShared(nullptr);
}
