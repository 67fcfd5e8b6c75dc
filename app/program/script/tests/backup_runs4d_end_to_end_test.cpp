// `quova --script runs4d` with no instance running: the headless instance deletes what the deletion
// schedule holds for days gone by, keeps the rest, updates the schedule and ends with the run; what it
// could not delete stays scheduled with its reason kept for the failed-items window.
#include "core/backup/tests/BackupTestSupport.h"

#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "platform/Scheduler.h"
#include "platform/UserDefaults.h"
#include "program/script/tests/ScriptProcesses.h"

using namespace qvscript;
using namespace quova;
using Store = QXScheduleForDeletionHelper;

TEST(RunS4dEndToEnd, DueEntriesAreDeletedAndTheScheduleKeepsTheRest) {
  const QString work = qvtest::TestRoot() + "/work";
  Write(work + "/old.txt", "old");
  Write(work + "/folder/a/b.txt", "b");
  Write(work + "/next-week.txt", "keep");
  const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
  const QString dayKey = Store::getDateStringFromDate(yesterday);
  UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
  // A fresh user: the first-use page would be offered to a windowed start.
  UserDefaults::standard().setBool("firstUseAskMeNextTime", true);
  Store::addDeletionScheduledForNode(DeletionNode::local(work + "/old.txt"), yesterday);
  Store::addDeletionScheduledForNode(DeletionNode::local(work + "/folder"), yesterday);
  Store::addDeletionScheduledForNode(DeletionNode::local(work + "/next-week.txt"), QDateTime::currentDateTime().addDays(7));
  ASSERT_TRUE(Scheduler::shared().stored(ScheduleKind::Deletion, dayKey));
  UserDefaults::standard().synchronize();

  const ScriptRun r = Script(work, {"runs4d"}, {}, 120000);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
  EXPECT_FALSE(QFileInfo::exists(work + "/old.txt"));
  EXPECT_FALSE(QFileInfo::exists(work + "/folder"));
  EXPECT_TRUE(QFileInfo::exists(work + "/next-week.txt"));
  UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
  EXPECT_EQ(UserDefaults::standard().stringArrayForKey(Store::kListKey), QStringList{work + "/next-week.txt"});
  EXPECT_FALSE(Scheduler::shared().stored(ScheduleKind::Deletion, dayKey));
  UserDefaults::setStandard(nullptr);
}

// A run that no one watches keeps what it could not delete: the item stays scheduled and its reason is
// stored for the failed-items window, though the alert that would have asked went unanswered.
TEST(RunS4dEndToEnd, AnUnattendedRunKeepsWhatFailedAndWhy) {
  const QString work = qvtest::TestRoot() + "/work";
  Write(work + "/gone.txt", "scheduled");
  Write(work + "/replaced.txt", "scheduled");
  const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
  UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
  Store::addDeletionScheduledForNode(DeletionNode::local(work + "/gone.txt"), yesterday);
  Store::addDeletionScheduledForNode(DeletionNode::local(work + "/replaced.txt"), yesterday);
  UserDefaults::standard().synchronize();
  // Another file now lies where the scheduled one was: it is not the one the user scheduled.
  QFile::remove(work + "/replaced.txt");
  Write(work + "/replaced.txt", "the user's new file");

  const ScriptRun r = Script(work, {"runs4d"}, {}, 120000);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("Failed to delete files/folders in the Deletion Schedule list.")) << r.err.toStdString();
  EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
  EXPECT_FALSE(QFileInfo::exists(work + "/gone.txt"));
  QFile kept(work + "/replaced.txt");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "the user's new file");
  UserDefaults::setStandard(std::make_unique<UserDefaults>(UserDefaults::standardPath()));
  EXPECT_EQ(UserDefaults::standard().stringArrayForKey(Store::kListKey), QStringList{work + "/replaced.txt"});
  const QMap<QString, QString> failed = Store::failedInfo();
  EXPECT_EQ(failed.keys(), QStringList{work + "/replaced.txt"});
  EXPECT_FALSE(failed.value(work + "/replaced.txt").isEmpty());
  UserDefaults::setStandard(nullptr);
}
