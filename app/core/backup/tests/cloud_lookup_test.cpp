// The cloud item lookup on a local-folder account: found by its parent folder's id (also when another
// file of that name lies elsewhere), a path of nested folders, the top folder as parent, a deleted item,
// same-named sibling folders (exactly one answer), a listing that stays silent (the time-out text), a
// signed-out account; and a job's cloud phase: the items downloaded and zipped, a folder item once,
// signed-out items logged on one line each without a line break, and the run failing for them; items
// the cloud names "." or ".." refused by their names.
#include <QDir>
#include <future>

#include "core/backup/BackupJobFile.h"
#include "core/backup/JobPasswordStore.h"
#include "core/backup/QXBackupOperation.h"
#include "core/backup/tests/BackupTestSupport.h"
#include "core/cloud/CloudItemLookup.h"
#include "core/documents/tests/OpsFixture.h"
#include "stratoline/LocalFolderService.h"

using namespace quova;
using Stratoline::CloudEntry;
using Stratoline::CloudFolder;

namespace {

class CloudLookupTest : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    JobPasswordStore::setShared(&store);
    Stratoline::LocalFolderService::Options o;
    o.accountFolder = path("account").toStdString();
    o.accountIdentifier = "acct";
    o.kindName = "Dropbox";
    service = Stratoline::LocalFolderService::create(o);
  }
  void TearDown() override {
    JobPasswordStore::setShared(nullptr);
    OperationTest::TearDown();
  }
  QString Id(const QString& relative) { return qvbackup::EntryId(service, relative); }
  CloudFileRecord Record(const QString& relative, const QString& parent) {
    return {Id(relative), parent.isNull() ? QString() : Id(parent), "Dropbox", "acct", "Dropbox (a@b.c)/" + relative};
  }
  CloudLookupAnswer Find(const CloudFileRecord& r, std::chrono::milliseconds silence = CloudItemLookup::kSilence) {
    auto p = std::make_shared<std::promise<CloudLookupAnswer>>();
    auto answers = std::make_shared<std::atomic<int>>(0);
    CloudItemLookup::find(service, r, [p, answers](CloudLookupAnswer a) {
      if (answers->fetch_add(1) == 0) p->set_value(a);
    }, silence);
    std::future<CloudLookupAnswer> f = p->get_future();
    while (f.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) QCoreApplication::processEvents();
    QTest::qWait(50);
    EXPECT_EQ(answers->load(), 1);
    return f.get();
  }
  // A windowless job with a summary log of these items, saved as NAME.qjf, zipping to out/NAME.zip.
  QString SaveCloudJob(const QString& name, const QStringList& files, const QList<CloudFileRecord>& cloud) {
    BackupJobSettings j;
    j.files = j.originFiles = files;
    j.cloudFiles = cloud;
    j.zipPath = path("out");
    j.zipName = name;
    j.showProgress = false;
    j.needLogging = true;
    j.useSummaryLog = true;
    return qvbackup::SaveJob(path(name + ".qjf"), j);
  }
  // The job's run into the document, its clouds answered by the test's account.
  std::shared_ptr<QXBackupOperation> RunCloudJob(QXZipArchive& doc, const QString& jobFile) {
    auto op = std::make_shared<QXBackupOperation>(&doc, jobFile, false);
    op->setCloudPause(std::chrono::milliseconds(10));
    auto svc = service;
    op->setCloudResolver([svc](const CloudFileRecord&) { return svc; });
    Run(doc, op);
    return op;
  }
  MemoryJobPasswordStore store;
  std::shared_ptr<Stratoline::LocalFolderService> service;
};

TEST_F(CloudLookupTest, FindsTheItemByItsParentsId) {
  qvdoc::WriteFile(path("account/A/B/f.txt"), "deep");
  qvdoc::WriteFile(path("account/A/f.txt"), "other");
  qvdoc::WriteFile(path("account/data/mydata/f.txt"), "d");
  qvdoc::WriteFile(path("account/top.txt"), "t");
  const struct {
    const char* name;
    CloudFileRecord record;
    const char* found;
  } cases[] = {
      {"A/B/f.txt with another f.txt", Record("A/B/f.txt", "A/B"), "A/B/f.txt"},
      {"data/mydata/f.txt", Record("data/mydata/f.txt", "data/mydata"), "data/mydata/f.txt"},
      {"the top folder as parent", Record("top.txt", ""), "top.txt"},
  };
  for (const auto& c : cases) {
    const CloudLookupAnswer a = Find(c.record);
    ASSERT_NE(a.entry, nullptr) << c.name << " " << a.error.toStdString();
    EXPECT_EQ(QString::fromStdString(a.entry->entryId()), Id(c.found)) << c.name;
  }
  // A renamed item is found by its id; a renamed folder on the path is not.
  const CloudFileRecord moved = Record("A/B/f.txt", "A/B");
  ASSERT_TRUE(QFile::rename(path("account/A/B/f.txt"), path("account/A/B/g.txt")));
  EXPECT_NE(Find(moved).entry, nullptr);
  ASSERT_TRUE(QDir().rename(path("account/A"), path("account/Z")));
  EXPECT_EQ(Find(moved).entry, nullptr);
}

TEST_F(CloudLookupTest, NotFoundAnswers) {
  qvdoc::WriteFile(path("account/A/f.txt"), "f");
  const CloudFileRecord r = Record("A/f.txt", "A");
  QFile::remove(path("account/A/f.txt"));
  EXPECT_EQ(Find(r).entry, nullptr);
  EXPECT_EQ(Find(r).error, "File not found");
  // A listing silent past the time-out.
  qvdoc::WriteFile(path("account/A/f.txt"), "f");
  const CloudFileRecord again = Record("A/f.txt", "A");
  service->setDelay(std::chrono::milliseconds(400), Stratoline::LocalFolderService::Op::List);
  const CloudLookupAnswer slow = Find(again, std::chrono::milliseconds(100));
  EXPECT_EQ(slow.entry, nullptr);
  EXPECT_EQ(slow.error, CloudItemLookup::timeOutText());
  QTest::qWait(500);  // the late listing is dropped
  service->setDelay(std::chrono::milliseconds(0), Stratoline::LocalFolderService::Op::List);
  service->setSignedIn(false);
  EXPECT_EQ(Find(again).error, "Cloud is not logged in");
}

TEST_F(CloudLookupTest, SameNamedFoldersGiveOneAnswer) {
  qvdoc::WriteFile(path("account/X1/other.txt"), "o");
  qvdoc::WriteFile(path("account/X2/f.txt"), "f");
  const CloudFileRecord r{Id("X2/f.txt"), Id("X2"), "Dropbox", "acct", "Dropbox (a@b.c)/X/f.txt"};
  service->setReportedName("X1", "X");
  service->setReportedName("X2", "X");
  const CloudLookupAnswer a = Find(r);
  ASSERT_NE(a.entry, nullptr) << a.error.toStdString();
  EXPECT_EQ(QString::fromStdString(a.entry->name()), "f.txt");
}

TEST_F(CloudLookupTest, AJobsCloudItemsAreDownloadedAndZipped) {
  qvdoc::WriteFile(path("account/A/f.txt"), "cloud f");
  qvdoc::WriteFile(path("account/Folder/in/g.txt"), "cloud g");
  qvdoc::WriteFile(path("local/l.txt"), "local");
  const QString jobFile = SaveCloudJob("Cloud", {path("local/l.txt"), "Dropbox (a@b.c)/A/f.txt", "Dropbox (a@b.c)/Folder"},
                                       {Record("A/f.txt", "A"), Record("Folder", "")});
  struct Case {
    const char* name;
    bool signedIn;
  };
  for (const Case c : {Case{"signed in", true}, Case{"signed out", false}}) {
    service->setSignedIn(c.signedIn);
    QXZipArchive doc;
    const QString archive = path(QString("c%1.zip").arg(c.signedIn));
    doc.createWithName(archive, "zip");
    auto op = RunCloudJob(doc, jobFile);
    const QString log = op->log().text();
    if (c.signedIn) {
      EXPECT_TRUE(op->runSucceeded()) << log.toStdString();
      // The folder item comes once, whole; the local file and the downloads are top-level members.
      EXPECT_EQ(Sh("unzip -Z1 " + archive + " | sort").split('\n', Qt::SkipEmptyParts),
                (QStringList{"Folder/", "Folder/in/", "Folder/in/g.txt", "f.txt", "l.txt"}));
      EXPECT_TRUE(log.contains("\n\nDownloaded: [Dropbox] A/f.txt\nDownloaded: [Dropbox] Folder\n")) << log.toStdString();
    } else {
      EXPECT_FALSE(op->runSucceeded());
      EXPECT_TRUE(log.contains("Download from Dropbox failed - Cloud is not logged inDownload from Dropbox failed - Cloud is "
                               "not logged in"))
          << log.toStdString();
    }
  }
}

// Items whose cloud names are no file names are refused by name: nothing of theirs lands in the
// download folder or beside it, the log and the failures say why, and the run fails.
TEST_F(CloudLookupTest, ItemsNamedDotOrDotDotAreRefused) {
  qvdoc::WriteFile(path("account/dot/in.txt"), "in");
  qvdoc::WriteFile(path("account/up.txt"), "up");
  const QString jobFile = SaveCloudJob("Dots", {"Dropbox (a@b.c)/.", "Dropbox (a@b.c)/.."},
                                       {{Id("dot"), Id(""), "Dropbox", "acct", "Dropbox (a@b.c)/."},
                                        {Id("up.txt"), Id(""), "Dropbox", "acct", "Dropbox (a@b.c)/.."}});
  service->setReportedName("dot", ".");
  service->setReportedName("up.txt", "..");
  QXZipArchive doc;
  doc.createWithName(path("dots.zip"), "zip");
  auto op = RunCloudJob(doc, jobFile);
  const QString log = op->log().text();
  EXPECT_FALSE(op->runSucceeded());
  EXPECT_TRUE(log.contains("Download failed: [Dropbox] .\nDownload failed: [Dropbox] ..\n")) << log.toStdString();
  const QList<TreeCopyFailure> failed = op->failures();
  ASSERT_EQ(failed.size(), 2);
  for (const TreeCopyFailure& f : failed) EXPECT_EQ(f.reason, "its name cannot be a file name") << f.path.toStdString();
  EXPECT_FALSE(QFileInfo::exists(path("dots.zip")));
}

}  // namespace
