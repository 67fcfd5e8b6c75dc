// The wizard's settings: a new job's defaults from the preferences, a job file read back, the typed
// archive name, the sample name, the page checks, and the summary as golden texts.
#include <gtest/gtest.h>

#include <QDir>
#include <QUrl>

#include "core/backup/BackupJobFile.h"
#include "core/backup/BackupReviewText.h"
#include "core/backup/BackupWizardState.h"
#include "platform/UserDefaults.h"

using namespace quova;

namespace {

// The clock is fixed so that expected names can be written out. An evening hour and single-digit
// parts show both the zero padding and the 12-hour clock: 21:07:09 turns into 09-07-09 in a name.
const QDateTime kNow(QDate(2026, 3, 5), QTime(21, 7, 9));  // a Thursday

}  // namespace

TEST(BackupWizardState, NewJobDefaults) {
  const QString base = QDir::homePath() + "/Archives";
  // newJob gets the time but no preferences as arguments, so these must be in the process-wide
  // store before it is called. The values differ from what the job would show by accident: format
  // 2 has to come out as lha, not zip.
  UserDefaults::standard().setUrl("PrefsNewFileSaveLocation", QUrl::fromLocalFile(base));
  UserDefaults::standard().setInteger("prefsDefaultFormat", 2);
  UserDefaults::standard().setInteger("prefsEncryptionMethod", 1);
  const BackupWizardState s = BackupWizardState::newJob(kNow);
  EXPECT_EQ(s.zipName, "Quova Backup");
  EXPECT_EQ(s.compressionFormatString(), "lha");
  // The preferred method is carried over while the mode stays 0, so a new job knows which
  // encryption to use but does not encrypt until the user turns it on.
  EXPECT_EQ(s.encryptionMode, 0);
  EXPECT_EQ(s.encryptionMethod, 1);
  EXPECT_EQ(s.zipPath, base + "/My Quova Files");
  // Nothing in this test makes the folder, so newJob has to leave an existing folder behind and
  // not just a path.
  EXPECT_TRUE(QFileInfo(s.zipPath).isDir());
  EXPECT_EQ(s.zipAppendOption, 4);
  EXPECT_EQ(s.zipNameAppend, "2026-03-05-09-07-09");
  EXPECT_EQ(s.subFolder, "Thursday");
  EXPECT_EQ(s.jobTypeCode(), "0001");
  EXPECT_TRUE(s.runAfterFinish);
  // The appended time follows the name with no separator between them, and the format's extension
  // comes last.
  EXPECT_EQ(s.sampleName(s.zipPath), base + "/My Quova Files/Quova Backup2026-03-05-09-07-09.lha");
}

TEST(BackupWizardState, TypedZipNamesAndSamples) {
  struct Case { const char* typed; const char* stored; };
  // The last dot and what follows it are dropped, then the remaining dots, so a.b.c first loses
  // its c and ends as ab. Slashes of both kinds become hyphens, which keeps a typed name from
  // reaching into another folder. The result may be empty, as for zip.zip, and the page check has
  // to catch that.
  const Case cases[] = {{"report.final", "report"}, {"a.b.c", "ab"}, {"zip.zip", ""}, {"a/b", "a-b"},
                        {"a\\b.txt", "a-b"}, {"plain", "plain"}, {"trailing.", "trailing"}};
  for (const Case& c : cases) EXPECT_EQ(BackupWizardState::cleanedZipName(c.typed), c.stored) << c.typed;
  BackupWizardState s;
  s.setZipAppendOption(0, kNow);
  s.zipName = "x";
  // A lone backslash as the path means the root, so the sample begins with one slash and shows no
  // backslash.
  EXPECT_EQ(s.sampleName("\\"), "/x.zip");
  s.subFolder = "Thursday";
  EXPECT_EQ(s.sampleName("/b"), "/b/x.zip");  // the sub-folder only with its box on
  s.needSubfolder = true;
  EXPECT_EQ(s.sampleName("/b"), "/b/Thursday/x.zip");
  s.zipName.clear();
  s.zipPath = "/b";
  // Page 3 looks at the path before the name. With a path and no name it asks for the name; once
  // the path is cleared too, both are missing and the message is about the path. An empty answer,
  // as for page 1, means the page may be left.
  EXPECT_EQ(s.pageCheck(3), "The name for the Zip file is missing or not valid. Please specifty a valid name.");
  EXPECT_EQ(s.pageCheck(0), "Please specify at least one file or folder to be included in the job.");
  s.zipPath.clear();
  EXPECT_EQ(s.pageCheck(3), "Please specify the path of the zip file.");
  EXPECT_EQ(s.pageCheck(1), "");
}

TEST(BackupWizardState, JobReadBackAndWrittenAgain) {
  BackupJobSettings job;
  job.originFiles = {"/home/u/docs", "Linkora/Reports/q1.pdf"};
  // The record's last field repeats the second entry of originFiles, which is how a cloud item in
  // the list can be matched to its ids.
  job.cloudFiles = {CloudFileRecord{"id1", "p1", "Linkora", "", "Linkora/Reports/q1.pdf"}};
  job.zipPath = "/home/u/out";
  job.zipName = "Nightly";
  job.compressionFormat = 1;
  job.zipAppendOption = 2;
  job.jobType = 1;
  job.encryptionMode = 2;
  job.fontName = "Serif";
  job.fontSize = "30.000000";
  job.fontColor = "1.000000,0.000000,0.000000,1.000000";
  job.scheduleType = 2;
  job.scheduleTimeIndex = 19;
  job.scheduleWeeklyInterval = 2;
  job.scheduleWeeklyWeekdays = {"1", "5"};
  job.scheduleIdentifier = "20260105093000";
  job.includeArray = {"*.doc"};
  job.needLogging = true;
  job.logType = 2;
  job.logPath = "/home/u/logs";
  // Part of the state is derived here: append option 2 gives the date without the time, the
  // weekday strings become numbers, and the schedule counts as enabled from its stored fields, as
  // the job sets no separate switch above.
  const BackupWizardState s = BackupWizardState::fromJob(job, "/home/u/Nightly.qjf", kNow);
  EXPECT_TRUE(s.inEditMode);
  EXPECT_EQ(s.files, job.originFiles);
  EXPECT_EQ(s.zipNameAppend, "2026-03-05");
  EXPECT_EQ(s.jobTypeDescription(), "Update");
  EXPECT_EQ(s.fontName, "Serif");  // kept without a watermark
  EXPECT_TRUE(s.scheduleEnabled);
  EXPECT_EQ(s.schedule.weekdays, (QList<int>{1, 5}));
  // The filter is handed to toJob separately and has to come back as includeArray. Generating the
  // file's text and parsing it again checks the written form without a file on disk, so a field
  // lost in either direction shows up below.
  const BackupJobSettings back = s.toJob(BackupFilter{{"*.doc"}, {}});
  const auto reread = BackupJobFile::parse(BackupJobFile::generate(back), "/home/u/Nightly.qjf");
  EXPECT_FALSE(reread.isInvalid);
  EXPECT_EQ(reread.settings.originFiles, job.originFiles);
  EXPECT_EQ(reread.settings.cloudFiles, job.cloudFiles);
  EXPECT_EQ(reread.settings.scheduleWeeklyWeekdays, job.scheduleWeeklyWeekdays);
  EXPECT_EQ(reread.settings.scheduleIdentifier, "20260105093000");
  EXPECT_EQ(reread.settings.logPath, "/home/u/logs");
  EXPECT_EQ(reread.settings.includeArray, QStringList{"*.doc"});
}

TEST(BackupWizardState, WatermarkSettingsIntoTheJob) {
  BackupWizardState s;
  // The colour's four parts change from space-separated to comma-separated with six decimals, so
  // 0.66667 becomes 0.666670. The font description is split at its last space, which keeps the
  // space inside Sans Serif and leaves 25.000000 as the size.
  s.applyWatermarkSettings({{"WatermarkPlacementKey", 0}, {"WatermarkDirectionKey", 0}, {"WatermarkTransparencyKey", 0.75},
                            {"WatermarkTextKey", "Confidential, do not copy"},
                            {"WatermarkTextAttributesKey", QVariantMap{{"ForegroundColor", "0.66667 0.66667 0.66667 0.75"}}}},
                           "Sans Serif 25.000000");
  EXPECT_FLOAT_EQ(s.transparency, 0.75f);
  EXPECT_EQ(s.watermarkText, "Confidential, do not copy");
  EXPECT_EQ(s.fontColor, "0.666670,0.666670,0.666670,0.750000");
  EXPECT_EQ(s.fontName, "Sans Serif");
  EXPECT_EQ(s.fontSize, "25.000000");
}

TEST(BackupReviewText, GoldenTexts) {
  BackupWizardState s;
  s.files = {"/home/u/docs", "/home/u/a.txt"};
  s.setZipAppendOption(0, kNow);
  // The sample is worked out once and passed to each case, so a case that changed the path or name
  // would still show this one.
  const QString sample = s.sampleName("/home/u/out");
  struct Case { const char* name; std::function<void(BackupWizardState&)> change; BackupFilter filter; bool edited; QString text; };
  const QString tail =
      "\n\n2 Included item(s) (+/- subfolders)\n +  /home/u/docs\n -  /home/u/a.txt\n\n\n0 Excluded item(s) (+/- subfolders)\n (none)";
  // An edited filter's patterns are listed and counted with the sources: *.* and the two files
  // give 3 included items. With the flag off the lists hold the sources alone, as in the shared
  // tail.
  const QList<Case> cases = {
      {"new job", [](BackupWizardState&) {}, BackupFilter{}, false,
       "Zip file name(sample): /home/u/out/Quova Backup.zip\nLogging: disable\nJob Type: Normal\nCompression: zip\n"
       "Password: None\n" + tail},
      {"edited filter lists *.*", [](BackupWizardState&) {}, BackupFilter{{"*.*"}, {"*.tmp"}}, true,
       "Zip file name(sample): /home/u/out/Quova Backup.zip\nLogging: disable\nJob Type: Normal\nCompression: zip\n"
       "Password: None\n\n\n3 Included item(s) (+/- subfolders)\n +  *.*\n +  /home/u/docs\n -  /home/u/a.txt\n\n\n"
       "1 Excluded item(s) (+/- subfolders)\n+  *.tmp\n"},
      {"ask when job runs", [](BackupWizardState& w) { w.encryptionMode = 2; }, BackupFilter{}, false,
       "Zip file name(sample): /home/u/out/Quova Backup.zip\nLogging: disable\nJob Type: Normal\nCompression: zip\n"
       "Password: Ask when job runs\n" + tail},
      {"saved password, log beside the job, edit mode",
       [](BackupWizardState& w) {
         w.inEditMode = true;
         w.editFilePath = "/home/u/Nightly.qjf";
         w.encryptionMode = 1;
         // The method is printed for a password saved with the job. The case above, which asks at
         // run time, has no such line.
         w.encryptionMethod = 1;
         w.needLogging = true;
         w.useSummaryLog = true;
         w.needWatermark = true;
       },
       BackupFilter{}, false,
       "Job file name: /home/u/Nightly.qjf\nZip file name(sample): /home/u/out/Quova Backup.zip\n"
       "Logging: enabled,summary,overwrite\nLog file name(sample): <Job Folder>Quova Backup.log.txt\nJob Type: Normal\n"
       "Compression: zip\nPassword: Save with job\n Encryption method: 128-Bit AES\n\nConversions:\n  Watermark" + tail},
      {"log in a cloud root", [](BackupWizardState& w) { w.needLogging = true; w.logType = 2; w.logPath = "\\"; w.appendLog = true; },
       BackupFilter{}, false,
       "Zip file name(sample): /home/u/out/Quova Backup.zip\nLogging: enabled,full,append\n"
       "Log file name(sample): /Quova Backup.log.txt\nJob Type: Normal\nCompression: zip\nPassword: None\n" + tail},
  };
  for (const Case& c : cases) {
    BackupWizardState w = s;
    // Each case changes its own copy, so settings such as edit mode do not leak into the next one.
    c.change(w);
    const BackupReviewText r = BackupReviewText::compose(w, sample, c.filter, c.edited);
    EXPECT_EQ(r.text, c.text) << c.name;
  }
  const BackupReviewText r = BackupReviewText::compose(s, sample, BackupFilter{}, false);
  ASSERT_FALSE(r.bold.isEmpty());
  // Each bold entry is a start and a length in the plain text. The first ends before its colon,
  // while the one for Logging takes the colon in, as the HTML shows.
  EXPECT_EQ(r.text.mid(r.bold[0].first, r.bold[0].second), "Zip file name(sample)");
  EXPECT_TRUE(r.html().contains("<b>Logging:</b> disable"));
}
