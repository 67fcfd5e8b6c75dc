// The job log on the fake clock: the "Zip File:" line's table, its start and finish lines as golden
// texts, where the file goes by log type (none beside the archive for a cloud folder, the folder itself
// for iCloud Drive), append after one empty line and overwrite, an old log that is not UTF-8 left as it
// was, a log folder that does not exist not made, and one "Job Finished" however often the finish is
// asked for.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/backup/BackupJobLog.h"
#include "platform/Clock.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/FakeClock.h"

using namespace quova;

namespace {

QString Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class JobLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = qvtest::TestRoot();
    Clock::setShared(&clock);
    job.needLogging = true;
    job.useSummaryLog = true;
    job.logType = 1;
  }
  void TearDown() override { Clock::setShared(nullptr); }
  // One run's log from start to finish.
  QString Run(const QString& zipPath, const QString& middle = "\nAction: Add (and replace) files\n") {
    BackupJobLog log;
    EXPECT_TRUE(log.start(job, root + "/job.qjf", zipPath));
    log.append(middle);
    clock.advance(std::chrono::minutes(3));
    log.finish(job, root + "/job.qjf", zipPath);
    log.finish(job, root + "/job.qjf", zipPath);  // a second request does nothing
    tmp = Read(log.tmpPath());
    QDir(QFileInfo(log.tmpPath()).path()).removeRecursively();
    return log.text();
  }
  QString root, tmp;
  FakeClock clock{QDateTime(QDate(2026, 3, 5), QTime(21, 7, 9))};
  BackupJobSettings job;
};

}  // namespace

TEST_F(JobLogTest, TheZipFileLine) {
  const QDateTime thursday(QDate(2026, 3, 5), QTime(21, 7));
  struct Case {
    const char* cloud;
    const char* display;
    bool subfolder;
    const char* line;
  } cases[] = {
      {"", "", false, "Zip File: /home/u/out/Backup.zip\n"},
      {"iCloud", "", true, "Zip File: /home/u/out/Backup.zip\n"},
      {"Dropbox", "\\", false, "Zip File: /Backup.zip\n"},
      {"Dropbox", "\\", true, "Zip File: /Thursday/Backup.zip\n"},
      {"OneDrive", "/A/B", false, "Zip File: /A/B/Backup.zip\n"},
      {"Linkora", "/A/B", true, "Zip File: /A/B/Thursday/Backup.zip\n"},
  };
  for (const Case& c : cases) {
    BackupJobSettings j;
    j.saveZipCloudName = c.cloud;
    j.saveZipCloudDisplayPath = c.display;
    j.needSubfolder = c.subfolder;
    EXPECT_EQ(BackupJobLog::zipFileLine(j, "/home/u/out/Backup.zip", thursday), c.line) << c.cloud << " " << c.display;
  }
  EXPECT_EQ(BackupJobLog::logFileName("/a/Backup 2026-03-05.zip"), "Backup 2026-03-05.log.txt");
  EXPECT_EQ(BackupJobLog::logFileName("/a/noext"), "noext.log.txt");
}

TEST_F(JobLogTest, StartAndFinishLines) {
  const QString zip = root + "/out/Backup.zip";
  QDir().mkpath(root + "/out");
  const QString text = Run(zip);
  EXPECT_EQ(text, "Job File: " + root + "/job.qjf\nZip File: " + zip +
                      "\nJob Started: 2026/03/05 21:07\n\nAction: Add (and replace) files\nJob Finished: 2026/03/05 21:10\n");
  EXPECT_EQ(tmp, text);
  EXPECT_EQ(Read(root + "/out/Backup.log.txt"), text);
}

TEST_F(JobLogTest, WhereTheLogGoes) {
  const QString zip = root + "/out/Backup.zip";
  QDir().mkpath(root + "/out");
  QDir().mkpath(root + "/logs");
  struct Case {
    int type;
    const char* cloud;
    QString path;
    QString expected;  // empty: no local copy
  } cases[] = {
      {0, "", "", root + "/Backup.log.txt"},
      {1, "", "", root + "/out/Backup.log.txt"},
      {2, "", root + "/logs", root + "/logs/Backup.log.txt"},
      {2, "iCloud", root + "/logs", root + "/logs/Backup.log.txt"},
      {2, "Dropbox", "/Logs", ""},
      {2, "", root + "/missing", ""},
  };
  for (const Case& c : cases) {
    for (const QString& f : {root + "/Backup.log.txt", root + "/out/Backup.log.txt", root + "/logs/Backup.log.txt"})
      QFile::remove(f);
    job.logType = c.type;
    job.logCloudName = c.cloud;
    job.logPath = c.path;
    const QString text = Run(zip);
    EXPECT_EQ(tmp, text) << c.type << c.cloud;
    EXPECT_EQ(text.count("Job Finished: "), 1);
    int copies = 0;
    for (const QString& f : {root + "/Backup.log.txt", root + "/out/Backup.log.txt", root + "/logs/Backup.log.txt"})
      if (QFileInfo::exists(f)) {
        ++copies;
        EXPECT_EQ(f, c.expected) << c.type << c.cloud;
        EXPECT_EQ(Read(f), text);
      }
    EXPECT_EQ(copies, c.expected.isEmpty() ? 0 : 1) << c.type << c.cloud;
  }
  EXPECT_FALSE(QFileInfo::exists(root + "/missing"));
}

TEST_F(JobLogTest, AppendAndOverwrite) {
  const QString zip = root + "/out/Backup.zip";
  const QString dest = root + "/out/Backup.log.txt";
  Write(dest, "the old log\n");
  job.appendLog = true;
  const QString text = Run(zip);
  EXPECT_EQ(Read(dest), "the old log\n\n\n" + text);
  // Overwrite replaces it.
  job.appendLog = false;
  const QString second = Run(zip, "\nAction: Update files\n");
  EXPECT_EQ(Read(dest), second);
  // An old log that is not UTF-8 stays as it was.
  Write(dest, QByteArray("\xff\xfe not text", 11));
  job.appendLog = true;
  Run(zip);
  EXPECT_EQ(QFile(dest).size(), 11);
}
