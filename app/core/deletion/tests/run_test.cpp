// The deletion run over real files and a local-folder cloud account: due entries go and the others stay;
// a scheduled link goes as a link, a link inside a folder is not followed, and an object put at a
// scheduled path after it was scheduled is left with its reason; cloud entries are deleted, or fail as
// signed out, gone, without a network (the local entries still go) or silent.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include "core/deletion/QXScheduleForDeletionHelper.h"
#include "core/deletion/QXScheduleForDeletionOperation.h"
#include "platform/Clock.h"
#include "platform/UserDefaults.h"
#include "stratoline/LocalFolderService.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/doubles/RecordingScheduler.h"

using namespace quova;
using Store = QXScheduleForDeletionHelper;
using Failures = QXScheduleForDeletionOperation::Failures;

namespace {

class DeletionRun : public ::testing::Test {
 protected:
  void SetUp() override {
    root = QDir::tempPath() + "/run";
    QDir().mkpath(root);
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    Scheduler::setShared(&scheduler);
  }
  void TearDown() override {
    Scheduler::setShared(nullptr);
    UserDefaults::setStandard(nullptr);
  }
  QString write(const QString& rel, const QByteArray& content = "data") {
    const QString p = root + "/" + rel;
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return p;
  }
  static QByteArray sha(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  static bool exists(const QString& p) { return QFileInfo(p).exists() || QFileInfo(p).isSymLink(); }
  static QDateTime yesterday() { return QDateTime::currentDateTime().addDays(-1); }
  Failures run(QXScheduleForDeletionOperation& op) {
    std::optional<Failures> answer;
    op.doScheduleForDeletionWithCompletionBlock([&](const Failures& f) { answer = f; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 20000));
    EXPECT_FALSE(QXScheduleForDeletionOperation::isRunning());
    return answer.value_or(Failures{});
  }
  Failures runLocal() {
    QXScheduleForDeletionOperation op(nullptr, [] { return true; });
    return run(op);
  }

  QString root;
  RecordingScheduler scheduler;
};

}  // namespace

TEST_F(DeletionRun, DueEntriesGoAndTheRestStay) {
  const QString file = write("due.txt");
  write("folder/a/b.txt");
  write("folder/c.txt");
  const QString folder = root + "/folder";
  const QString later = write("later.txt");
  Store::addDeletionScheduledForNode(DeletionNode::local(file), yesterday());
  Store::addDeletionScheduledForNode(DeletionNode::local(folder), yesterday());
  Store::addDeletionScheduledForNode(DeletionNode::local(later), QDateTime::currentDateTime().addDays(7));
  Store::addDeletionScheduledForNode(DeletionNode::local(root + "/never-there"), yesterday());
  EXPECT_TRUE(runLocal().isEmpty());
  EXPECT_FALSE(exists(file));
  EXPECT_FALSE(exists(folder));
  EXPECT_TRUE(exists(later));
  // Not through the Trash.
  EXPECT_FALSE(QDir(QDir::homePath() + "/.local/share/Trash/files").exists() &&
               !QDir(QDir::homePath() + "/.local/share/Trash/files").isEmpty());
}

TEST_F(DeletionRun, OnlyWhatWasScheduledIsDeleted) {
  const QString outside = write("outside/keep.txt", "keep me");
  const QByteArray outsideSha = sha(outside);
  struct Case {
    const char* name;
    std::function<QString()> prepare;        // the path to schedule
    std::function<void(const QString&)> after;  // a change after scheduling
    bool gone;
    QString reason;
  };
  const Case cases[] = {
      {"a scheduled link goes as a link",
       [&] {
         const QString link = root + "/link-to-outside";
         EXPECT_TRUE(QFile::link(root + "/outside", link));
         return link;
       },
       nullptr, true, ""},
      {"a link inside a folder is not followed",
       [&] {
         write("holder/own.txt");
         EXPECT_TRUE(QFile::link(root + "/outside", root + "/holder/out"));
         return root + "/holder";
       },
       nullptr, true, ""},
      {"a folder replaced by a link is left",
       [&] {
         write("replaced/x.txt");
         return root + "/replaced";
       },
       [&](const QString& p) {
         QDir(p).removeRecursively();
         EXPECT_TRUE(QFile::link(root + "/outside", p));
       },
       false, QXScheduleForDeletionOperation::replacedText()},
      {"a file made anew at the path is left",
       [&] { return write("anew.txt", "old"); },
       [&](const QString& p) {
         QFile::remove(p);
         write("spacer.txt");  // another inode for the new file
         write("anew.txt", "new");
         QFile::remove(root + "/spacer.txt");
         (void)p;
       },
       false, QXScheduleForDeletionOperation::replacedText()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UserDefaults::setStandard(std::make_unique<UserDefaults>(QString()));
    const QString p = c.prepare();
    Store::addDeletionScheduledForNode(DeletionNode::local(p), yesterday());
    if (c.after) c.after(p);
    const Failures f = runLocal();
    EXPECT_EQ(!exists(p), c.gone);
    EXPECT_EQ(f.value(p), c.reason);
    EXPECT_EQ(sha(outside), outsideSha);
    EXPECT_TRUE(exists(root + "/outside/keep.txt"));
  }
}

TEST_F(DeletionRun, AMountInsideAFolderKeepsItsFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  const QString folder = root + "/mounted";
  write("mounted/own.txt");
  QDir().mkpath(folder + "/mnt");
  if (::mount("tmpfs", QFile::encodeName(folder + "/mnt").constData(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "mounting is not allowed here";
  write("mounted/mnt/inside.txt", "on tmpfs");
  Store::addDeletionScheduledForNode(DeletionNode::local(folder), yesterday());
  const Failures f = runLocal();
  EXPECT_TRUE(exists(folder + "/mnt/inside.txt"));
  EXPECT_FALSE(exists(folder + "/own.txt"));
  EXPECT_EQ(f.value(folder), QXScheduleForDeletionOperation::otherFileSystemText());
  ::umount(QFile::encodeName(folder + "/mnt").constData());
}

TEST_F(DeletionRun, CloudEntriesAndTheirFailures) {
  const QString account = root + "/account";
  QDir().mkpath(account + "/Reports");
  const QString local = write("local.txt");
  Stratoline::LocalFolderService::Options o;
  o.accountFolder = account.toStdString();
  o.accountIdentifier = "acct";
  auto service = Stratoline::LocalFolderService::create(o);
  // Schedules the cloud file NAME of Reports/ as the picker would.
  auto schedule = [&](const QString& name) {
    write("account/Reports/" + name);
    std::shared_ptr<Stratoline::CloudFolder> top;
    service->loadKnownFolderWithKey(Stratoline::kKnownFolderRoot,
                                    [&](std::shared_ptr<Stratoline::CloudFolder> f, Stratoline::CloudErrorPtr) { top = f; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return top != nullptr; }));
    std::shared_ptr<Stratoline::CloudFolder> reports;
    std::shared_ptr<Stratoline::CloudEntry> file;
    top->listWithCompletionBlock([&](std::vector<std::shared_ptr<Stratoline::CloudEntry>> es, Stratoline::CloudErrorPtr) {
      for (auto& e : es)
        if (e->name() == "Reports") reports = Stratoline::AsCloudFolder(e);
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return reports != nullptr; }));
    bool listed = false;
    reports->listWithCompletionBlock([&](std::vector<std::shared_ptr<Stratoline::CloudEntry>> es, Stratoline::CloudErrorPtr) {
      for (auto& e : es)
        if (e->name() == name.toStdString()) file = e;
      listed = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return listed; }));
    EXPECT_TRUE(file);
    Store::addDeletionScheduledForNode(DeletionNode::cloud("Dropbox", "acct", "e@x.org", "Reports/" + name,
                                                           QString::fromStdString(file->entryId()),
                                                           QString::fromStdString(reports->entryId())),
                                       yesterday());
    return QString("Dropbox(e@x.org)/Reports/") + name;
  };
  bool network = true;
  QXScheduleForDeletionOperation op([&](const QString& cloud, const QString& id) -> std::shared_ptr<Stratoline::CloudService> {
    return cloud == "Dropbox" && id == "acct" ? service : nullptr;
  }, [&] { return network; });

  const QString deleted = schedule("a.zip");
  EXPECT_TRUE(run(op).isEmpty());
  EXPECT_FALSE(exists(account + "/Reports/a.zip"));

  const QString gone = schedule("b.zip");
  QFile::remove(account + "/Reports/b.zip");
  EXPECT_EQ(run(op).value(gone), "Can not find this file.");
  Store::removeScheduledItemsBeforeCurrentTime(nullptr);

  const QString offline = schedule("c.zip");
  Store::addDeletionScheduledForNode(DeletionNode::local(local), yesterday());
  network = false;
  Failures f = run(op);
  EXPECT_EQ(f.value(offline), "No network connection.");
  EXPECT_FALSE(f.contains(local));
  EXPECT_FALSE(exists(local));
  EXPECT_TRUE(exists(account + "/Reports/c.zip"));
  network = true;

  service->setSignedIn(false);
  EXPECT_EQ(run(op).value(offline), "In a logged out cloud");
  service->setSignedIn(true);

  service->setDelay(std::chrono::milliseconds(3000), Stratoline::LocalFolderService::Op::Delete);
  op.setCloudSilence(std::chrono::milliseconds(300));
  EXPECT_FALSE(run(op).value(offline).isEmpty());
  (void)deleted;
}
