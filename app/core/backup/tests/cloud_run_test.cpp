// A job run's cloud steps over local-folder accounts: the archive uploaded into its cloud folder (its
// log lines before "Job Finished:"), a signed-out account, a folder that is gone, a same-named file in
// log-only mode (the exact line, the cloud file untouched), an injected upload failure; each failure
// fails the run and keeps the local archive. The copy to a second cloud folder with overwrite, and the
// trash only after it arrived; the sub-folder rules; the log's own upload (and none to Linkora); the
// sign-in alert outside log-only mode; Cancel in the progress window during an upload; and the archive
// e-mailed through the mail composer.
#include "core/backup/tests/RunnerTestSupport.h"
#include "core/cloud/tests/CloudTestSupport.h"

#include <unistd.h>

#include "base/shell/TemporaryFolders.h"
#include "core/backup/BackupJobPaths.h"

using namespace quova;

namespace {

using qvbackup::Sha;
using Op = Stratoline::LocalFolderService::Op;

class CloudRunTest : public qvbackup::RunnerTest {
 protected:
  void SetUp() override {
    RunnerTest::SetUp();
    account = qvcloud::LocalAccount(path("cloud"));
    host.accounts.insert("acct", account);
    QDir().mkpath(path("cloud/Backups"));
    qvdoc::WriteFile(path("src/a.txt"), QByteArray(3000, 'a'));
  }
  // A job that uploads its archive into the cloud folder (a path below the account's top folder).
  BackupJobSettings UploadJob(const QString& folder = "Backups") {
    BackupJobSettings j = Job({path("src/a.txt")});
    j.saveZipCloudName = "Dropbox";
    j.saveZipCloudIdentifier = "acct";
    j.saveZipCloudDisplayPath = "/" + folder;
    j.saveZipCloudEntryId = qvbackup::EntryId(account, folder);
    j.saveZipCloudParentId = qvbackup::EntryId(account, QFileInfo(folder).path() == "." ? "" : QFileInfo(folder).path());
    return j;
  }
  QString Cloud(const QString& relative) { return path("cloud/" + relative); }
  std::shared_ptr<Stratoline::LocalFolderService> account;
};

TEST_F(CloudRunTest, TheArchiveGoesUpIntoItsFolder) {
  QXBackupManager runner(&host, &windows);
  EXPECT_TRUE(RunJob(runner, Save(UploadJob())));
  ASSERT_TRUE(QFileInfo::exists(Cloud("Backups/Backup.zip")));
  EXPECT_EQ(Sha(Cloud("Backups/Backup.zip")), Sha(path("out/Backup.zip")));
  const QString log = Log();
  EXPECT_TRUE(log.contains(QRegularExpression(
      "percent savings.\n\nUploading Backup.zip to \\[Dropbox\\]/Backups\nUpload Successful\n\nJob Finished: [^\n]*\n$")))
      << log.toStdString();
  EXPECT_TRUE(log.contains("\nZip File: /Backups/Backup.zip\n")) << log.toStdString();
  EXPECT_TRUE(Leftovers().isEmpty());
  // The log beside the archive goes up after it; nothing else of the run is left there.
  EXPECT_EQ(QDir(Cloud("Backups")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            (QStringList{"Backup.log.txt", "Backup.zip"}));
  EXPECT_EQ(Sha(Cloud("Backups/Backup.log.txt")), Sha(path("out/Backup.log.txt")));
}

TEST_F(CloudRunTest, AnUploadThatDoesNotArriveFailsTheRun) {
  qvdoc::WriteFile(Cloud("Taken/Backup.zip"), "the cloud's own file");
  const struct Case {
    const char* name;
    std::function<BackupJobSettings()> job;
    std::function<void()> before;
    const char* line;
  } cases[] = {
      {"signed out", [this] { return UploadJob(); }, [this] { account->setSignedIn(false); },
       "\nUploading Backup.zip to [Dropbox]/Backups\nUpload failed : Cloud is not logged in\n\nJob Finished: "},
      {"no account", [this] {
         BackupJobSettings j = UploadJob();
         j.saveZipCloudIdentifier = "gone";
         return j;
       }, [] {}, "\nUpload failed : Cloud is not logged in\n\n"},
      {"folder gone", [this] {
         BackupJobSettings j = UploadJob();
         QDir(Cloud("Backups")).removeRecursively();
         return j;
       }, [] {}, "\nUploading Backup.zip to [Dropbox]/Backups\nUpload failed : Can not find Backups\n\n"},
      {"a same-named file", [this] { return UploadJob("Taken"); }, [] {},
       "\nUploading Backup.zip to [Dropbox]/Taken\nUpload failed: This file can not be uploaded because the file already "
       "exists and 'Overwrite existing file' was not checked.\n\n"},
      {"the upload fails", [this] { return UploadJob(); },
       [this] { account->failNext(Op::Upload, Stratoline::kCSErrorNetworkDisconnected, 1, "cable out"); },
       "\nUploading Backup.zip to [Dropbox]/Backups\nUpload failed: "},
  };
  QXBackupManager runner(&host, &windows);
  for (const Case& c : cases) {
    account->setSignedIn(true);
    QDir().mkpath(Cloud("Backups"));
    const QString job = Save(c.job());
    c.before();
    EXPECT_FALSE(RunJob(runner, job)) << c.name;
    // The local archive is made and stays; the cloud's files keep their bytes.
    int status = -1;
    Sh("unzip -tq out/Backup.zip", &status);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_FALSE(QFileInfo::exists(Cloud("Backups/Backup.zip"))) << c.name;
    EXPECT_EQ(Sh("cat cloud/Taken/Backup.zip"), "the cloud's own file") << c.name;
    EXPECT_TRUE(Log().contains(c.line)) << c.name << "\n" << Log().toStdString();
    EXPECT_TRUE(Log().endsWith("\n")) << c.name;
    EXPECT_EQ(Log().count("Job Finished: "), 1) << c.name;
  }
}

TEST_F(CloudRunTest, CancelInTheProgressWindowStopsTheUpload) {
  BackupJobSettings j = UploadJob();
  j.showProgress = true;
  windows.progress = std::make_shared<quova::RecordingJobProgressWindow>();
  account->setDelay(std::chrono::milliseconds(1500), Op::Upload);
  QXBackupManager runner(&host, &windows);
  QSignalSpy ended(&runner, &QXBackupManager::runEnded);
  runner.runBackup(Save(j), false, "x");
  ASSERT_TRUE(qvdoc::WaitFor([&] { return windows.progress->shownStates().contains("Uploading Backup.zip"); }));
  ASSERT_NE(windows.progress->delegate.load(), nullptr);
  windows.progress->delegate.load()->jobProgressControllerCancelClicked();
  ASSERT_TRUE(qvdoc::WaitFor([&] { return !ended.isEmpty(); }));
  EXPECT_FALSE(ended.first().at(1).toBool());
  EXPECT_TRUE(windows.progress->dismissed.load());
  account->setDelay(std::chrono::milliseconds(0), Op::Upload);
  QTest::qWait(1700);  // the backend's late answer changes nothing
  EXPECT_FALSE(QFileInfo::exists(Cloud("Backups/Backup.zip")));
  EXPECT_TRUE(QDir(Cloud("Backups")).entryList(QDir::Files | QDir::Hidden).filter("Backup.zip").isEmpty());
  int status = -1;
  Sh("unzip -tq out/Backup.zip", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Log().contains("\nUploading Backup.zip to [Dropbox]/Backups\nUpload failed")) << Log().toStdString();
  // Nothing more went up after the cancel: not the log either.
  EXPECT_FALSE(QFileInfo::exists(Cloud("Backups/Backup.log.txt")));
}

TEST_F(CloudRunTest, OutsideLogOnlyModeASignedOutCloudIsAlerted) {
  BackupJobSettings j = UploadJob();
  j.showErrorInLogging = true;
  account->setSignedIn(false);
  // Once for the archive, once for the log that goes beside it.
  prompter.expectAlert("Please sign in Dropbox first", "OK");
  prompter.expectAlert("Please sign in Dropbox first", "OK");
  QXBackupManager runner(&host, &windows);
  EXPECT_FALSE(RunJob(runner, Save(j)));
  EXPECT_TRUE(Log().contains("Upload failed : Cloud is not logged in"));
}

TEST_F(CloudRunTest, ACopyToACloudFolder) {
  qvdoc::WriteFile(Cloud("Copies/Backup.zip"), "an older copy");
  BackupJobSettings j = Job({path("src/a.txt")});
  j.saveCopyToCloud = true;
  j.saveCopyToCloudName = "Dropbox";
  j.saveCopyToCloudIdentifier = "acct";
  j.saveCopyToCloudDisplayPath = "/Copies";
  j.saveCopyToCloudEntryId = qvbackup::EntryId(account, "Copies");
  j.saveCopyToCloudParentId = qvbackup::EntryId(account, "");
  j.overwrite = true;
  j.removeAfterUpload = true;
  QXBackupManager runner(&host, &windows);
  // A copy that fails keeps the archive (and the older copy).
  account->failNext(Op::Upload, Stratoline::kCSErrorNetworkDisconnected, 1, "cable out");
  EXPECT_FALSE(RunJob(runner, Save(j)));
  EXPECT_TRUE(QFileInfo::exists(path("out/Backup.zip")));
  EXPECT_EQ(Sh("cat cloud/Copies/Backup.zip"), "an older copy");
  EXPECT_TRUE(Log().contains("\nUploading " + path("out/Backup.zip") + " to [Dropbox]/Copies\nUpload failed: ")) << Log().toStdString();
  // Overwrite replaces the older copy; then the archive goes to the trash.
  EXPECT_TRUE(RunJob(runner, path("job.qjf")));
  EXPECT_TRUE(Sh("unzip -Z1 cloud/Copies/Backup.zip").contains("a.txt"));
  EXPECT_FALSE(QFileInfo::exists(path("out/Backup.zip")));
  EXPECT_TRUE(Log().contains("\nUploading " + path("out/Backup.zip") + " to [Dropbox]/Copies\nUpload Successful\n\nJob Finished: "))
      << Log().toStdString();
  // Without overwrite, in log-only mode, the copy there stays and so does the archive.
  j.overwrite = false;
  const QString cloudCopy = Sha(Cloud("Copies/Backup.zip"));
  EXPECT_FALSE(RunJob(runner, Save(j)));
  EXPECT_TRUE(QFileInfo::exists(path("out/Backup.zip")));
  EXPECT_EQ(Sha(Cloud("Copies/Backup.zip")), cloudCopy);
}

TEST_F(CloudRunTest, SubFolders) {
  // The sub-folder is the login name (option 3).
  BackupJobSettings j = UploadJob();
  j.needSubfolder = true;
  j.subfolderOption = 3;
  const QString sub = BackupJobPaths::subFolderString(3, QDateTime::currentDateTime());
  ASSERT_FALSE(sub.isEmpty());
  QXBackupManager runner(&host, &windows);
  // The cloud folder lacks it: the whole local sub-folder goes up and makes it.
  qvdoc::WriteFile(path("out/" + sub + "/other.txt"), "beside the archive");
  EXPECT_TRUE(RunJob(runner, Save(j)));
  EXPECT_EQ(Sha(Cloud("Backups/" + sub + "/Backup.zip")), Sha(path("out/" + sub + "/Backup.zip")));
  EXPECT_TRUE(QFileInfo::exists(Cloud("Backups/" + sub + "/other.txt")));
  // It is there: only the archive goes into it.
  QFile::remove(Cloud("Backups/" + sub + "/other.txt"));
  QFile::remove(Cloud("Backups/" + sub + "/Backup.zip"));
  EXPECT_TRUE(RunJob(runner, path("job.qjf")));
  EXPECT_TRUE(QFileInfo::exists(Cloud("Backups/" + sub + "/Backup.zip")));
  EXPECT_FALSE(QFileInfo::exists(Cloud("Backups/" + sub + "/other.txt")));
  EXPECT_FALSE(QFileInfo::exists(Cloud("Backups/Backup.zip")));
}

TEST_F(CloudRunTest, TheLogGoesUpToo) {
  QDir().mkpath(Cloud("Logs"));
  BackupJobSettings j = Job({path("src/a.txt")});
  j.logType = 2;
  j.logCloudName = "Dropbox";
  j.logCloudIdentifier = "acct";
  j.logPath = "/Logs";
  j.logCloudEntryId = qvbackup::EntryId(account, "Logs");
  j.logCloudParentId = qvbackup::EntryId(account, "");
  QXBackupManager runner(&host, &windows);
  QElapsedTimer took;
  took.start();
  EXPECT_TRUE(RunJob(runner, Save(j)));
  // The log's lookup starts a second after its request, on a coarse timer, which may fire up to 5 %
  // early.
  EXPECT_GE(took.elapsed(), 950);
  QFile log(Cloud("Logs/Backup.log.txt"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(text.startsWith("Job File: ")) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression("\nJob Finished: [^\n]*\n$"))) << text.toStdString();
  // Its temporary folder is gone with the run, and an instance started for it quits at once.
  EXPECT_TRUE(QDir(TemporaryFolders::directory()).entryList({"qvAO.*"}, QDir::Dirs).isEmpty());
  EXPECT_EQ(host.calls.last(), "quit");
  // A log for Linkora is not uploaded, and the run ends well.
  host.linkora = qvcloud::LocalAccount(path("linkora"), "Linkora");
  j.logCloudName = "Linkora";
  EXPECT_TRUE(RunJob(runner, Save(j)));
  EXPECT_TRUE(QDir(path("linkora")).entryList(QDir::Files).isEmpty());
}

TEST_F(CloudRunTest, TheArchiveIsEMailed) {
  BackupJobSettings j = Job({path("src/a.txt")});
  j.sendEmail = true;
  QXBackupManager runner(&host, &windows);
  EXPECT_TRUE(RunJob(runner, Save(j)));
  ASSERT_TRUE(qvdoc::WaitFor([&] { return mail.count() == 1; }));
  EXPECT_EQ(mail.messages().first().attachments, QStringList{path("out/Backup.zip")});
  EXPECT_FALSE(Log().contains("E-mail failed"));
  // An empty run has nothing to send.
  QDir().mkpath(path("empty"));
  j.files = j.originFiles = {path("empty")};
  EXPECT_FALSE(RunJob(runner, Save(j)));
  QTest::qWait(50);
  EXPECT_EQ(mail.count(), 1);
}

}  // namespace
