// The job runner over real archive documents and a recording host in place of the document
// controller: the archive is put in place only after a good run (the old one keeps its bytes through a
// failed, empty or cancelled run, and no work folder stays), an update job on a truncated archive,
// two runs of one job file one after the other, the invalid-job alert a second later, the password
// sheet (cancelled: nothing touched; confirmed: its password and method used), the savings figures,
// the log beside the archive, a copy to a plain folder that moves the archive to the trash only when
// the copy is whole, and the quit of an instance started for the run.
#include "core/backup/tests/RunnerTestSupport.h"
#include "testsupport/doubles/FakeClock.h"

using namespace quova;

namespace {

using qvbackup::Sha;
using RunnerTest = qvbackup::RunnerTest;

TEST_F(RunnerTest, AGoodRunPutsItsArchiveInPlace) {
  qvdoc::WriteFile(path("src/b/x.txt"), QByteArray(1000, 'x'));
  qvdoc::WriteFile(path("src/c/y.txt"), "y");
  qvdoc::WriteFile(path("out/Backup.zip"), "an old file that is not even an archive");
  QXBackupManager runner(&host, &windows);
  EXPECT_TRUE(RunJob(runner, Save(Job({path("src/b"), path("src/c")}))));
  EXPECT_EQ(Sh("unzip -Z1 out/Backup.zip | sort").split('\n', Qt::SkipEmptyParts),
            (QStringList{"b/", "b/x.txt", "c/", "c/y.txt"}));
  int status = -1;
  Sh("unzip -tq out/Backup.zip", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Leftovers().isEmpty());
  const QString log = Log();
  EXPECT_TRUE(log.startsWith("Job File: " + path("job.qjf") + "\nZip File: " + path("out/Backup.zip") + "\nJob Started: "))
      << log.toStdString();
  EXPECT_TRUE(log.contains(QRegularExpression("\nTotal bytes=1001, Compressed=\\d+ -> \\d+ percent savings.\nJob Finished: ")))
      << log.toStdString();
  EXPECT_EQ(log.count("Job Finished: "), 1);
  EXPECT_TRUE(log.endsWith("\n"));
  EXPECT_EQ(host.calls, (QStringList{"newDocumentForJob 0 NO", "removeDocument", "quit"}));
}

TEST_F(RunnerTest, AFailedRunLeavesTheOldArchive) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  Sh("mkdir -p out && cd src && zip -q ../out/Backup.zip a.txt");
  const QString old = Sha(path("out/Backup.zip"));
  struct Case {
    const char* name;
    std::function<BackupJobSettings()> job;
    const char* logged;
  };
  const Case cases[] = {
      {"no files", [this] { QDir().mkpath(path("empty")); return Job({path("empty")}); }, "No files were found"},
      {"a source that is gone", [this] { return Job({path("src/a.txt"), path("src/gone.txt")}); }, "Could not copy "},
      {"an update of a truncated archive",
       [this] {
         BackupJobSettings j = Job({path("src/a.txt")});
         j.jobType = 1;
         return j;
       },
       "Action: Update files\n"},
  };
  QXBackupManager runner(&host, &windows);
  for (const Case& c : cases) {
    QString before = old;
    if (QString(c.name).contains("truncated")) {
      Sh("head -c 30 out/Backup.zip > out/t && mv out/t out/Backup.zip");
      before = Sha(path("out/Backup.zip"));
    }
    EXPECT_FALSE(RunJob(runner, Save(c.job()))) << c.name;
    EXPECT_EQ(Sha(path("out/Backup.zip")), before) << c.name;
    EXPECT_TRUE(Leftovers().isEmpty()) << c.name;
    EXPECT_TRUE(Log().contains(c.logged)) << c.name << "\n" << Log().toStdString();
  }
}

TEST_F(RunnerTest, AnUpdateReplacesChangedMembersAndAGoneArchiveIsMade) {
  qvdoc::WriteFile(path("src/a.txt"), "old a");
  qvdoc::WriteFile(path("src/b.txt"), "b");
  Sh("mkdir -p out && cd src && touch -d 2001-01-01 a.txt b.txt && zip -q ../out/Backup.zip a.txt b.txt");
  qvdoc::WriteFile(path("src/a.txt"), "new a");
  BackupJobSettings j = Job({path("src/a.txt"), path("src/b.txt")});
  j.jobType = 1;
  QXBackupManager runner(&host, &windows);
  EXPECT_TRUE(RunJob(runner, Save(j)));
  EXPECT_EQ(Sh("unzip -p out/Backup.zip a.txt"), "new a");
  EXPECT_EQ(Sh("unzip -p out/Backup.zip b.txt"), "b");
  EXPECT_TRUE(Log().contains("Action: Update files\n"));
  // The archive gone, the update makes it with every item.
  QFile::remove(path("out/Backup.zip"));
  EXPECT_TRUE(RunJob(runner, path("job.qjf")));
  EXPECT_EQ(Sh("unzip -Z1 out/Backup.zip | sort").split('\n', Qt::SkipEmptyParts), (QStringList{"a.txt", "b.txt"}));
}

// A job whose archive and log lie inside its source never takes them in: not the archive of this run
// or of an earlier day (a dated name, a dated sub-folder), not a work folder of the runner's, not the
// log; each item left out is named in the log. Other files of like names stay sources.
TEST_F(RunnerTest, AJobNeverAddsItsOwnArchiveWorkFolderOrLog) {
  FakeClock clock{QDateTime(QDate(2024, 3, 7), QTime(10, 0, 0))};
  Clock::setShared(&clock);
  const struct {
    const char* name;
    std::function<void(BackupJobSettings&)> change;
    const char* archive;
    const char* log;
    QStringList before;  // an earlier run's leftovers, and files that only look like them
    QStringList kept;    // of those, the ones that are sources
  } cases[] = {
      {"plain", [](BackupJobSettings&) {}, "src/Backup.zip", "src/Backup.log.txt",
       {".Backup.zip.qvjob.AbCdEf/Backup.zip", "Backup.zip.txt", "notBackup.zip", ".Backup.zip.qvjob.long/x"},
       {"Backup.zip.txt", "notBackup.zip", ".Backup.zip.qvjob.long/x"}},
      {"a dated name", [](BackupJobSettings& j) { j.zipAppendOption = 2; }, "src/Backup2024-03-07.zip",
       "src/Backup2024-03-07.log.txt", {"Backup2001-02-03.zip", "Backup2001-02-03.log.txt", "Backup.zip"}, {"Backup.zip"}},
      {"a dated sub-folder", [](BackupJobSettings& j) { j.needSubfolder = true; j.subfolderOption = 1; },
       "src/07/Backup.zip", "src/07/Backup.log.txt", {"06/Backup.zip", "06/Backup.log.txt", "xx/Backup.zip"},
       {"xx/", "xx/Backup.zip"}},
      {"a log beside the job file", [](BackupJobSettings& j) { j.logType = 0; }, "src/Backup.zip", "src/jobs/Backup.log.txt",
       {}, {"jobs/"}},
  };
  for (const auto& c : cases) {
    QDir(path("src")).removeRecursively();
    qvdoc::WriteFile(path("src/a.txt"), "a");
    for (const QString& f : c.before) qvdoc::WriteFile(path("src/" + f), "earlier");
    BackupJobSettings j = qvbackup::SimpleJob({path("src")}, path("src"), "Backup");
    j.logType = 1;
    c.change(j);
    QDir().mkpath(path("src/jobs"));
    const QString job = qvbackup::SaveJob(path("src/jobs/job.qjf"), j);
    QStringList want{"src/", "src/a.txt", "src/jobs/", "src/jobs/job.qjf"};
    for (const QString& k : c.kept) {
      want << "src/" + k;
      if (k.contains('/') && !k.endsWith('/')) want << "src/" + k.left(k.lastIndexOf('/') + 1);
    }
    want.removeDuplicates();
    want.sort();
    QXBackupManager runner(&host, &windows);
    for (int run = 0; run < 3; ++run) {
      EXPECT_TRUE(RunJob(runner, job)) << c.name;
      EXPECT_EQ(Sh(QString("unzip -Z1 %1 | LC_ALL=C sort").arg(c.archive)).split('\n', Qt::SkipEmptyParts).join(' ').toStdString(),
                want.join(' ').toStdString())
          << c.name << " run " << run;
    }
    QFile log(path(c.log));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.name;
    const QString text = QString::fromUtf8(log.readAll());
    const QString archive = path(c.archive);
    const QString workFolder = QFileInfo(archive).absolutePath() + "/." + QFileInfo(archive).fileName() + ".qvjob.";
    EXPECT_TRUE(text.contains("Skipped " + archive + ": it is this job's archive\n")) << c.name << text.toStdString();
    EXPECT_TRUE(text.contains("Skipped " + path(c.log) + ": it is this job's log\n")) << c.name << text.toStdString();
    EXPECT_TRUE(text.contains("Skipped " + workFolder)) << c.name << text.toStdString();
  }
  Clock::setShared(nullptr);
}

TEST_F(RunnerTest, TwoRunsOfOneJobFileFollowEachOther) {
  qvdoc::WriteFile(path("src/a.txt"), QByteArray(200000, 'a'));
  QXBackupManager runner(&host, &windows);
  QSignalSpy ended(&runner, &QXBackupManager::runEnded);
  const QString file = Save(Job({path("src/a.txt")}));
  runner.runBackup(file, false, "x");
  runner.runBackup(file, false, "x");
  EXPECT_TRUE(runner.isBusy());
  EXPECT_EQ(host.calls.count("newDocumentForJob 0 NO"), 1);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return ended.size() == 2; }));
  EXPECT_EQ(ended.at(0).at(1).toBool(), true);
  EXPECT_EQ(ended.at(1).at(1).toBool(), true);
  EXPECT_EQ(host.calls.count("newDocumentForJob 0 NO"), 2);
  EXPECT_EQ(host.calls.count("quit"), 1);
  int status = -1;
  Sh("unzip -tq out/Backup.zip", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(RunnerTest, AnInvalidJobIsReportedASecondLater) {
  FakeClock clock;
  Clock::setShared(&clock);
  qvdoc::WriteFile(path("bad.qjf"), "<job/>");
  QXBackupManager runner(&host, &windows);
  runner.runBackup(path("bad.qjf"), false, "x");
  EXPECT_EQ(host.calls, QStringList{"removeRecentBackup " + path("bad.qjf")});
  EXPECT_TRUE(runner.isBusy());
  prompter.expectAlert("Quova", "OK");
  clock.advance(std::chrono::milliseconds(999));
  EXPECT_TRUE(runner.isBusy());
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(runner.isBusy());
  EXPECT_EQ(host.calls.last(), "quit");
}

TEST_F(RunnerTest, ThePasswordSheet) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::WriteFile(path("out/Backup.zip"), "old");
  BackupJobSettings j = Job({path("src/a.txt")});
  j.encryptionMode = 2;
  const QString file = Save(j);
  QXBackupManager runner(&host, &windows);
  // Cancelled: nothing is touched, and the log tells of the run.
  const QString before = Sha(path("out/Backup.zip"));
  EXPECT_FALSE(RunJob(runner, file));
  EXPECT_EQ(windows.asked, 1);
  EXPECT_EQ(Sha(path("out/Backup.zip")), before);
  EXPECT_EQ(host.calls, QStringList{"quit"});
  EXPECT_TRUE(Log().contains("\nThe job's password was not given: nothing was written.\nJob Finished: ")) << Log().toStdString();
  // Confirmed: its password and method.
  windows.answer = JobPasswordAnswer{"s3cret", 1};
  EXPECT_TRUE(RunJob(runner, file));
  EXPECT_TRUE(Sh("7z l -slt out/Backup.zip").contains("Method = AES-128"));
  int status = -1;
  Sh("7z t -ps3cret out/Backup.zip", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(RunnerTest, SavingsFigures) {
  EXPECT_EQ(QXBackupManager::savingsLine(1000, 400), "Total bytes=1000, Compressed=400 -> 60 percent savings.\n");
  EXPECT_EQ(QXBackupManager::savingsLine(0, 0), "Total bytes=0, Compressed=0 -> 0 percent savings.\n");
  EXPECT_EQ(QXBackupManager::savingsLine(1000, 0), "Total bytes=0, Compressed=0 -> 0 percent savings.\n");
  EXPECT_EQ(QXBackupManager::savingsLine(100, 150), "Total bytes=100, Compressed=150 -> -50 percent savings.\n");
  EXPECT_EQ(QXBackupManager::savingsLine(3, 2), "Total bytes=3, Compressed=2 -> 33 percent savings.\n");
}

TEST_F(RunnerTest, NoArchiveDocumentTouchesNothing) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  qvdoc::WriteFile(path("out/Backup.zip"), "old");
  host.refuseDocuments = true;
  QXBackupManager runner(&host, &windows);
  EXPECT_FALSE(RunJob(runner, Save(Job({path("src/a.txt")}))));
  EXPECT_TRUE(Log().contains("Quova could not create or open the archive '" + path("out/Backup.zip") + "'.\n"));
  EXPECT_EQ(Sh("cat out/Backup.zip"), "old");
  EXPECT_TRUE(Leftovers().isEmpty());
}

TEST_F(RunnerTest, ACopyToAPlainFolderAndTheTrash) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  QDir().mkpath(path("drive"));
  BackupJobSettings j = Job({path("src/a.txt")});
  j.saveCopyToCloud = true;
  j.saveCopyToCloudName = "iCloud";
  j.saveCopyToCloudEntryId = path("drive");
  j.removeAfterUpload = true;
  QXBackupManager runner(&host, &windows);
  EXPECT_TRUE(RunJob(runner, Save(j)));
  EXPECT_TRUE(QFileInfo::exists(path("drive/Backup.zip")));
  EXPECT_FALSE(QFileInfo::exists(path("out/Backup.zip")));
  // A copy that fails (its name is taken) keeps the archive.
  EXPECT_TRUE(RunJob(runner, path("job.qjf")));
  EXPECT_TRUE(QFileInfo::exists(path("out/Backup.zip")));
}

TEST_F(RunnerTest, WhoQuits) {
  qvdoc::WriteFile(path("src/a.txt"), "a");
  const QString file = Save(Job({path("src/a.txt")}));
  QXBackupManager runner(&host, &windows);
  host.otherDocuments = 1;
  EXPECT_TRUE(RunJob(runner, file));
  EXPECT_FALSE(host.calls.contains("quit"));
  host.otherDocuments = 0;
  host.startedForRun = false;
  EXPECT_TRUE(RunJob(runner, file));
  EXPECT_FALSE(host.calls.contains("quit"));
  host.startedForRun = true;
  EXPECT_TRUE(RunJob(runner, file, true));
  EXPECT_FALSE(host.calls.contains("quit"));
  EXPECT_TRUE(host.calls.contains("open " + path("out/Backup.zip")));
  // With e-mail, three seconds after the close-out.
  FakeClock clock;
  Clock::setShared(&clock);
  BackupJobSettings mail = Job({path("src/a.txt")});
  mail.sendEmail = true;
  EXPECT_TRUE(RunJob(runner, Save(mail, "mail.qjf")));
  EXPECT_EQ(this->mail.count(), 1);
  EXPECT_FALSE(host.calls.contains("quit"));
  clock.advance(std::chrono::milliseconds(3000));
  EXPECT_TRUE(host.calls.contains("quit"));
}

}  // namespace
