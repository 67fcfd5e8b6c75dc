// The deletion schedule's store over an ini-backed defaults file and the recording scheduler: day keys and
// their due moment, the records of local and cloud entries, taking entries out (every record of a path,
// the day's agent with the last one, the failure with its path), renames of folders and cloud entries,
// the drop of due entries that keeps failures, and the parent test by whole components.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QVariantList>

#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/doubles/FakeClock.h"
#include "testsupport/doubles/RecordingScheduler.h"

using namespace quova;
using Store = QXScheduleForDeletionHelper;

namespace {

class DeletionStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ini = QDir::tempPath() + "/s4d/Quova.ini";
    QDir().mkpath(QDir::tempPath() + "/s4d");
    UserDefaults::setStandard(std::make_unique<UserDefaults>(ini));
    Clock::setShared(&clock);
    Scheduler::setShared(&scheduler);
  }
  void TearDown() override {
    Scheduler::setShared(nullptr);
    Clock::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  static QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(23, 59), Qt::LocalTime); }
  static QStringList list() { return UserDefaults::standard().stringArrayForKey(Store::kListKey); }
  static QVariantMap detail() { return UserDefaults::standard().dictionaryForKey(Store::kDetailKey); }
  // Reads everything back from the file, as the next start of the program does.
  void reopen() {
    UserDefaults::standard().synchronize();
    UserDefaults::setStandard(std::make_unique<UserDefaults>(ini));
  }
  QString file(const QString& name, const QByteArray& content = "x") {
    const QString p = QDir::tempPath() + "/files/" + name;
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return p;
  }

  QString ini;
  FakeClock clock{QDateTime(QDate(2026, 3, 7), QTime(12, 0), Qt::LocalTime)};
  RecordingScheduler scheduler;
};

}  // namespace

TEST_F(DeletionStore, DayKeysAndTheirDueMoment) {
  const struct {
    QDate date;
    const char* key;
  } cases[] = {{QDate(2026, 3, 7), "3-7-2026"}, {QDate(2026, 12, 25), "12-25-2026"}, {QDate(2027, 1, 1), "1-1-2027"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Store::getDateStringFromDate(QDateTime(c.date, QTime(8, 30), Qt::LocalTime)), c.key);
    EXPECT_EQ(Store::getDateFromString(c.key), QDateTime(c.date, QTime(23, 59), Qt::LocalTime));
  }
  for (const char* bad : {"", "3-7", "13-1-2026", "2-30-2026", "a-b-c"}) EXPECT_FALSE(Store::getDateFromString(bad)) << bad;
  // Today's entry falls due at 23:59, not a minute before.
  Store::addDeletionScheduledForNode(DeletionNode::local(file("today.txt")), day(2026, 3, 7));
  clock.setNow(QDateTime(QDate(2026, 3, 7), QTime(23, 58), Qt::LocalTime));
  EXPECT_TRUE(Store::findScheduledItemsBeforeCurrentTime().isEmpty());
  clock.setNow(QDateTime(QDate(2026, 3, 7), QTime(23, 59), Qt::LocalTime));
  ASSERT_EQ(Store::findScheduledItemsBeforeCurrentTime().size(), 1);
  EXPECT_EQ(Store::findScheduledItemsBeforeCurrentTime()[0].daysLeft(), 0);
}

TEST_F(DeletionStore, RecordsOfLocalAndCloudEntriesAndTheirAgents) {
  const QString local = file("report.pdf");
  Store::addDeletionScheduledForNode(DeletionNode::local(local), day(2026, 3, 12));
  Store::addDeletionScheduledForNode(DeletionNode::cloud("Linkora", "acct-l", "l@example.com", "/Reports/q3.zip", "id-l", "p-l"),
                                     day(2026, 3, 12));
  Store::addDeletionScheduledForNode(
      DeletionNode::cloud("Google Drive", "acct-g", "e@example.com", "Reports/q3.zip", "id-g", "p-g"), day(2026, 4, 1));
  reopen();
  EXPECT_EQ(list(), (QStringList{local, "Linkora/Reports/q3.zip", "Google Drive(e@example.com)/Reports/q3.zip"}));
  const QVariantList march = detail().value("3-12-2026").toList();
  ASSERT_EQ(march.size(), 2);
  const QVariantMap l = march[0].toMap();
  EXPECT_EQ(QSet<QString>(l.keyBegin(), l.keyEnd()),
            (QSet<QString>{"s4dfullpath", "s4dexpiredate", "s4didentity"}));
  EXPECT_EQ(l.value("s4dexpiredate").toDateTime(), day(2026, 3, 12));
  const auto item = Store::findScheduledItemWithFullPath(local);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->identity(), QXScheduleForDeletionTaskItem::identityOf(local));
  EXPECT_TRUE(item->hasIdentity());
  EXPECT_FALSE(item->isCloud());
  EXPECT_EQ(item->daysLeft(), 5);
  EXPECT_EQ(item->expireDateString(), "3-12-2026");
  const QVariantMap linkora = march[1].toMap();
  EXPECT_EQ(linkora.value("s4dcloudidentifier").toString(), "");
  EXPECT_EQ(linkora.value("s4dcloudservicename").toString(), "Linkora");
  EXPECT_EQ(linkora.value("s4dentryid").toString(), "id-l");
  EXPECT_EQ(linkora.value("s4dparentid").toString(), "p-l");
  EXPECT_EQ(Store::findScheduledItemWithFullPath("Google Drive(e@example.com)/Reports/q3.zip")->cloudIdentifier, "acct-g");
  // One agent a day, at 23:59 of that day in its year only.
  EXPECT_TRUE(scheduler.isLoaded(ScheduleKind::Deletion, "3-12-2026"));
  EXPECT_TRUE(scheduler.isLoaded(ScheduleKind::Deletion, "4-1-2026"));
  const auto s = scheduler.stored(ScheduleKind::Deletion, "3-12-2026");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->command, "runs4d");
  ASSERT_EQ(s->agents.size(), 1);
  ASSERT_EQ(s->agents[0].entries.size(), 1);
  const CalendarEntry& at = s->agents[0].entries[0];
  EXPECT_EQ(at.year, 2026);
  EXPECT_EQ(at.months, QList<int>{3});
  EXPECT_EQ(at.days, QList<int>{12});
  EXPECT_EQ(at.hour, 23);
  EXPECT_EQ(at.minute, 59);
  EXPECT_TRUE(Store::hasDeletionScheduledForPath(local));
  EXPECT_TRUE(Store::hasDeletionScheduledForNode(DeletionNode::local(local)));
}

TEST_F(DeletionStore, TakingAPathOutRemovesEveryRecordOfItTheDaysAgentAndItsFailure) {
  const QString a = file("a.txt");
  Store::addDeletionScheduledForNode(DeletionNode::local(a), day(2026, 3, 9));
  Store::addDeletionScheduledForNode(DeletionNode::local(a), day(2026, 3, 10));
  Store::addFailedInfo({{a, "This item was replaced after it was scheduled."}});
  EXPECT_EQ(list(), (QStringList{a, a}));
  Store::deleteDeletionScheduledForFullPath(a);
  EXPECT_TRUE(list().isEmpty());
  EXPECT_TRUE(detail().isEmpty());
  EXPECT_TRUE(Store::failedInfo().isEmpty());
  clock.setNow(QDateTime(QDate(2026, 3, 20), QTime(0, 0), Qt::LocalTime));
  EXPECT_TRUE(Store::findScheduledItemsBeforeCurrentTime().isEmpty());
  EXPECT_FALSE(scheduler.isLoaded(ScheduleKind::Deletion, "3-9-2026"));
  EXPECT_FALSE(scheduler.isLoaded(ScheduleKind::Deletion, "3-10-2026"));
  EXPECT_FALSE(scheduler.stored(ScheduleKind::Deletion, "3-9-2026"));
  // A day keeps its agent while another entry is left on it.
  const QString b = file("b.txt"), c = file("c.txt");
  Store::addDeletionScheduledForNode(DeletionNode::local(b), day(2026, 3, 21));
  Store::addDeletionScheduledForNode(DeletionNode::local(c), day(2026, 3, 21));
  Store::deleteDeletionScheduledForNode(DeletionNode::local(b));
  EXPECT_TRUE(scheduler.isLoaded(ScheduleKind::Deletion, "3-21-2026"));
  EXPECT_EQ(list(), QStringList{c});
}

TEST_F(DeletionStore, RenamesMoveEntriesBelowAFolderAndCloudNames) {
  const struct {
    QString scheduled, renamedFrom, renamedTo, after;
  } local[] = {
      {"/a/docs", "/a/docs", "/a/papers", "/a/papers"},
      {"/a/docs/x/y.txt", "/a/docs", "/a/papers", "/a/papers/x/y.txt"},
      {"/a/docsplus/y.txt", "/a/docs", "/a/papers", "/a/docsplus/y.txt"},  // not below by components
      {"/b/z.txt", "/a/docs", "/a/papers", "/b/z.txt"},
  };
  for (const auto& c : local) Store::addDeletionScheduledForNode(DeletionNode::local(c.scheduled), day(2026, 5, 1));
  Store::renameDeletionScheduledForPath("/a/docs", "/a/papers");
  QStringList expected;
  for (const auto& c : local) expected << c.after;
  EXPECT_EQ(list(), expected);
  for (const auto& c : local) EXPECT_TRUE(Store::findScheduledItemWithFullPath(c.after)) << c.after.toStdString();
  // Renaming a path that is not scheduled schedules nothing.
  Store::renameDeletionScheduledForPath("/c/unscheduled", "/c/renamed");
  EXPECT_FALSE(Store::hasDeletionScheduledForPath("/c/renamed"));

  Store::addDeletionScheduledForNode(DeletionNode::cloud("Dropbox", "acct", "e@x.org", "x/a.zip", "entry-1", "p"),
                                     day(2026, 5, 2));
  Store::renameDeletionScheduledForEntryId("entry-1", "b.zip");
  EXPECT_TRUE(list().contains("Dropbox(e@x.org)/x/b.zip"));
  EXPECT_FALSE(list().contains("Dropbox(e@x.org)/x/a.zip"));
  const auto item = Store::findScheduledItemWithFullPath("Dropbox(e@x.org)/x/b.zip");
  ASSERT_TRUE(item);
  EXPECT_EQ(item->entryId, "entry-1");
}

TEST_F(DeletionStore, DroppingDueEntriesKeepsTheFailedOnesAndTheirDay) {
  const QString one = file("one.txt"), two = file("two.txt"), later = file("later.txt");
  Store::addDeletionScheduledForNode(DeletionNode::local(one), day(2026, 3, 7));
  Store::addDeletionScheduledForNode(DeletionNode::local(two), day(2026, 3, 7));
  Store::addDeletionScheduledForNode(DeletionNode::local(later), day(2026, 3, 14));
  clock.setNow(QDateTime(QDate(2026, 3, 8), QTime(9, 0), Qt::LocalTime));
  ASSERT_EQ(Store::findScheduledItemsBeforeCurrentTime().size(), 2);
  const QMap<QString, QString> failed{{two, "Permission denied"}};
  Store::removeScheduledItemsBeforeCurrentTime(&failed);
  EXPECT_EQ(list(), (QStringList{two, later}));
  EXPECT_TRUE(scheduler.isLoaded(ScheduleKind::Deletion, "3-7-2026"));
  ASSERT_EQ(Store::findScheduledItemsBeforeCurrentTime().size(), 1);
  Store::removeScheduledItemsBeforeCurrentTime(nullptr);
  EXPECT_EQ(list(), QStringList{later});
  EXPECT_FALSE(scheduler.isLoaded(ScheduleKind::Deletion, "3-7-2026"));
  EXPECT_TRUE(scheduler.isLoaded(ScheduleKind::Deletion, "3-14-2026"));
}

TEST_F(DeletionStore, AParentFolderIsAParentByWholeComponents) {
  Store::addDeletionScheduledForNode(DeletionNode::local("/a/foo"), day(2026, 6, 1));
  Store::addDeletionScheduledForNode(DeletionNode::cloud("Linkora", "", "", "Shared", "s", "r"), day(2026, 6, 1));
  const struct {
    DeletionNode node;
    bool below;
  } cases[] = {
      {DeletionNode::local("/a/foo/x"), true},
      {DeletionNode::local("/a/foo/x/y"), true},
      {DeletionNode::local("/a/foobar/x"), false},
      {DeletionNode::local("/a/foo"), false},
      {DeletionNode::local("/a"), false},
      {DeletionNode::cloud("Linkora", "", "", "Shared/a.zip", "1", "s"), true},
      {DeletionNode::cloud("Linkora", "", "", "SharedMore/a.zip", "2", "t"), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Store::hasParentFolderUnderScheduleDeletionForNode(c.node), c.below)
        << Store::getFullPathWithNode(c.node).toStdString();
}
