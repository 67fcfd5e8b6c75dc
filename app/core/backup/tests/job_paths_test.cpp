// The archive path of a job on a fixed clock: the appended date or time (12-hour "hh"), the sub-folder
// names, the extensions, and the folders made while a job is read.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "core/backup/BackupJobPaths.h"
#include "platform/Clock.h"
#include "testsupport/AppTestEnv.h"
#include "testsupport/doubles/FakeClock.h"

using namespace quova;

namespace {

// The two moments lie exactly twelve hours apart, so text made with a 12-hour "hh" comes out the
// same for both. The one-digit month, day, hour and minute also show the zero padding.
const QDateTime kAfternoon(QDate(2024, 3, 5), QTime(14, 7, 9));  // a Tuesday
const QDateTime kMorning(QDate(2024, 3, 5), QTime(2, 7, 9));

// Options 0 and 7 both give an empty text, so a number beyond the known options adds nothing to
// the name. In the 12-hour form noon is "12-00-00" and half past midnight is "12-30-00", never
// "00-30-00".
TEST(JobPaths, AppendedTexts) {
  const struct {
    int option;
    QDateTime at;
    const char* text;
  } cases[] = {{0, kAfternoon, ""},
               {1, kAfternoon, "24-03-05"},
               {2, kAfternoon, "2024-03-05"},
               {3, kAfternoon, "02-07-09"},
               {3, kMorning, "02-07-09"},  // the same name in the morning and in the afternoon
               {3, QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)), "12-00-00"},
               {3, QDateTime(QDate(2024, 3, 5), QTime(0, 30, 0)), "12-30-00"},
               {4, kAfternoon, "2024-03-05-02-07-09"},
               {5, kAfternoon, "Tuesday"},
               {6, kAfternoon, "05"},
               {7, kAfternoon, ""}};
  for (const auto& c : cases) EXPECT_EQ(BackupJobPaths::appendedText(c.option, c.at), c.text) << c.option;
}

TEST(JobPaths, SubFoldersAndExtensions) {
  EXPECT_EQ(BackupJobPaths::subFolderString(0, kAfternoon), "Tuesday");
  EXPECT_EQ(BackupJobPaths::subFolderString(1, kAfternoon), "05");
  EXPECT_EQ(BackupJobPaths::subFolderString(2, kAfternoon), "03");
  // Only checked to be non-empty: this test does not pin the text of option 3.
  EXPECT_FALSE(BackupJobPaths::subFolderString(3, kAfternoon).isEmpty());
  EXPECT_EQ(BackupJobPaths::subFolderString(4, kAfternoon), "");
  EXPECT_EQ(BackupJobPaths::extension(0), "zip");
  EXPECT_EQ(BackupJobPaths::extension(1), "zipx");
  EXPECT_EQ(BackupJobPaths::extension(2), "lha");
  EXPECT_EQ(BackupJobPaths::extension(5), "");
}

TEST(JobPaths, ComposedPathsAndTheirFolders) {
  const QString root = qvtest::TestRoot();
  struct Case {
    const char* name;
    bool needSubfolder;
    int subfolderOption, append, format;
    bool editMode;
    QString path;
    // Whether the archive's parent folder must exist after the call.
    bool folderMade;
  };
  // Each row has its own letter folder, so a folder made for one row cannot satisfy another. Third
  // row: month "03" is the sub-folder, then "Nightly", the option 4 text "2024-03-05-02-07-09" and
  // the format 1 extension "zipx" make the name.
  const Case cases[] = {
      {"plain", false, 0, 0, 0, false, root + "/a/Nightly.zip", true},
      {"format 5 ends in a dot", false, 0, 0, 5, false, root + "/b/Nightly.", true},
      {"sub-folder by month, afternoon time", true, 2, 4, 1, false, root + "/c/03/Nightly2024-03-05-02-07-09.zipx", true},
      {"option 4 has no sub-folder", true, 4, 0, 2, false, root + "/d/Nightly.lha", true},
      {"edit mode makes no sub-folder", true, 0, 0, 0, true, root + "/e/Tuesday/Nightly.zip", false},
      {"edit mode makes the plain folder", false, 0, 0, 0, true, root + "/f/Nightly.zip", true},
  };
  // combineZipPath takes no time, so the date parts come from the shared clock.
  FakeClock clock(kAfternoon);
  Clock::setShared(&clock);
  for (const Case& c : cases) {
    BackupJobSettings job;
    // The job's base folder is worked back from the expected path: "/c/03" is cut to "/c" and
    // "/e/Tuesday" to "/e", while other parents are taken whole. A row with another sub-folder
    // name needs its own condition here, or the base would already hold the sub-folder.
    job.zipPath = QFileInfo(QFileInfo(c.path).absolutePath()).fileName() == "03" ||
                          QFileInfo(c.path).absolutePath().endsWith("Tuesday")
                      ? QFileInfo(QFileInfo(c.path).absolutePath()).absolutePath()
                      : QFileInfo(c.path).absolutePath();
    job.zipName = "Nightly";
    job.needSubfolder = c.needSubfolder;
    job.subfolderOption = c.subfolderOption;
    job.zipAppendOption = c.append;
    job.compressionFormat = c.format;
    // This call makes the folder as a side effect, so it has to come before the check on the next
    // line.
    EXPECT_EQ(BackupJobPaths::combineZipPath(job, c.editMode), c.path) << c.name;
    EXPECT_EQ(QFileInfo(QFileInfo(c.path).absolutePath()).isDir(), c.folderMade) << c.name;
  }
  // The clock is a local object, so the shared pointer must be cleared before it goes out of
  // scope.
  Clock::setShared(nullptr);
}

}  // namespace
