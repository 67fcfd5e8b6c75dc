// `quova --script runjob JOB.qjf` with no instance running: the headless instance runs the job to its
// close-out and ends. Checked with Info-ZIP: the filtered members, an archive that tests whole, the log
// beside the archive with its lines in order and "Job Finished:" last, the sources unchanged; a job
// whose source is gone leaves the old archive as it was and says why in its log; a job file that is
// not a job ends the run too, and one killed while it writes leaves the old archive whole. A run that
// fails is the command's failure, with its reason. A job whose
// archive goes into a cloud folder of `rclone serve webdav` uploads it and its log there; with the
// server gone, the run says so in its log and keeps the local archive.
#include "core/backup/tests/BackupTestSupport.h"

#include <QStandardPaths>

#include "core/backup/BackupJobFile.h"
#include "core/cloud/tests/CloudTestSupport.h"
#include "core/documents/tests/OpsFixture.h"
#include "program/script/tests/ScriptProcesses.h"
#include "stratoline/CloudServiceFactory.h"

using namespace qvscript;
using namespace quova;

namespace {

using qvbackup::Sha;

class RunJobEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    work = qvtest::TestRoot() + "/work";
    Write(work + "/src/b/x.txt", "x text");
    Write(work + "/src/b/skip.tmp", "tmp");
    Write(work + "/src/b/pic.png", "png");
    Write(work + "/src/c/y.txt", QByteArray(5000, 'y'));
  }
  QString SaveJob(const QStringList& items, const QString& name = "nightly.qjf") {
    BackupJobSettings j;
    j.files = j.originFiles = items;
    j.zipPath = work + "/out";
    j.zipName = "Nightly";
    j.includeArray = {"*.txt"};
    j.excludeArray = {"*.tmp"};
    j.showProgress = false;
    j.needLogging = true;
    j.useSummaryLog = true;
    j.logType = 1;
    return qvbackup::SaveJob(work + "/" + name, j);
  }
  QString Log() {
    QFile f(work + "/out/Nightly.log.txt");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  QString work;
};

}  // namespace

TEST_F(RunJobEndToEnd, AJobRunsToItsCloseOutAndTheInstanceEnds) {
  const QString source = Sha(work + "/src/c/y.txt");
  const ScriptRun r = Script(work, {"runjob", SaveJob({work + "/src/b", work + "/src/c"})}, {}, 120000);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
  EXPECT_EQ(Sh(work, "unzip -Z1 out/Nightly.zip | LC_ALL=C sort").split('\n', Qt::SkipEmptyParts),
            (QStringList{"b/", "b/x.txt", "c/", "c/y.txt"}));
  int status = -1;
  Sh(work, "unzip -tq out/Nightly.zip", &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Sha(work + "/src/c/y.txt"), source);
  const QStringList lines = Log().split('\n');
  ASSERT_EQ(lines.size(), 10) << Log().toStdString();
  EXPECT_EQ(lines[0], "Job File: " + work + "/nightly.qjf");
  EXPECT_EQ(lines[1], "Zip File: " + work + "/out/Nightly.zip");
  EXPECT_TRUE(lines[2].startsWith("Job Started: "));
  EXPECT_EQ(lines[3], "Skipped " + work + "/src/b/pic.png: not included by the filter \"*.txt\"");
  EXPECT_EQ(lines[4], "Skipped " + work + "/src/b/skip.tmp: not included by the filter \"*.txt\"");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], "Action: Add (and replace) files");
  EXPECT_TRUE(lines[7].startsWith("Total bytes=5006, Compressed=")) << lines[7].toStdString();
  EXPECT_TRUE(lines[8].startsWith("Job Finished: "));
  EXPECT_EQ(lines[9], "");
  EXPECT_TRUE(QDir(work + "/out").entryList({".*qvjob*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

TEST_F(RunJobEndToEnd, AFailedRunKeepsTheOldArchive) {
  const QString job = SaveJob({work + "/src/b", work + "/src/gone"});
  ASSERT_EQ(Sh(work, "mkdir -p out && cd src && zip -qr ../out/Nightly.zip c && echo ok").trimmed(), "ok");
  const QString before = Sha(work + "/out/Nightly.zip");
  const ScriptRun r = Script(work, {"runjob", job}, {}, 120000);
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("error 0: Could not copy " + work + "/src/gone: No such file or directory\n")) << r.err.toStdString();
  EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
  EXPECT_EQ(Sha(work + "/out/Nightly.zip"), before);
  EXPECT_TRUE(Log().contains("Could not copy " + work + "/src/gone: No such file or directory\n")) << Log().toStdString();
  EXPECT_TRUE(QDir(work + "/out").entryList({".*qvjob*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

TEST_F(RunJobEndToEnd, AFileThatIsNoJobEndsTheRun) {
  Write(work + "/bad.qjf", "<notajob/>");
  const ScriptRun r = Script(work, {"runjob", work + "/bad.qjf"}, {}, 120000);
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("error 0: '" + work + "/bad.qjf' does not appear to be a valid job specifications file.\n"))
      << r.err.toStdString();
  EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
}

// A job that asks for its password when it runs, run where no one can answer: the sheet is cancelled,
// nothing is written, and the run fails with its log written.
TEST_F(RunJobEndToEnd, AnUnansweredPasswordSheetStillWritesTheLog) {
  BackupJobSettings j;
  j.files = j.originFiles = {work + "/src/b"};
  j.zipPath = work + "/out";
  j.zipName = "Nightly";
  j.showProgress = false;
  j.needLogging = true;
  j.logType = 1;
  j.encryptionMode = 2;
  QDir().mkpath(work + "/out");
  const ScriptRun r = Script(work, {"runjob", qvbackup::SaveJob(work + "/ask.qjf", j)}, {}, 120000);
  EXPECT_EQ(r.code, 1) << r.err.toStdString();
  EXPECT_TRUE(r.err.contains("error 0: The job's password was not given: nothing was written.")) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(work + "/out/Nightly.zip"));
  EXPECT_TRUE(Log().startsWith("Job File: " + work + "/ask.qjf\n")) << Log().toStdString();
  EXPECT_TRUE(Log().contains("\nThe job's password was not given: nothing was written.\nJob Finished: ")) << Log().toStdString();
}

// `edit-job` sent to a running instance answers once the wizard is up, not when it closes.
TEST_F(RunJobEndToEnd, EditJobAnswersWhileTheWizardIsOpen) {
  const QString job = SaveJob({work + "/src/b"});
  Instance instance(work + "/instance", false);
  ASSERT_TRUE(quova::InstanceChannel::instanceReachable());
  QElapsedTimer t;
  t.start();
  const ScriptRun r = Script(work, {"edit-job", job}, {}, 20000);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_LT(t.elapsed(), 15000);
  EXPECT_TRUE(qvdoc::WaitFor([&] { return LogText().contains("Job wizard shown for " + job); }));
  // The wizard is still up; the instance is ended without it.
  instance.process().kill();
  instance.process().waitForFinished(10000);
}

// A run with no instance (as a schedule starts it) of a job that shows its progress shows the window on
// the user's display, not offscreen.
TEST_F(RunJobEndToEnd, AHeadlessRunShowsItsProgressWindowOnTheDisplay) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (QStandardPaths::findExecutable(tool).isEmpty()) GTEST_SKIP() << tool << " is not installed";
  QProcess xvfb;
  xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
  ASSERT_TRUE(qvdoc::WaitFor([&] { return xvfb.canReadLine() || xvfb.state() == QProcess::NotRunning; }));
  const QString display = ":" + QString::fromUtf8(xvfb.readLine()).trimmed();
  ASSERT_EQ(Sh(work, "for i in $(seq 1 24); do head -c 4194304 /dev/urandom > src/b/big$i.txt; done && echo ok").trimmed(), "ok");
  BackupJobSettings j;
  j.files = j.originFiles = {work + "/src/b"};
  j.zipPath = work + "/out";
  j.zipName = "Shown";
  j.showProgress = true;
  qvbackup::SaveJob(work + "/shown.qjf", j);
  QProcess run;
  auto env = QProcessEnvironment::systemEnvironment();
  env.remove("QT_QPA_PLATFORM");
  env.insert("DISPLAY", display);
  // The X libraries keep allocations of theirs to the end.
  env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
  run.setProcessEnvironment(env);
  run.setWorkingDirectory(work);
  run.start(QuovaProgram(), {"--script", "runjob", work + "/shown.qjf"});
  ASSERT_TRUE(run.waitForStarted());
  const auto shown = [&] {
    QProcess x;
    x.setProcessEnvironment(env);
    x.start("xdotool", {"search", "--onlyvisible", "--name", "^Quova Job$"});
    x.waitForFinished(5000);
    return !x.readAllStandardOutput().trimmed().isEmpty();
  };
  bool seen = false;
  QElapsedTimer t;
  t.start();
  while (!seen && run.state() != QProcess::NotRunning && t.elapsed() < 120000) {
    seen = shown();
    if (!seen) QTest::qWait(100);
  }
  EXPECT_TRUE(seen);
  ASSERT_TRUE(run.waitForFinished(120000));
  EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
  int status = -1;
  Sh(work, "unzip -tq out/Shown.zip", &status);
  EXPECT_EQ(status, 0);
  xvfb.terminate();
  xvfb.waitForFinished(5000);
}

// A run killed while it writes leaves the old archive as it was: the new one is written in the private
// folder beside it, and only a finished run renames it over.
TEST_F(RunJobEndToEnd, ARunKilledMidAddKeepsTheOldArchive) {
  ASSERT_EQ(Sh(work, "mkdir -p out && cd src && zip -qr ../out/Nightly.zip c && echo ok").trimmed(), "ok");
  // Enough incompressible data that the add is still writing when it is killed.
  ASSERT_EQ(Sh(work, "for i in $(seq 1 24); do head -c 4194304 /dev/urandom > src/b/big$i.txt; done && echo ok").trimmed(),
            "ok");
  const QString before = Sha(work + "/out/Nightly.zip");
  QProcess p;
  p.setWorkingDirectory(work);
  p.start(QuovaProgram(), {"--script", "runjob", SaveJob({work + "/src/b", work + "/src/c"})});
  ASSERT_TRUE(p.waitForStarted());
  // Killed once the new archive has bytes in the private folder.
  QElapsedTimer t;
  t.start();
  bool writing = false;
  while (!writing && t.elapsed() < 120000 && p.state() == QProcess::Running) {
    for (const QString& folder : QDir(work + "/out").entryList({".Nightly.zip.qvjob.*"}, QDir::Dirs | QDir::Hidden))
      for (const QFileInfo& f : QDir(work + "/out/" + folder).entryInfoList(QDir::Files | QDir::Hidden))
        writing = writing || f.size() > 0;
    if (!writing) QTest::qWait(20);
  }
  ASSERT_TRUE(writing) << "the run ended before it wrote: " << p.readAllStandardError().toStdString();
  p.kill();
  ASSERT_TRUE(p.waitForFinished(10000));
  EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(Sha(work + "/out/Nightly.zip"), before);
  int status = -1;
  Sh(work, "unzip -tq out/Nightly.zip", &status);
  EXPECT_EQ(status, 0);
  // The next run finishes and places its archive.
  QDir(work + "/src/b").removeRecursively();
  Write(work + "/src/b/x.txt", "x text");
  const ScriptRun r = Script(work, {"runjob", work + "/nightly.qjf"}, {}, 120000);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(Sh(work, "unzip -Z1 out/Nightly.zip | LC_ALL=C sort").split('\n', Qt::SkipEmptyParts),
            (QStringList{"b/", "b/x.txt", "c/", "c/y.txt"}));
}

// The job's archive goes into /Backups of a webdav remote "dav" that the program finds in the rclone
// configuration it is given; the ids are read through the same remote from here.
TEST_F(RunJobEndToEnd, AnArchiveForTheCloudGoesUpToWebdav) {
  if (!Stratoline::CloudServiceFactory::rcloneAvailable()) GTEST_SKIP() << "rclone is missing";
  const QString served = work + "/served";
  QDir().mkpath(served + "/Backups");
  QProcess server;
  QString out;
  ASSERT_TRUE(qvcloud::StartWebdav(server, served, work + "/rclone.conf", &out)) << out.toStdString();
  qputenv("RCLONE_CONFIG", QFile::encodeName(work + "/rclone.conf"));
  auto dav = Stratoline::CloudServiceFactory::newService(Stratoline::CloudKind::Dropbox, "dav");
  ASSERT_TRUE(dav && dav->isLogin());
  BackupJobSettings j;
  j.files = j.originFiles = {work + "/src/b", work + "/src/c"};
  j.zipPath = work + "/out";
  j.zipName = "Nightly";
  j.showProgress = false;
  j.needLogging = true;
  j.useSummaryLog = true;
  j.logType = 1;
  j.saveZipCloudName = "Dropbox";
  j.saveZipCloudIdentifier = "dav";
  j.saveZipCloudDisplayPath = "/Backups";
  j.saveZipCloudEntryId = qvbackup::EntryId(dav, "Backups");
  j.saveZipCloudParentId = qvbackup::EntryId(dav, "");
  ASSERT_FALSE(j.saveZipCloudEntryId.isEmpty());
  Stratoline::CloudServiceFactory::stopRclone();
  QString error;
  ASSERT_TRUE(BackupJobFile::save(work + "/cloud.qjf", j, &error)) << error.toStdString();

  const ScriptRun r = Script(work, {"runjob", work + "/cloud.qjf"}, {}, 120000);
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
  EXPECT_EQ(Sha(served + "/Backups/Nightly.zip"), Sha(work + "/out/Nightly.zip"));
  int status = -1;
  Sh(served, "unzip -tq Backups/Nightly.zip", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Log().contains("\nUploading Nightly.zip to [Dropbox]/Backups\nUpload Successful\n\nJob Finished: ")) << Log().toStdString();
  EXPECT_EQ(Sha(served + "/Backups/Nightly.log.txt"), Sha(work + "/out/Nightly.log.txt"));
  EXPECT_TRUE(QDir(served + "/Backups").entryList(QDir::Hidden | QDir::Files).filter(".qvupload").isEmpty());

  // The server gone: the upload fails, the log says so and the archive stays here.
  server.terminate();
  server.waitForFinished(5000);
  QFile::remove(work + "/out/Nightly.zip");
  // rclone gives up on a refused connection at once.
  qputenv("RCLONE_LOW_LEVEL_RETRIES", "1");
  qputenv("RCLONE_RETRIES", "1");
  const ScriptRun gone = Script(work, {"runjob", work + "/cloud.qjf"}, {}, 180000);
  EXPECT_EQ(gone.code, 1) << gone.err.toStdString();
  EXPECT_TRUE(gone.err.contains("error 0: The job's archive did not reach the cloud: ")) << gone.err.toStdString();
  EXPECT_FALSE(quova::InstanceChannel::instanceReachable());
  Sh(work, "unzip -tq out/Nightly.zip", &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Log().contains(QRegularExpression("\nUploading Nightly.zip to \\[Dropbox\\]/Backups\nUpload failed[^\n]*\n\nJob Finished: ")))
      << Log().toStdString();
  qunsetenv("RCLONE_CONFIG");
  qunsetenv("RCLONE_LOW_LEVEL_RETRIES");
  qunsetenv("RCLONE_RETRIES");
}
