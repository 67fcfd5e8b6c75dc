// The job schedule: its "Currently:" lines and validity messages, the agents and unit texts of each
// kind of schedule, an edit from daily to weekly, switching off, and a copied job file that must not
// take over its original's timer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <limits>

#include "core/backup/BackupJobSchedule.h"
#include "core/backup/BackupJobSettings.h"
#include "platform/SystemdScheduler.h"
#include "platform/UserDefaults.h"
#include "testsupport/doubles/RecordingCommandRunner.h"

using namespace quova;

namespace {

// The tag counts half hours from midnight: 19 is 19 x 30 = 570 minutes, or 9:30. The interval is
// text, so a test can also pass an empty or out-of-range value. The builders share one identifier,
// so saving one schedule after another replaces the units of the same job.
JobScheduleSettings daily(int tag, const QString& every) {
  JobScheduleSettings s;
  s.type = 1;
  s.timeTag = tag;
  s.dailyInterval = every;
  s.identifier = "20260105093000";
  return s;
}

// Weekdays run from 1 for Monday to 7 for Sunday, and the time is fixed at 9:30.
JobScheduleSettings weekly(QList<int> days, const QString& every) {
  JobScheduleSettings s;
  s.type = 2;
  s.timeTag = 19;
  s.weekdays = std::move(days);
  s.weeklyInterval = every;
  s.identifier = "20260105093000";
  return s;
}

// With byDay the day number decides; without it the weekday and the week do. The week counts from
// 0, so 1 is the second and 4 the last. The day text is stored either way, and validityMessage
// checks it in both modes.
JobScheduleSettings monthly(QList<int> months, bool byDay, const QString& day, int weekday = 1, int week = 0) {
  JobScheduleSettings s;
  s.type = 3;
  s.timeTag = 19;
  s.months = std::move(months);
  s.monthlyByDay = byDay;
  s.monthlyDay = day;
  s.monthlyWeekday = weekday;
  s.monthlyWeek = week;
  s.identifier = "20260105093000";
  return s;
}

// A file that cannot be opened reads as an empty string, so a check that some text is absent also
// passes on a missing file. Pair it with a check for text that must be there.
QString readText(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString userFolder() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/systemd/user"; }

// Sorted by name, so a test can compare the whole list in a fixed order, a service before its
// timer.
QStringList units() { return QDir(userFolder()).entryList({"*.timer", "*.service"}, QDir::Files, QDir::Name); }

// Gives the scheduler a real executable file at a path under the home folder. It is a copy of
// /bin/true, so running it would only report success.
QString makeProgram() {
  const QString dir = QDir::homePath() + "/opt/Quova/bin";
  QDir().mkpath(dir);
  QFile::copy("/bin/true", dir + "/quova");
  QFile::setPermissions(dir + "/quova", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return dir + "/quova";
}

class JobScheduleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorded command lines are compared as whole strings beginning with this word, so it is
    // set here and not left to the machine.
    UserDefaults::standard().setObject("QuovaSystemctlCommand", "systemctl");
    scheduler.setProgram(makeProgram());
  }
  // The scheduler keeps a pointer to the runner, so the runner is declared first: it is then built
  // before the scheduler and destroyed after it.
  RecordingCommandRunner runner;
  SystemdScheduler scheduler{&runner};
};

}  // namespace

TEST(JobSchedule, DescriptionLines) {
  const QList<int> all{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case { JobScheduleSettings s; const char* text; };
  JobScheduleSettings none;
  // Day 9 has no name, so its line falls back to the one for an empty weekday list.
  JobScheduleSettings oddWeekday = weekly({9}, "1");
  // The description is made even for values that validityMessage rejects: an interval of "0" reads
  // "every day". All twelve months read "every month", and a shorter list reads "selected months"
  // without naming them.
  const Case cases[] = {
      {none, "Currently: not scheduled"},
      {daily(19, "1"), "Currently: every day at 9:30 AM"},
      {daily(0, "0"), "Currently: every day at 12:00 AM"},
      {daily(47, "3"), "Currently: every 3 days at 11:30 PM"},
      {weekly({5}, "1"), "Currently: every week on Friday at 9:30 AM"},
      {weekly({1, 5}, "1"), "Currently: multiple days every week at 9:30 AM"},
      {weekly({7}, "2"), "Currently: every 2 weeks on Sunday at 9:30 AM"},
      {weekly({1, 5}, "2"), "Currently: multiple days every 2 weeks at 9:30 AM"},
      {weekly({}, "1"), "Currently: every week at 9:30 AM"},
      {oddWeekday, "Currently: every week at 9:30 AM"},
      {monthly(all, true, "15"), "Currently: day 15 of every month at 9:30 AM"},
      {monthly({1, 4}, true, "15"), "Currently: day 15 of selected months at 9:30 AM"},
      {monthly(all, false, "1", 7, 4), "Currently: the last Sunday of every month at 9:30 AM"},
      {monthly({2}, false, "1", 1, 1), "Currently: the second Monday of selected months at 9:30 AM"},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupJobSchedule::description(c.s), c.text);
  // Tag 24 is noon, and 27 is 27 x 30 = 810 minutes, or 13:30.
  EXPECT_EQ(BackupJobSchedule::timeTitle(24), "12:00 PM");
  EXPECT_EQ(BackupJobSchedule::timeTitle(27), "1:30 PM");
}

TEST(JobSchedule, ValidityMessages) {
  const QString days = "Please choose a number from 1 to 365 for the number of days.";
  const QString weekday = "Please choose at least one day of the week for this scheduled job to run.";
  const QString weeks = "Please choose a number from 1 to 52 for the number of weeks.";
  const QString months = "Please click the \"Select Months\" button and choose at least one month for your scheduled job.";
  const QString day = "Please enter a day of the month from 1 to 31.";
  struct Case { JobScheduleSettings s; QString message; };
  JobScheduleSettings none;
  // The rows hold both ends of each range and the order of the checks. With no weekday and 53
  // weeks the weekday message wins, and with no month and day 32 the months message does. An
  // unscheduled job has nothing to check and gives an empty message.
  const Case cases[] = {
      {none, ""},
      {daily(0, "1"), ""},           {daily(0, "365"), ""},        {daily(0, "0"), days},
      {daily(0, "366"), days},       {daily(0, ""), days},         {weekly({1}, "52"), ""},
      {weekly({1}, "53"), weeks},    {weekly({1}, "0"), weeks},    {weekly({}, "53"), weekday},
      {monthly({1}, true, "31"), ""}, {monthly({1}, true, "32"), day}, {monthly({1}, true, "0"), day},
      {monthly({1}, false, "0"), day}, {monthly({}, true, "32"), months},
  };
  for (const Case& c : cases) EXPECT_EQ(BackupJobSchedule::validityMessage(c.s), c.message) << c.s.type;
}

TEST_F(JobScheduleTest, DailyAtTag19AndEveryThreeDays) {
  const QString job = QDir::homePath() + "/Jobs/Nightly.qjf";
  // An empty string from save means success; ASSERT stops the test here, since the unit files read
  // below would not be there.
  ASSERT_EQ(BackupJobSchedule::save(scheduler, daily(19, "1"), job), "");
  const QString name = userFolder() + "/quova-job-20260105093000";
  EXPECT_TRUE(readText(name + ".timer").contains("\nOnCalendar=*-*-* 09:30:00\n"));
  // An interval of one day needs no guard, as the timer's own calendar is enough. systemd runs an
  // ExecCondition command before the service's main command and skips the service when it exits
  // with 1.
  EXPECT_FALSE(readText(name + ".service").contains("ExecCondition"));
  EXPECT_TRUE(readText(name + ".service").contains("--script runjob \"" + job + "\"\n"));
  // The same identifier is saved again, so the service file is rewritten in place, now with the
  // guard's arguments.
  ASSERT_EQ(BackupJobSchedule::save(scheduler, daily(19, "3"), job), "");
  EXPECT_TRUE(readText(name + ".service").contains("--schedule-due QuovaJob/20260105093000 --every-days 3\n"));
}

TEST_F(JobScheduleTest, WeeklyMondayAndFridayEveryTwoWeeks) {
  const QString job = QDir::homePath() + "/Nightly.qjf";
  ASSERT_EQ(BackupJobSchedule::save(scheduler, daily(19, "1"), job), "");
  // Drops the commands of the first save, so that calls[0] below is the first command of the edit.
  runner.clear();
  ASSERT_EQ(BackupJobSchedule::save(scheduler, weekly({5, 1}, "2"), job), "");
  const QString k = "quova-job-20260105093000";
  // Each chosen weekday has its own timer and service, with the weekday number as suffix. The full
  // list also proves that the daily pair without a suffix is gone.
  EXPECT_EQ(units(), (QStringList{k + "_1.service", k + "_1.timer", k + "_5.service", k + "_5.timer"}));
  EXPECT_TRUE(readText(userFolder() + '/' + k + "_1.timer").contains("OnCalendar=Mon *-*-* 09:30:00\n"));
  // Two weeks become 14 days, counted for each weekday's agent by itself.
  EXPECT_TRUE(readText(userFolder() + '/' + k + "_5.service").contains("--every-days 14\n"));
  // The daily timer goes before the weekday ones start.
  const QStringList calls = runner.lines();
  ASSERT_GE(calls.size(), 3);
  EXPECT_EQ(calls[0], "systemctl --user disable --now " + k + ".timer");
  // indexOf gives -1 for a missing line, so a result above 0 proves both that the timer was
  // enabled and that this came after the disable at index 0.
  EXPECT_GT(calls.indexOf("systemctl --user enable --now " + k + "_5.timer"), 0);
  EXPECT_GT(calls.indexOf("systemctl --user enable --now " + k + "_1.timer"), 0);

  // Switching off leaves no unit, weekday agents included.
  BackupJobSchedule::remove(scheduler, "20260105093000", job);
  EXPECT_TRUE(units().isEmpty());
}

TEST_F(JobScheduleTest, MonthlyByDayAndLastSunday) {
  const QString job = QDir::homePath() + "/Nightly.qjf";
  ASSERT_EQ(BackupJobSchedule::save(scheduler, monthly({1, 4, 7, 10}, true, "15"), job), "");
  const QString timer = readText(userFolder() + "/quova-job-20260105093000.timer");
  // A monthly schedule stays one timer, with one OnCalendar line for each chosen month.
  EXPECT_EQ(timer.count("OnCalendar="), 4);
  for (const char* m : {"01", "04", "07", "10"})
    EXPECT_TRUE(timer.contains(QString("OnCalendar=*-%1-15 09:30:00\n").arg(m))) << m;

  ASSERT_EQ(BackupJobSchedule::save(scheduler, monthly({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, false, "1", 7, 4), job), "");
  const QString last = readText(userFolder() + "/quova-job-20260105093000.timer");
  EXPECT_EQ(last.count("OnCalendar="), 12);
  // The "~" counts from the end of the month, so "~07/1" covers its last seven days, and just one
  // of those is a Sunday. In February 2026 these are the 22nd to the 28th, and the timer fires on
  // the 22nd.
  EXPECT_TRUE(last.contains("OnCalendar=Sun *-02~07/1 09:30:00\n"));
  // systemd's own check of the units runs only where the tool is installed; elsewhere the text
  // checks above stand alone.
  if (!QStandardPaths::findExecutable("systemd-analyze").isEmpty()) {
    QProcess p;
    p.start("systemd-analyze", {"verify", "--user", userFolder() + "/quova-job-20260105093000.timer",
                                userFolder() + "/quova-job-20260105093000.service"});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
}

TEST_F(JobScheduleTest, ACopiedJobGetsItsOwnKeyAndNewKeysMoveOn) {
  const QString original = QDir::homePath() + "/Nightly.qjf";
  const QString copy = QDir::homePath() + "/Nightly copy.qjf";
  const QDateTime now(QDate(2026, 1, 5), QTime(9, 30, 0));
  JobScheduleSettings s = daily(19, "1");
  s.identifier.clear();
  // With no identifier yet, the key is the given time written as year to second: 2026-01-05
  // 09:30:00 gives 20260105093000.
  s.identifier = BackupJobSchedule::identifierForSaving(scheduler, s, original, now);
  EXPECT_EQ(s.identifier, "20260105093000");
  // The save has to come before the questions below, because the key counts as taken only once the
  // original's schedule is in place.
  ASSERT_EQ(BackupJobSchedule::save(scheduler, s, original), "");
  // The same job keeps its key.
  EXPECT_EQ(BackupJobSchedule::identifierForSaving(scheduler, s, original, now.addSecs(60)), "20260105093000");
  // The copy carries the original's identifier: it gets the next free second of now.
  EXPECT_EQ(BackupJobSchedule::identifierForSaving(scheduler, s, copy, now), "20260105093001");
  // A new job made in the same second as the original moves on too.
  JobScheduleSettings fresh = daily(19, "1");
  // The answer is 093001 again although the copy was just given it: asking for a key reserves
  // nothing.
  fresh.identifier.clear();
  EXPECT_EQ(BackupJobSchedule::identifierForSaving(scheduler, fresh, copy, now), "20260105093001");
  // Switching the copy's schedule off leaves the original's timer alone.
  BackupJobSchedule::remove(scheduler, "20260105093000", copy);
  // The remove above named the original's identifier but the copy's path, so the path must be
  // compared as well before a timer is taken away.
  EXPECT_TRUE(scheduler.isLoaded(ScheduleKind::Job, "20260105093000"));
}

// The guard as a timer runs it: the quova program answers at once, reaching no instance.
TEST(JobSchedule, TheProgramsGuardAnswersAndRecordsItsFiring) {
  const QString quova = QString::fromUtf8(QV_BINARY_DIR) + "/bin/quova";
  ASSERT_TRUE(QFileInfo(quova).isExecutable()) << quova.toStdString();
  // Runs the guard as its own process and returns its exit code: 0 when the job is due, 1 when it
  // is not, 2 when the arguments are refused.
  const auto run = [&](const QStringList& args) {
    QProcess p;
    p.start(quova, QStringList{"--schedule-due"} + args);
    EXPECT_TRUE(p.waitForFinished(20000));
    return p.exitCode();
  };
  const QString name = "QuovaJob/20260105093000_1";
  // The order of these calls matters: the first finds no record, answers 0 and writes one, and the
  // second then finds a firing less than 14 days old.
  EXPECT_EQ(run({name, "--every-days", "14"}), 0);  // no firing recorded yet
  EXPECT_TRUE(QFileInfo::exists(QDir::homePath() + "/.local/state/Quova/schedules/" + name));
  EXPECT_EQ(run({name, "--every-days", "14"}), 1);  // the one just recorded
  EXPECT_EQ(run({name, "--year", "1999"}), 1);
  // The name becomes a path below the schedules folder, so one with parent steps in it is refused.
  EXPECT_EQ(run({"QuovaJob/../../x"}), 2);
  EXPECT_EQ(run({name, "--every-days", "-3"}), 2);
}

// Numbers of a damaged job file are held to the sheet's ranges before they reach the agents.
TEST(JobSchedule, JobFileNumbersOutOfRangeAreHeld) {
  BackupJobSettings job;
  job.scheduleType = 2;
  job.scheduleTimeIndex = 1000;
  // Seven times this value would overflow an int, so it must be cut to 52 before the weeks are
  // turned into days.
  job.scheduleDailyInterval = std::numeric_limits<int>::max();
  job.scheduleWeeklyInterval = std::numeric_limits<int>::max();
  job.scheduleWeeklyWeekdays = {"1"};
  job.scheduleMonthlyDay = 99;
  job.scheduleMonthlyWeekday = -4;
  job.scheduleMonthlyWeekdaySpecific = 9;
  job.scheduleIdentifier = "20260105093000";
  const JobScheduleSettings s = JobScheduleSettings::fromJob(job);
  // Each value moves to the nearest end of its range: time index 1000 becomes 47, the last half
  // hour of the day, weekday -4 becomes 1 and week 9 becomes 4.
  EXPECT_EQ(s.timeTag, 47);
  EXPECT_EQ(s.dailyInterval, "365");
  EXPECT_EQ(s.weeklyInterval, "52");
  EXPECT_EQ(s.monthlyDay, "31");
  EXPECT_EQ(s.monthlyWeekday, 1);
  EXPECT_EQ(s.monthlyWeek, 4);
  const Schedule sched = BackupJobSchedule::schedule(s, "/j.qjf");
  // ASSERT, since the lines below index the first agent and must not run on an empty list.
  ASSERT_EQ(sched.agents.size(), 1);
  EXPECT_EQ(sched.agents[0].everyDays, 7 * 52);
  EXPECT_EQ(SystemdScheduler::calendarExpression(sched.agents[0].entries[0]), "Mon *-*-* 23:30:00");
}

TEST(JobSchedule, JobFileFieldsRoundTrip) {
  JobScheduleSettings s = monthly({3, 9}, false, "12", 6, 2);
  s.timeTag = 33;
  BackupJobSettings job;
  s.storeInto(job);
  // The job file holds the months as text while the schedule holds numbers, so the round trip
  // converts them both ways.
  EXPECT_EQ(job.scheduleMonthlyMonths, (QStringList{"3", "9"}));
  EXPECT_EQ(job.scheduleTimeIndex, 33);
  EXPECT_EQ(JobScheduleSettings::fromJob(job), s);
  const Schedule sched = BackupJobSchedule::schedule(s, "/j.qjf");
  ASSERT_EQ(sched.agents.size(), 1);
  // Entry 1 is the second chosen month, September. Week 2 is the third week, which starts on day 2
  // x 7 + 1 = 15 and ends on 21, so just one Saturday falls in it. Tag 33 is 16:30.
  EXPECT_EQ(SystemdScheduler::calendarExpression(sched.agents[0].entries[1]), "Sat *-09-15..21 16:30:00");
}
