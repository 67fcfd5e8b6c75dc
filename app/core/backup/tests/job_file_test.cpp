// The job file: what a write and a read give back (a table of the file's edge cases), roots that are
// not a job's, malformed XML, the reader's value conversions, and the mode-1 password kept in the
// password store and never in the file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/backup/BackupJobFile.h"
#include "core/backup/JobPasswordStore.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

namespace {

// Checks BackupJobFile by writing settings, reading them back and comparing, and by parsing
// hand-made XML. The fixture installs an in-memory password store as the shared one for the length
// of a test, so saving and reading a job use it for the mode-1 password. Sample supplies a richly
// filled job that the tests alter in one or two places, and Job wraps XML fragments in a minimal
// valid file. Most tests are tables whose rows hold an input and the expected outcome, with the
// row's name added to each failure.
class JobFileTest : public ::testing::Test {
 protected:
  // The shared pointer refers to a member of this fixture, so TearDown must reset it before the
  // fixture is destroyed. GoogleTest builds a new fixture for each test, so each one starts with
  // an empty store.
  void SetUp() override { JobPasswordStore::setShared(&store); }
  void TearDown() override { JobPasswordStore::setShared(nullptr); }
  QString path(const QString& name) const { return qvtest::TestRoot() + "/" + name; }
  // Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, and the
  // calling test goes on. The file is closed when f goes out of scope, so the bytes are on disk
  // for the reader afterwards.
  static void Write(const QString& p, const QByteArray& bytes) {
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Both fragments go in unescaped, which lets a test pass broken markup through to the parser.
  // The folder /tmp/z and the name B are fixed; whatever the options leave out shows the reader's
  // own defaults.
  static QByteArray Job(const QByteArray& options, const QByteArray& items = "<items/>") {
    return "<?xml version=\"1.0\"?>\n<quovamacjob version=\"1\">\n" + items + "\n<zipPath>/tmp/z</zipPath>\n"
           "<zipName>B</zipName>\n<options>\n" + options + "\n</options>\n</quovamacjob>\n";
  }
  MemoryJobPasswordStore store;
};

// The base job for the round trip. The encryption fields are left alone here, and the table rows
// that need a mode set it themselves.
BackupJobSettings Sample() {
  BackupJobSettings j;
  // The space, the percent sign and the non-ASCII letters make the item encoding visible: an
  // unescaped % would be taken for the start of an escape on reading.
  j.files = {"/home/a/b c/x%y.txt", "/home/a/ünï.txt"};
  j.originFiles = j.files;
  j.zipPath = "/home/a/backups";
  j.zipName = "Nightly";
  j.jobType = BackupJobSettings::Update;
  j.compressionFormat = 1;
  // False is the telling value, since a file with no progress element reads as true. If the writer
  // dropped the element, the round trip would fail.
  j.showProgress = false;
  j.needConvertImage = true;
  j.convertOption = 3;
  j.needResizePhotos = true;
  j.resizeOption = 4;
  j.needAddWatermark = true;
  j.watermarkText = "© me";
  j.watermarkPlacement = 8;
  j.watermarkDirection = 2;
  j.fontName = "DejaVu Sans";
  j.fontSize = "24.5";
  j.fontColor = "0.100000,0.200000,0.300000,1.000000";
  // A quarter has an exact binary form and is written as 0.250000, so the decimal text loses
  // nothing.
  j.transparency = 0.25f;
  j.includeDate = true;
  j.includeTime = true;
  j.zipAppendOption = 4;
  j.needSubfolder = true;
  j.subfolderOption = 2;
  j.includeArray = {"*.txt", "*.md"};
  j.excludeArray = {"*.tmp"};
  j.scheduleType = 2;
  j.scheduleTimeIndex = 45;
  j.scheduleDailyInterval = 3;
  j.scheduleWeeklyInterval = 2;
  j.scheduleWeeklyWeekdays = {"1", "3"};
  j.scheduleMonthlyUsingDay = true;
  j.scheduleMonthlyDay = 17;
  j.scheduleMonthlyMonths = {"1", "12"};
  j.scheduleMonthlyWeekday = 4;
  j.scheduleMonthlyWeekdaySpecific = 2;
  j.scheduleIdentifier = "20240305140709";
  j.saveCopyToCloud = true;
  j.saveCopyToCloudName = "Dropbox";
  j.saveCopyToCloudIdentifier = "acct";
  j.saveCopyToCloudEntryId = "id:9";
  j.saveCopyToCloudParentId = "id:1";
  j.saveCopyToCloudDisplayPath = "/Backups";
  j.removeAfterUpload = true;
  j.overwrite = true;
  // At least one record must stay here, because a table row clears the identifier of element 0.
  j.cloudFiles = {{"f1", "p1", "Dropbox", "acct", "Dropbox (a@b.c)/A/f.txt"}};
  j.needLogging = true;
  j.useSummaryLog = true;
  j.appendLog = true;
  j.logType = 2;
  j.logPath = "/home/a/logs";
  j.showErrorInLogging = true;
  j.logCloudName = "iCloud";
  j.logCloudEntryId = "/home/a/logs";
  j.sendEmail = true;
  j.saveZipCloudName = "OneDrive";
  j.saveZipCloudIdentifier = "od";
  j.saveZipCloudEntryId = "e2";
  j.saveZipCloudParentId = "e1";
  j.saveZipCloudDisplayPath = "/Docs";
  return j;
}

TEST_F(JobFileTest, WhatAWriteAndAReadGiveBack) {
  struct Case {
    const char* name;
    std::function<void(BackupJobSettings&)> change;  // on the written job
    std::function<void(BackupJobSettings&)> expect;  // what the read gives instead
  };
  // Rows with an empty second function must come back unchanged. The others state the loss:
  // weekdays 0, 3, 8, x, 7 return as 3, 7, because only 1 to 7 are kept, and months 13, 1, 0, 12
  // return as 1, 12, in their written order. A name holding a line break comes back empty, not
  // merely without the break. An empty pattern at the end of the include list survives, and an
  // empty list stays empty instead of gaining one blank pattern.
  const Case cases[] = {
      {"every field", [](BackupJobSettings&) {}, [](BackupJobSettings&) {}},
      {"freshen", [](BackupJobSettings& j) { j.jobType = 2; }, [](BackupJobSettings&) {}},
      {"add", [](BackupJobSettings& j) { j.jobType = 0; }, [](BackupJobSettings&) {}},
      {"progress shown", [](BackupJobSettings& j) { j.showProgress = true; }, [](BackupJobSettings&) {}},
      {"empty weekday and month lists", [](BackupJobSettings& j) { j.scheduleWeeklyWeekdays = {}; j.scheduleMonthlyMonths = {}; },
       [](BackupJobSettings&) {}},
      {"weekdays and months outside the week and year are dropped",
       [](BackupJobSettings& j) { j.scheduleWeeklyWeekdays = {"0", "3", "8", "x", "7"}; j.scheduleMonthlyMonths = {"13", "1", "0", "12"}; },
       [](BackupJobSettings& j) { j.scheduleWeeklyWeekdays = {"3", "7"}; j.scheduleMonthlyMonths = {"1", "12"}; }},
      {"two patterns and a trailing ;", [](BackupJobSettings& j) { j.includeArray = {"*.a", "*.b", ""}; },
       [](BackupJobSettings&) {}},
      {"a line break in the zip name is lost", [](BackupJobSettings& j) { j.zipName = "a\nb"; },
       [](BackupJobSettings& j) { j.zipName.clear(); }},
      {"empty include", [](BackupJobSettings& j) { j.includeArray = {}; }, [](BackupJobSettings&) {}},
      {"a cloud item among the items", [](BackupJobSettings& j) { j.originFiles << "Dropbox (a@b.c)/A/f.txt"; },
       [](BackupJobSettings& j) { j.files << "Dropbox (a@b.c)/A/f.txt"; }},
      {"a record without identifier", [](BackupJobSettings& j) { j.cloudFiles[0].identifier.clear(); },
       [](BackupJobSettings&) {}},
      {"a plain target folder has no parent id",
       [](BackupJobSettings& j) { j.saveCopyToCloudName = "iCloud"; j.saveCopyToCloudEntryId = "/x/y"; j.saveCopyToCloudParentId = "p"; },
       [](BackupJobSettings& j) { j.saveCopyToCloudParentId = "p"; }},
      {"mode 2 keeps no method", [](BackupJobSettings& j) { j.encryptionMode = 2; j.encryptionMethod = 2; },
       [](BackupJobSettings& j) { j.encryptionMethod = 0; }},
      {"mode 1 keeps its method", [](BackupJobSettings& j) { j.encryptionMode = 1; j.encryptionMethod = 1; j.backupPassword = "pw"; },
       [](BackupJobSettings&) {}},
  };
  for (const Case& c : cases) {
    BackupJobSettings job = Sample();
    c.change(job);
    const QString file = path("round.qjf");
    QString error;
    // Every row uses the same file name. Stopping on a failed save keeps the read below from
    // picking up the file of the previous row and judging this row by it.
    ASSERT_TRUE(BackupJobFile::save(file, job, &error)) << c.name << " " << error.toStdString();
    const BackupJobReadResult r = BackupJobFile::read(file);
    EXPECT_FALSE(r.isInvalid) << c.name;
    // The expectation starts from the job as altered, not from Sample, so a row's second function
    // needs to name only what reading changes.
    BackupJobSettings want = job;
    c.expect(want);
    // Only the cloud item row gets here with a difference. It adds a third entry to originFiles
    // alone, and its expectation adds the same entry to files, so both wanted lists end with three
    // entries while the written job's files still has two.
    if (want.files != job.files) want.originFiles = want.files;
    // The reader takes the items into both lists.
    if (want.originFiles != job.files) want.files = want.originFiles;
    const BackupJobSettings& got = r.settings;
    // The fields are compared one by one with EXPECT, so one run reports every mismatch of a row
    // by name. A field added to the settings is covered only once it has a line here and a telling
    // value in Sample.
    EXPECT_EQ(got.files, want.files) << c.name;
    EXPECT_EQ(got.originFiles, want.originFiles) << c.name;
    EXPECT_EQ(got.zipPath, want.zipPath) << c.name;
    EXPECT_EQ(got.zipName, want.zipName) << c.name;
    EXPECT_EQ(got.jobType, want.jobType) << c.name;
    EXPECT_EQ(got.compressionFormat, want.compressionFormat) << c.name;
    EXPECT_EQ(got.showProgress, want.showProgress) << c.name;
    EXPECT_EQ(got.encryptionMode, want.encryptionMode) << c.name;
    // The method belongs to mode 1: written as 2 under mode 2 it must read as 0, while under mode
    // 1 the written 1 stays.
    EXPECT_EQ(got.encryptionMethod, want.encryptionMethod) << c.name;
    // A password is expected back in mode 1 alone. It does not travel in the file but returns
    // through the shared store, which read consults for this path.
    EXPECT_EQ(got.backupPassword, want.encryptionMode == 1 ? want.backupPassword : QString()) << c.name;
    EXPECT_EQ(got.needConvertImage, want.needConvertImage) << c.name;
    EXPECT_EQ(got.convertOption, want.convertOption) << c.name;
    EXPECT_EQ(got.needResizePhotos, want.needResizePhotos) << c.name;
    EXPECT_EQ(got.resizeOption, want.resizeOption) << c.name;
    EXPECT_EQ(got.needAddWatermark, want.needAddWatermark) << c.name;
    EXPECT_EQ(got.watermarkText, want.watermarkText) << c.name;
    EXPECT_EQ(got.watermarkPlacement, want.watermarkPlacement) << c.name;
    EXPECT_EQ(got.watermarkDirection, want.watermarkDirection) << c.name;
    EXPECT_EQ(got.fontName, want.fontName) << c.name;
    EXPECT_EQ(got.fontSize, want.fontSize) << c.name;
    EXPECT_EQ(got.fontColor, want.fontColor) << c.name;
    // The value passes through decimal text, so the comparison allows a few units in the last
    // place.
    EXPECT_FLOAT_EQ(got.transparency, want.transparency) << c.name;
    EXPECT_EQ(got.includeDate, want.includeDate) << c.name;
    EXPECT_EQ(got.includeTime, want.includeTime) << c.name;
    EXPECT_EQ(got.zipAppendOption, want.zipAppendOption) << c.name;
    EXPECT_EQ(got.needSubfolder, want.needSubfolder) << c.name;
    EXPECT_EQ(got.subfolderOption, want.subfolderOption) << c.name;
    EXPECT_EQ(got.includeArray, want.includeArray) << c.name;
    EXPECT_EQ(got.excludeArray, want.excludeArray) << c.name;
    EXPECT_EQ(got.scheduleType, want.scheduleType) << c.name;
    EXPECT_EQ(got.scheduleTimeIndex, want.scheduleTimeIndex) << c.name;
    EXPECT_EQ(got.scheduleDailyInterval, want.scheduleDailyInterval) << c.name;
    EXPECT_EQ(got.scheduleWeeklyInterval, want.scheduleWeeklyInterval) << c.name;
    EXPECT_EQ(got.scheduleWeeklyWeekdays, want.scheduleWeeklyWeekdays) << c.name;
    EXPECT_EQ(got.scheduleMonthlyUsingDay, want.scheduleMonthlyUsingDay) << c.name;
    EXPECT_EQ(got.scheduleMonthlyDay, want.scheduleMonthlyDay) << c.name;
    EXPECT_EQ(got.scheduleMonthlyMonths, want.scheduleMonthlyMonths) << c.name;
    EXPECT_EQ(got.scheduleMonthlyWeekday, want.scheduleMonthlyWeekday) << c.name;
    EXPECT_EQ(got.scheduleMonthlyWeekdaySpecific, want.scheduleMonthlyWeekdaySpecific) << c.name;
    EXPECT_EQ(got.scheduleIdentifier, want.scheduleIdentifier) << c.name;
    EXPECT_EQ(got.saveCopyToCloud, want.saveCopyToCloud) << c.name;
    EXPECT_EQ(got.saveCopyToCloudName, want.saveCopyToCloudName) << c.name;
    EXPECT_EQ(got.saveCopyToCloudIdentifier, want.saveCopyToCloudIdentifier) << c.name;
    EXPECT_EQ(got.saveCopyToCloudEntryId, want.saveCopyToCloudEntryId) << c.name;
    EXPECT_EQ(got.saveCopyToCloudParentId, want.saveCopyToCloudParentId) << c.name;
    EXPECT_EQ(got.saveCopyToCloudDisplayPath, want.saveCopyToCloudDisplayPath) << c.name;
    EXPECT_EQ(got.removeAfterUpload, want.removeAfterUpload) << c.name;
    EXPECT_EQ(got.overwrite, want.overwrite) << c.name;
    EXPECT_EQ(got.cloudFiles, want.cloudFiles) << c.name;
    EXPECT_EQ(got.needLogging, want.needLogging) << c.name;
    EXPECT_EQ(got.useSummaryLog, want.useSummaryLog) << c.name;
    EXPECT_EQ(got.appendLog, want.appendLog) << c.name;
    EXPECT_EQ(got.logType, want.logType) << c.name;
    EXPECT_EQ(got.logPath, want.logPath) << c.name;
    EXPECT_EQ(got.showErrorInLogging, want.showErrorInLogging) << c.name;
    EXPECT_EQ(got.logCloudName, want.logCloudName) << c.name;
    EXPECT_EQ(got.logCloudEntryId, want.logCloudEntryId) << c.name;
    EXPECT_EQ(got.sendEmail, want.sendEmail) << c.name;
    EXPECT_EQ(got.saveZipCloudName, want.saveZipCloudName) << c.name;
    EXPECT_EQ(got.saveZipCloudIdentifier, want.saveZipCloudIdentifier) << c.name;
    EXPECT_EQ(got.saveZipCloudEntryId, want.saveZipCloudEntryId) << c.name;
    EXPECT_EQ(got.saveZipCloudParentId, want.saveZipCloudParentId) << c.name;
    EXPECT_EQ(got.saveZipCloudDisplayPath, want.saveZipCloudDisplayPath) << c.name;
  }
}

TEST_F(JobFileTest, ThePlainFolderTargetIsWrittenWithoutParentId) {
  BackupJobSettings job = Sample();
  job.saveCopyToCloudEntryId = "/x/y";
  job.saveCopyToCloudParentId.clear();
  // Works on the generated bytes without a file, so the exact spelling in the XML can be checked,
  // which a round trip would not show.
  const QByteArray bytes = BackupJobFile::generate(job);
  EXPECT_TRUE(bytes.contains("saveCopyToEntryId=\"/x/y\"")) << bytes.constData();
  // An empty parent id must leave the whole attribute out, not write it with an empty value.
  EXPECT_FALSE(bytes.contains("saveCopyToParentId")) << bytes.constData();
  // Escaping is done per character and leaves the slashes: the space turns into %20 and the
  // percent sign into %25.
  EXPECT_TRUE(bytes.contains("<item>/home/a/b%20c/x%25y.txt</item>")) << bytes.constData();
  EXPECT_TRUE(bytes.contains("watermarkTransparency=\"0.250000\"")) << bytes.constData();
}

// A job file is outside input: one whose archive would not lie inside its destination folder cannot run,
// and says why. A line break in the name is lost on reading, which leaves no name.
TEST_F(JobFileTest, WhyAJobsArchiveWouldLeaveItsFolder) {
  // The reasons depend on the kind of fault. Two dots inside my..backup are fine, while the bare
  // name .. is refused as no file name, and ../../etc/x is reported for its separator. A tab
  // survives reading and is reported as a control character, but a line break has already emptied
  // the name, so that row gets the same reason as a missing name.
  const struct {
    const char* name;
    QString zipPath, zipName;
    QString reason;                 // empty: valid
    // Null and "" mean different things here. Null keeps Sample's absolute log folder, whereas ""
    // is put into the job and must be reported as no folder.
    const char* logPath = nullptr;  // the log goes to this chosen folder
    const char* logCloud = "";
  } cases[] = {
      {"a plain job", "/tmp/z", "B", ""},
      {"a name with dots inside", "/tmp/z", "my..backup", ""},
      {"no folder", "", "B", "The job names no folder for its archive."},
      {"a relative folder", "out", "B", "The job's archive folder \"out\" is not an absolute path."},
      {"no name", "/tmp/z", "", "The job names no archive."},
      {"a line break in the name", "/tmp/z", "a\nb", "The job names no archive."},
      {"a name that climbs out", "/tmp/z", "../../etc/x", "The job's archive name \"../../etc/x\" holds a path separator."},
      {"a name with a folder", "/tmp/z", "sub/x", "The job's archive name \"sub/x\" holds a path separator."},
      {"the parent's name", "/tmp/z", "..", "The job's archive name \"..\" is not a file name."},
      {"a control character", "/tmp/z", "a\tb", "The job's archive name holds a control character."},
      {"a log folder of this machine", "/tmp/z", "B", "", "/tmp/logs"},
      {"no log folder", "/tmp/z", "B", "The job names no folder for its log.", ""},
      {"a relative log folder", "/tmp/z", "B", "The job's log folder \"logs\" is not an absolute path.", "logs"},
      {"a log in a cloud folder is the cloud's", "/tmp/z", "B", "", "logs", "Dropbox"},
  };
  for (const auto& c : cases) {
    BackupJobSettings j = Sample();
    j.zipPath = c.zipPath;
    j.zipName = c.zipName;
    if (c.logPath) {
      j.logType = 2;
      j.logPath = c.logPath;
      // Also overwrites Sample's iCloud. The rows with the default "" therefore test a folder of
      // this machine, and with Dropbox the relative path logs is accepted because the check leaves
      // cloud logs alone.
      j.logCloudName = c.logCloud;
    }
    // Going through the writer and the reader means the check sees the settings as a job file
    // would deliver them, including what reading has dropped.
    const BackupJobReadResult r = BackupJobFile::parse(BackupJobFile::generate(j), "x.qjf");
    // A bad destination does not make the file invalid. Reading succeeds, and a caller learns of
    // the problem only by asking destinationProblem.
    EXPECT_FALSE(r.isInvalid) << c.name;
    EXPECT_EQ(BackupJobFile::destinationProblem(r.settings), c.reason) << c.name;
  }
  // The element missing altogether reads as no folder.
  const BackupJobReadResult missing = BackupJobFile::parse(
      "<quovamacjob version=\"1\">\n<zipName>B</zipName>\n</quovamacjob>\n", "x.qjf");
  EXPECT_EQ(BackupJobFile::destinationProblem(missing.settings), "The job names no folder for its archive.");
}

TEST_F(JobFileTest, FilesThatAreNotJobs) {
  const struct {
    const char* name;
    QByteArray bytes;
    // The last element opened before reading stopped: the root itself when it is the wrong one,
    // email when its closing tag does not match, and empty when no element was reached.
    QString startElement;
  } cases[] = {
      {"another root", "<?xml version=\"1.0\"?>\n<job>\n<zipPath>/x</zipPath>\n</job>\n", "job"},
      {"malformed", Job("<flags>0008</flags>\n<email>1</emai>"), "email"},
      {"empty", "", ""},
      {"not xml", "PK\x03\x04 binary", ""},
  };
  for (const auto& c : cases) {
    const BackupJobReadResult r = BackupJobFile::parse(c.bytes, "x.qjf");
    EXPECT_TRUE(r.isInvalid) << c.name;
    EXPECT_EQ(r.startElement, c.startElement) << c.name;
  }
  // Another root: nothing else is read. Malformed: what came before the fault stays.
  EXPECT_TRUE(BackupJobFile::parse(cases[0].bytes, "x").settings.zipPath.isEmpty());
  // Row 1 has its flags element ahead of the broken one, so 0008 has already set the job type to 1
  // when the parser stops. These checks pick rows by index, so the order of the table matters.
  EXPECT_EQ(BackupJobFile::parse(cases[1].bytes, "x").settings.jobType, 1);
  // Missing and unreadable files are invalid too.
  EXPECT_TRUE(BackupJobFile::read(path("none.qjf")).isInvalid);
  // The content is a valid job, so only the missing permissions can make the read fail.
  Write(path("locked.qjf"), Job(""));
  QFile::setPermissions(path("locked.qjf"), QFileDevice::Permissions{});
  // Root can read a file whatever its permission bits say, so under root the check would fail for
  // no fault of the reader.
  if (::geteuid() != 0) {
    EXPECT_TRUE(BackupJobFile::read(path("locked.qjf")).isInvalid);
  }
}

// Each fragment sits in an otherwise valid file, and none of these texts may make the file
// invalid: an odd value falls back to a default, an empty text or a skipped record. The password
// rows rely on the fixture's store being empty in this test, so what they find comes from the
// element itself.
TEST_F(JobFileTest, WhatTheReaderMakesOfItsTexts) {
  const struct {
    const char* name;
    QByteArray options;
    std::function<void(const BackupJobReadResult&)> check;
  } cases[] = {
      {"no progress element keeps YES", "", [](const BackupJobReadResult& r) { EXPECT_TRUE(r.settings.showProgress); }},
      {"progress other than YES", "<progress>yes</progress>",
       [](const BackupJobReadResult& r) { EXPECT_FALSE(r.settings.showProgress); }},
      {"unknown flags keep add", "<flags>0002</flags>", [](const BackupJobReadResult& r) { EXPECT_EQ(r.settings.jobType, 0); }},
      {"flags of yes-like texts", "<log needLog=\" +007\" logUseSummary=\"true\" logUseAppend=\"no\" logSaveStyle=\"-2x\"/>",
       [](const BackupJobReadResult& r) {
         // The blank, the plus sign and the leading zeros are passed over, and the 7 makes the
         // flag true.
         EXPECT_TRUE(r.settings.needLogging);
         EXPECT_TRUE(r.settings.useSummaryLog);
         EXPECT_FALSE(r.settings.appendLog);
         // Number reading stops at the first character that is not a digit, so -2x gives -2 and no
         // error.
         EXPECT_EQ(r.settings.logType, -2);
       }},
      {"base64 password of an older file", "<encryption encryptionMode=\"1\" encryptionMethod=\"0\">c2VjcmV0</encryption>",
       [](const BackupJobReadResult& r) { EXPECT_EQ(r.settings.backupPassword, "secret"); }},
      {"not base64", "<encryption encryptionMode=\"1\">***</encryption>",
       [](const BackupJobReadResult& r) { EXPECT_TRUE(r.settings.backupPassword.isEmpty()); }},
      {"not UTF-8", "<encryption encryptionMode=\"1\">/w==</encryption>",
       [](const BackupJobReadResult& r) { EXPECT_TRUE(r.settings.backupPassword.isEmpty()); }},
      {"a record without its id is skipped", "<cloudfiles cloudFilePID=\"\" cloudFileCloud=\"Dropbox\" cloudFileDisplayName=\"D/x\"/>",
       [](const BackupJobReadResult& r) {
         // A missing file id drops the record, unlike a missing identifier, which the round trip
         // above keeps. The loss is noted in skipped, so a caller can tell it from a job that had
         // no records.
         EXPECT_TRUE(r.settings.cloudFiles.isEmpty());
         EXPECT_EQ(r.skipped.size(), 1);
       }},
      {"repeated elements: the last wins", "<zipAppend>2</zipAppend>\n<zipAppend>5</zipAppend>",
       [](const BackupJobReadResult& r) { EXPECT_EQ(r.settings.zipAppendOption, 5); }},
  };
  for (const auto& c : cases) {
    const BackupJobReadResult r = BackupJobFile::parse(Job(c.options), "x.qjf");
    EXPECT_FALSE(r.isInvalid) << c.name;
    // The check functions do not know their row's name, so the trace adds it to any failure inside
    // them.
    SCOPED_TRACE(c.name);
    c.check(r);
  }
  // The items replace the empty default element of Job. The escapes %C3%BC form the two UTF-8
  // bytes of ü, whereas %FF alone is not valid UTF-8, so that item is left out while the one after
  // it is still read.
  const BackupJobReadResult items =
      BackupJobFile::parse(Job("", "<items>\n<item>/a/%C3%BC</item>\n<item>/bad/%FF</item>\n<item>Dropbox (x)/f</item>\n</items>"), "x");
  EXPECT_EQ(items.settings.files, (QStringList{"/a/ü", "Dropbox (x)/f"}));
  // The skipped entry carries the text as it stands in the file, since it could not be decoded.
  EXPECT_EQ(items.skipped, QStringList{"item /bad/%FF"});
}

TEST_F(JobFileTest, TheSavedPasswordLivesInTheStoreOnly) {
  BackupJobSettings job = Sample();
  job.encryptionMode = 1;
  job.backupPassword = "s3cret pässword";
  const QString file = path("mode1.qjf");
  QString error;
  ASSERT_TRUE(BackupJobFile::save(file, job, &error));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // Looks for the ASCII start of the password, which would show up whatever encoding the accented
  // letter had. The next check covers the base64 form that older files carry.
  EXPECT_FALSE(bytes.contains("s3cret")) << bytes.constData();
  EXPECT_FALSE(bytes.contains(QByteArray("s3cret pässword").toBase64()));
  // The item is keyed by the job file's path, and read uses the same key to put the password back
  // into the settings.
  EXPECT_EQ(store.lookup(file), std::optional<QString>("s3cret pässword"));
  EXPECT_EQ(BackupJobFile::read(file).settings.backupPassword, "s3cret pässword");
  // Saved again: the item is replaced, not added.
  job.backupPassword = "other";
  ASSERT_TRUE(BackupJobFile::save(file, job, &error));
  EXPECT_EQ(store.count(), 1);
  EXPECT_EQ(BackupJobFile::read(file).settings.backupPassword, "other");
  // The same file reached through another path finds the same item.
  EXPECT_EQ(store.lookup(qvtest::TestRoot() + "/./mode1.qjf"), std::optional<QString>("other"));
  // Modes 0 and 2 remove it.
  for (int mode : {0, 2}) {
    // Each pass first saves in mode 1 to create an item. Without that, the pass for mode 2 would
    // find the store already emptied by mode 0 and prove nothing.
    job.encryptionMode = 1;
    ASSERT_TRUE(BackupJobFile::save(file, job, &error));
    // The settings still hold the password at this point, so it is the mode that decides whether
    // the item goes.
    job.encryptionMode = mode;
    ASSERT_TRUE(BackupJobFile::save(file, job, &error));
    EXPECT_EQ(store.count(), 0) << mode;
    EXPECT_TRUE(BackupJobFile::read(file).settings.backupPassword.isEmpty()) << mode;
  }
  // Mode 1 without an item reads with no password.
  job.encryptionMode = 1;
  // The last pass left the store empty, and the job now brings no password either. The read must
  // still work and give an empty text.
  job.backupPassword.clear();
  ASSERT_TRUE(BackupJobFile::save(file, job, &error));
  EXPECT_TRUE(BackupJobFile::read(file).settings.backupPassword.isEmpty());
}

// An integer is read from optional blanks, a sign and the digits that follow, and is 0 if there
// are none. Values out of range stop at the limits: 4294967297 is 2^32 + 1 and would wrap to 1,
// but gives 2147483647.
TEST_F(JobFileTest, ConversionsOfTheReader) {
  const struct {
    const char* text;
    int integer;
    // Not the same as a nonzero integer: YES and t have the integer 0 yet are true. With digits,
    // 0009 is true and 000 is false, and x1 is false because its digit does not come first.
    bool flag;
  } cases[] = {{"", 0, false}, {"12abc", 12, true}, {" -3", -3, true}, {"+0009", 9, true}, {"YES", 0, true},
               {"no", 0, false}, {"t", 0, true}, {"000", 0, false}, {"x1", 0, false}, {"4294967297", 2147483647, true}, {"-99999999999", -2147483648, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(BackupJobFile::integerValue(c.text), c.integer) << c.text;
    EXPECT_EQ(BackupJobFile::flagValue(c.text), c.flag) << c.text;
  }
}

}  // namespace
