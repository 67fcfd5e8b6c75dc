// Task schedules on the scheduler: the first start of a new task and the suggested time (tables), a
// start in a later year, a frequency change, a new time of day and a new start day, a name that reads
// like the start time kept through start edits, the start day dropped after the first run (reloaded
// once, then nothing), the default tasks' daily noon with a 7-day guard, and every unit written by the
// systemd backend passing systemd-analyze.
#include <QProcess>
#include <QStandardPaths>

#include "core/dff/DffSchedule.h"
#include "core/dff/DffTaskFile.h"
#include "core/dff/DffTaskWriter.h"
#include "core/dff/QXDFFHelper.h"
#include "core/dff/tests/DffTestSupport.h"
#include "platform/Clock.h"
#include "platform/CommandRunner.h"
#include "platform/SystemdScheduler.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingCommandRunner.h"

using namespace quova;
using qvdff::ReadFile;

namespace {

class Schedules : public qvdff::DffTest {
 protected:
  void SetUp() override {
    DffTest::SetUp();
    Clock::setShared(&clock);
  }
  void TearDown() override {
    Clock::setShared(nullptr);
    DffTest::TearDown();
  }
  // A task written as the editor writes it, starting at `start`.
  QString NewTask(const QDateTime& start, qint64 frequency, const QString& name = "Weekly") {
    DffTaskFields t;
    t.name = name;
    t.frequency = frequency;
    t.startTimeInterval = double(start.toSecsSinceEpoch());
    t.targetFolders = {path("docs")};
    const QString p = DffTaskWriter::taskPath(DffTaskWriter::makeIdentifier(false));
    EXPECT_TRUE(DffTaskWriter::writeTaskFile(p, t));
    EXPECT_EQ(DffTaskWriter::saveSchedule(p, start, frequency), "");
    QXDFFHelper::addActiveName(name);
    return p;
  }
  CalendarEntry Entry(const QString& task) {
    auto s = DffSchedule::stored(QXDFFHelper::taskKey(task));
    EXPECT_TRUE(s.has_value());
    return s ? s->agents.first().entries.first() : CalendarEntry();
  }
  static CalendarEntry Day(int y, int m, int d, int h, int min) {
    CalendarEntry e;
    e.year = y, e.months = {m}, e.days = {d}, e.hour = h, e.minute = min;
    return e;
  }
  FakeClock clock{QDateTime(QDate(2026, 6, 30), QTime(10, 0))};
};

TEST_F(Schedules, FirstStartsAndSuggestedTimes) {
  const QDate today(2026, 6, 30);
  const struct {
    QDateTime start;
    qint64 frequency;
    CalendarEntry first;
  } cases[] = {
      {QDateTime(today, QTime(9, 0)), 3, Day(2026, 7, 3, 9, 0)},
      {QDateTime(today, QTime(11, 0)), 3, Day(2026, 6, 30, 11, 0)},
      {QDateTime(today, QTime(10, 0)), 1, Day(2026, 7, 1, 10, 0)},
      {QDateTime(QDate(2026, 6, 18), QTime(9, 0)), 7, Day(2026, 7, 2, 9, 0)},
      {QDateTime(QDate(2027, 2, 14), QTime(8, 15)), 7, Day(2027, 2, 14, 8, 15)},  // a later year
  };
  for (const auto& c : cases) {
    const QString task = NewTask(c.start, c.frequency);
    EXPECT_EQ(Entry(task), c.first) << c.start.toString().toStdString();
    auto s = DffSchedule::stored(QXDFFHelper::taskKey(task));
    EXPECT_EQ(s->agents.first().everyDays, c.frequency);
    EXPECT_EQ(s->command, "rundff");
    EXPECT_EQ(s->path, task);
    EXPECT_TRUE(schedules.isLoaded(ScheduleKind::DuplicateFinder, QXDFFHelper::taskKey(task)));
  }
  const struct {
    QTime now, suggested;
    int days;
  } times[] = {{QTime(14, 10), QTime(14, 30), 0}, {QTime(14, 30), QTime(14, 30), 0}, {QTime(14, 31), QTime(15, 0), 0},
               {QTime(23, 45), QTime(0, 0), 1}, {QTime(0, 0), QTime(0, 30), 0}};
  for (const auto& t : times)
    EXPECT_EQ(DffTaskWriter::suggestedStart(QDateTime(today, t.now)), QDateTime(today.addDays(t.days), t.suggested)) << t.now.toString().toStdString();
  // Two new tasks in one second get their own identifiers.
  const QString a = DffTaskWriter::makeIdentifier(false);
  QDir().mkpath(QXDFFHelper::tasksFolder() + "/" + a);
  EXPECT_NE(DffTaskWriter::makeIdentifier(false), a);
  EXPECT_EQ(DffTaskWriter::makeIdentifier(true).size(), 17);
}

// A name that reads like the start time is not a start time: only the attribute changes.
TEST_F(Schedules, StartEditsLeaveTheNameAlone) {
  const QDateTime start(QDate(2026, 6, 18), QTime(9, 0));
  const QString startText = DffTaskFile::startText(double(start.toSecsSinceEpoch()));
  const QString task = NewTask(start, 7, startText);
  QXDuplicateFileFinderOperation op(task);
  op.updateStartTime(QTime(14, 30));
  const QXDuplicateFileFinderOperation again(task);
  EXPECT_EQ(again.name, startText);
  EXPECT_EQ(again.startDate(), QDateTime(QDate(2026, 6, 18), QTime(14, 30)));
  op.updateStartDate(QDate(2026, 8, 1));
  EXPECT_EQ(QXDuplicateFileFinderOperation(task).name, startText);
}

TEST_F(Schedules, EditsInPlace) {
  const QString task = NewTask(QDateTime(QDate(2026, 6, 18), QTime(9, 0)), 7);
  const QByteArray before = ReadFile(task);
  QXDuplicateFileFinderOperation op(task);
  // The frequency: the attribute only, the guard, the calendar as it was.
  const CalendarEntry entry = Entry(task);
  op.updateFrequency(3);
  QByteArray expected = before;
  expected.replace("frequency=\"7\"", "frequency=\"3\"");
  EXPECT_EQ(ReadFile(task), expected);
  EXPECT_EQ(DffSchedule::stored(QXDFFHelper::taskKey(task))->agents.first().everyDays, 3);
  EXPECT_EQ(Entry(task), entry);
  op.updateFrequency(0);  // refused
  EXPECT_EQ(op.frequency, 3);
  op.updateFrequency(7);
  // 14:30, done on 30 June at 10:00: 18 June 14:30 + 14 days.
  op.updateStartTime(QTime(14, 30));
  EXPECT_EQ(Entry(task), Day(2026, 7, 2, 14, 30));
  EXPECT_EQ(QXDuplicateFileFinderOperation(task).startDate(), QDateTime(QDate(2026, 6, 18), QTime(14, 30)));
  // A start day in the future is the first start; in another year, that year.
  op.updateStartDate(QDate(2026, 8, 1));
  EXPECT_EQ(Entry(task), Day(2026, 8, 1, 14, 30));
  op.updateStartDate(QDate(2028, 1, 5));
  EXPECT_EQ(Entry(task), Day(2028, 1, 5, 14, 30));
  // The start day goes after the first run: reloaded once, then nothing changes.
  schedules.clearCalls();
  op.removeStartDate();
  CalendarEntry daily;
  daily.hour = 14, daily.minute = 30;
  EXPECT_EQ(Entry(task), daily);
  const QString key = "QuovaDFF/" + QXDFFHelper::taskKey(task);
  EXPECT_EQ(schedules.calls(), (QStringList{"unload " + key, "load " + key}));
  EXPECT_TRUE(QXDFFHelper::activeNames().contains("Weekly"));
  schedules.clearCalls();
  op.removeStartDate();
  EXPECT_TRUE(schedules.calls().isEmpty());
  EXPECT_EQ(Entry(task), daily);
}

TEST_F(Schedules, DefaultTasksRunDailyAtNoon) {
  const QString path = DffTaskWriter::addDefaultTask("DocumentsDFFPath");
  EXPECT_EQ(UserDefaults::standard().stringForKey("DocumentsDFFPath"), path);
  QXDuplicateFileFinderOperation task(path);
  EXPECT_EQ(task.name, QFileInfo(DffTaskWriter::defaultFolder("DocumentsDFFPath")).fileName());
  EXPECT_EQ(task.frequency, 7);
  EXPECT_TRUE(task.recurse);
  EXPECT_EQ(task.startDate(), QDateTime(QDate(2026, 6, 30), QTime(12, 0)));
  CalendarEntry noon;
  noon.hour = 12;
  EXPECT_EQ(Entry(path), noon);
  EXPECT_EQ(DffSchedule::stored(QXDFFHelper::taskKey(path))->agents.first().everyDays, 7);
  EXPECT_EQ(QXDFFHelper::activeNames(), QStringList{task.name});
  // A default task's start day changes nothing more after its first run.
  schedules.clearCalls();
  task.removeStartDate();
  EXPECT_TRUE(schedules.calls().isEmpty());
  // Unloading a task that is not loaded leaves the names alone.
  schedules.unload(ScheduleKind::DuplicateFinder, QXDFFHelper::taskKey(path));
  QXDFFHelper::removeScheduleInfoWithOperation(task);
  EXPECT_EQ(QXDFFHelper::activeNames(), QStringList{task.name});
}

TEST_F(Schedules, TheSystemdUnitsVerify) {
  RecordingCommandRunner runner;
  SystemdScheduler systemd(&runner);
  const QString dir = QDir::homePath() + "/opt/Quova/bin";
  QDir().mkpath(dir);
  QFile::copy("/bin/true", dir + "/quova");
  QFile::setPermissions(dir + "/quova", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  systemd.setProgram(dir + "/quova");
  Scheduler::setShared(&systemd);
  const QString task = NewTask(QDateTime(QDate(2026, 6, 18), QTime(9, 0)), 7, "A 'quoted' $name%");
  const QString key = QXDFFHelper::taskKey(task);
  const QString units = ScheduleSettings::systemdUserFolder();
  auto text = [&](const QString& f) { return QString::fromUtf8(ReadFile(units + "/quova-dff-" + key + f)); };
  EXPECT_TRUE(text(".timer").contains("OnCalendar=2026-07-02 09:00:00\n")) << text(".timer").toStdString();
  EXPECT_TRUE(text(".service").contains("--every-days 7")) << text(".service").toStdString();
  EXPECT_TRUE(text(".service").contains("rundff")) << text(".service").toStdString();
  QXDuplicateFileFinderOperation(task).removeStartDate();
  EXPECT_TRUE(text(".timer").contains("OnCalendar=*-*-* 09:00:00\n")) << text(".timer").toStdString();
  if (!QStandardPaths::findExecutable("systemd-analyze").isEmpty()) {
    QProcess p;
    p.start("systemd-analyze", {"verify", "--user", units + "/quova-dff-" + key + ".timer", units + "/quova-dff-" + key + ".service"});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
  Scheduler::setShared(nullptr);
}

}  // namespace
