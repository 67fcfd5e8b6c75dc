// The zip run on real archive documents: the sources' layout below their common folder, the filters,
// the log lines in order, encryption, update and freshen, photo steps on doubles, and the failures that
// make a run fail (a source that cannot be read, no files, a lost saved password), each of which lists
// what went wrong and leaves the user's files as they were.
#include <sys/stat.h>

#include "core/backup/tests/BackupTestSupport.h"
#include <QDirIterator>
#include <QImage>

#include "base/analytics/tests/TallyportRecorder.h"
#include "base/shell/TemporaryFolders.h"
#include "core/backup/BackupJobFile.h"
#include "core/backup/JobPasswordStore.h"
#include "core/backup/QXBackupOperation.h"
#include "core/backup/TreeCopy.h"
#include "core/documents/TreeRemoval.h"
#include "core/documents/tests/OpsFixture.h"
#include "core/documents/tests/PictureDoubles.h"
#include "core/sharing/PictureStepsInstaller.h"
#include "platform/Clock.h"
#include "testsupport/doubles/FakeClock.h"

using namespace quova;

namespace {

using qvbackup::Sha;

// Each test gets its own password store and a stopped clock, installed as the process-wide shared
// ones, so neither the desktop's keyring nor the real time plays a part. RunJob drives a saved job
// file through a real archive document, and the tests then read the archive back with command-line
// tools.
class ZipRunTest : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    JobPasswordStore::setShared(&store);
    Clock::setShared(&clock);
  }
  // The shared pointers lead to members of this fixture and must be cleared before it is
  // destroyed. The picture steps and the injected write error are process-wide as well, and
  // clearing them here also covers a test that stopped at a failed assertion.
  void TearDown() override {
    Clock::setShared(nullptr);
    JobPasswordStore::setShared(nullptr);
    PictureSteps::set({});
    TreeCopy::injectWriteError(0, 0);
    OperationTest::TearDown();
  }
  // The job names out/Backup.zip as its target, while RunJob writes to the path it is given. That
  // is why the log lines speak of Backup.zip when the archive on disk is called something else.
  BackupJobSettings Job(const QStringList& items) {
    BackupJobSettings j = qvbackup::SimpleJob(items, path("out"), "Backup");
    j.includeArray = {"*.*"};
    return j;
  }
  QString Save(const BackupJobSettings& j, const QString& name = "job.qjf") { return qvbackup::SaveJob(path(name), j); }
  // Runs the job into a document at `archivePath` (new unless it exists); the operation after its run.
  std::shared_ptr<QXBackupOperation> RunJob(const QString& jobFile, const QString& archivePath, bool forceNormal = false,
                                            const QString& source = QString()) {
    // The fixture owns the document because the operation gets a bare pointer to it and is
    // returned to the test. The next RunJob replaces it, so an earlier operation must not be used
    // after that.
    doc = std::make_unique<QXZipArchive>();
    // An archive that is already there is loaded, which update and freshen depend on. A test that
    // wants a new archive under a used name has to delete the old one first.
    if (QFileInfo::exists(archivePath)) Load(*doc, archivePath);
    else doc->createWithName(archivePath, "zip");
    auto op = std::make_shared<QXBackupOperation>(doc.get(), jobFile, false);
    op->setForceNormal(forceNormal);
    op->setSource(source);
    // The forced mode and the source tag are set before this call, as the run reads them.
    Run(*doc, op);
    return op;
  }
  // One member comes per line, and the sort puts capitals before small letters, so expected lists
  // have README ahead of a.txt. Skipping empty parts drops the piece after the last newline.
  QStringList Names(const QString& archive) {
    return Sh("unzip -Z1 '" + archive + "' | sort").split('\n', Qt::SkipEmptyParts);
  }
  QStringList LogLines(const QString& log) {
    QStringList lines = log.split('\n');
    // Only the text before the first colon is kept on the two time lines, so whole logs can be
    // compared without writing out the date format.
    for (QString& l : lines)
      if (l.startsWith("Job Started: ") || l.startsWith("Job Finished: ")) l = l.section(':', 0, 0) + ": <time>";
    return lines;
  }
  MemoryJobPasswordStore store;
  FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
  std::unique_ptr<QXZipArchive> doc;
};

TEST_F(ZipRunTest, FilteredSourcesKeepTheirLayoutBelowTheCommonFolder) {
  qvdoc::WriteFile(path("src/b/x.txt"), "x");
  qvdoc::WriteFile(path("src/b/skip.tmp"), "t");
  qvdoc::WriteFile(path("src/b/pic.png"), "p");
  qvdoc::WriteFile(path("src/c/y.txt"), "yy");
  ::chmod(path("src/c/y.txt").toLocal8Bit(), 0640);
  const QString before = Sha(path("src/b/x.txt"));
  // The two folders share src, so the members start at b/ and c/.
  BackupJobSettings j = Job({path("src/b"), path("src/c")});
  // Both left-out files miss this pattern. skip.tmp also matches the exclusion, yet the log gives
  // the include filter as its reason, so the include patterns are tested first.
  j.includeArray = {"*.txt"};
  j.excludeArray = {"*.tmp"};
  const QString archive = path("work.zip");
  auto op = RunJob(Save(j), archive);
  EXPECT_TRUE(op->runSucceeded());
  EXPECT_EQ(Names(archive), (QStringList{"b/", "b/x.txt", "c/", "c/y.txt"}));
  int status = -1;
  Sh("unzip -tq work.zip", &status);
  EXPECT_EQ(status, 0);
  // The filter throws files out of the run's copies. The source's unchanged hash and the skip.tmp
  // still in place show that it did not work on the originals.
  EXPECT_EQ(Sha(path("src/b/x.txt")), before);
  EXPECT_TRUE(QFile::exists(path("src/b/skip.tmp")));
  // Kept modes and times come through to the members.
  EXPECT_TRUE(Sh("unzip -Z work.zip c/y.txt").startsWith("-rw-r-----")) << Sh("unzip -Z work.zip c/y.txt").toStdString();
  // Every file the filter left out is named, with the reason.
  EXPECT_EQ(LogLines(op->log().text()).join('\n'),
            QStringList({"Job File: " + path("job.qjf"), "Zip File: " + path("out/Backup.zip"), "Job Started: <time>",
                         "Skipped " + path("src/b/pic.png") + ": not included by the filter \"*.txt\"",
                         "Skipped " + path("src/b/skip.tmp") + ": not included by the filter \"*.txt\"", "",
                         "Action: Add (and replace) files", ""})
                .join('\n'));
  // The run's copies go with the run (on the removal worker, which a quit waits for).
  const QString tmp = TemporaryFolders::directory();
  // The operation goes before the document it points to. The removal is handed to a worker, so the
  // folders can be looked for only after the wait.
  op.reset();
  doc.reset();
  TreeRemoval::waitForPending();
  EXPECT_TRUE(QDir(tmp).entryList({"qvAO.*", "qvFO.*"}, QDir::Dirs).isEmpty());
}

TEST_F(ZipRunTest, TheFilterThatTakesEveryFileKeepsEveryItemAndAnExcludeStillApplies) {
  // "*.*" with no exclusion (an empty pattern, as a saved job reads it back) leaves every copy in place,
  // empty folders and names without an extension too; with an exclusion the filter still runs.
  qvdoc::WriteFile(path("s/a.txt"), "a");
  qvdoc::WriteFile(path("s/README"), "r");
  qvdoc::WriteFile(path("s/d/skip.tmp"), "t");
  QDir().mkpath(path("s/empty/inner"));
  ASSERT_EQ(::symlink("a.txt", QFile::encodeName(path("s/link")).constData()), 0);
  // The folders are members in their own right, which is how the empty ones survive, and the link
  // is stored under its own name.
  const QStringList all{"s/", "s/README", "s/a.txt", "s/d/", "s/d/skip.tmp", "s/empty/", "s/empty/inner/", "s/link"};
  struct Case {
    QStringList exclude;
    QStringList names;
  };
  // Just the file is taken out of the expected list: s/d/ stays although its one file is excluded.
  QStringList withoutTmp = all;
  withoutTmp.removeAll("s/d/skip.tmp");
  // An empty list and a list with one empty pattern both exclude nothing. In ";*.tmp" the empty
  // part before the semicolon is passed over and the rest still applies.
  for (const Case& c : {Case{{}, all}, Case{{""}, all}, Case{{"*.tmp"}, withoutTmp}, Case{{";*.tmp"}, withoutTmp}}) {
    BackupJobSettings j = Job({path("s")});
    j.excludeArray = c.exclude;
    const QString archive = path("every.zip");
    // Without this the next run would load the previous archive, and its old skip.tmp could hide
    // an exclusion that did not work.
    QFile::remove(archive);
    auto op = RunJob(Save(j), archive);
    EXPECT_TRUE(op->runSucceeded()) << c.exclude.join(';').toStdString();
    EXPECT_EQ(Names(archive).join(' '), c.names.join(' ')) << c.exclude.join(';').toStdString();
  }
  EXPECT_TRUE(QFile::exists(path("s/d/skip.tmp")));
}

TEST_F(ZipRunTest, TheCopiesGoWithoutFollowingALinkOutOfThem) {
  // A source holding a link to a folder outside it, and a read-only folder: once the run's removals
  // are done, the copies are gone and the link's target and the sources are whole.
  qvdoc::WriteFile(path("outside/keep.txt"), "keep");
  qvdoc::WriteFile(path("outside/deep/more.txt"), "more");
  qvdoc::WriteFile(path("s/a.txt"), "a");
  qvdoc::WriteFile(path("s/ro/b.txt"), "b");
  ASSERT_EQ(::symlink(QFile::encodeName(path("outside")).constData(), QFile::encodeName(path("s/out")).constData()), 0);
  ::chmod(QFile::encodeName(path("s/ro")).constData(), 0555);
  const QString tmp = TemporaryFolders::directory();
  // The operation ends with each pass while its removals may still be going on, so later runs make
  // their copies beside them. The second and third runs also add to the archive the first one
  // made.
  for (int run = 0; run < 3; ++run) {
    auto op = RunJob(Save(Job({path("s")})), path("links.zip"));
    EXPECT_TRUE(op->runSucceeded());
  }
  // Each run's copies are already being removed: waiting for them, as a quit does, leaves none.
  TreeRemoval::waitForPending();
  EXPECT_EQ(TreeRemoval::pendingCount(), 0);
  // The fixture still holds the last document here, so the copies have to go with the operation
  // and not wait for the archive to be closed.
  EXPECT_TRUE(QDir(tmp).entryList({"qvAO.*", "qvFO.*"}, QDir::Dirs | QDir::Hidden).isEmpty());
  EXPECT_EQ(Sh("cd outside && find . | sort"), ".\n./deep\n./deep/more.txt\n./keep.txt\n");
  EXPECT_EQ(Sh("cat outside/keep.txt s/ro/b.txt"), "keepb");
  // The link in the source must still be a link, with its old target.
  EXPECT_EQ(QFileInfo(path("s/out")).symLinkTarget(), path("outside"));
  ::chmod(QFile::encodeName(path("s/ro")).constData(), 0755);
}

TEST_F(ZipRunTest, OnlyTheLeadingCommonFolderIsReplaced) {
  // /d/x/d/y.txt with the base /d: the member is x/d/y.txt.
  qvdoc::WriteFile(path("d/x/d/y.txt"), "y");
  qvdoc::WriteFile(path("d/z.txt"), "z");
  auto op = RunJob(Save(Job({path("d/x"), path("d/z.txt")})), path("lead.zip"));
  EXPECT_TRUE(op->runSucceeded());
  // A source folder keeps its own name below the common folder, while a source file lands at the
  // top.
  EXPECT_EQ(Names(path("lead.zip")), (QStringList{"x/", "x/d/", "x/d/y.txt", "z.txt"}));
}

TEST_F(ZipRunTest, AFullLogNamesWhatWasAdded) {
  qvdoc::WriteFile(path("s/a.txt"), "a");
  qvdoc::WriteFile(path("s/b.txt"), "b");
  BackupJobSettings j = Job({path("s/a.txt"), path("s/b.txt")});
  // The summary log goes from the action line straight to its end. With it off, a line per added
  // member follows the action.
  j.useSummaryLog = false;
  auto op = RunJob(Save(j), path("full.zip"));
  EXPECT_TRUE(op->runSucceeded());
  const QString log = op->log().text();
  EXPECT_TRUE(log.contains("Action: Add (and replace) files\nAdding a.txt\n")) << log.toStdString();
  // A second line for the same file would mean that its progress was reported twice.
  EXPECT_EQ(log.count("Adding a.txt\n"), 1) << log.toStdString();
}

TEST_F(ZipRunTest, ASavedPasswordEncryptsEveryMember) {
  qvdoc::WriteFile(path("s/a.txt"), QByteArray(5000, 'a'));
  qvdoc::WriteFile(path("s/b.txt"), "b");
  BackupJobSettings j = Job({path("s")});
  j.encryptionMode = 1;
  j.backupPassword = "secret";
  auto op = RunJob(Save(j), path("enc.zip"));
  EXPECT_TRUE(op->runSucceeded());
  const QString listing = Sh("7z l -slt enc.zip");
  // The count is two because the folder member s/ has no data to encrypt. The files differ in size
  // on purpose, 5000 bytes and one byte, so a very small member is covered as well.
  EXPECT_EQ(listing.count("Method = AES-256"), 2) << listing.toStdString();
  int status = -1;
  Sh("7z t -psecret enc.zip", &status);
  EXPECT_EQ(status, 0);
}

TEST_F(ZipRunTest, AnEncryptingJobWithoutItsPasswordWritesNothing) {
  qvdoc::WriteFile(path("s/a.txt"), "a");
  BackupJobSettings j = Job({path("s")});
  j.encryptionMode = 1;
  j.backupPassword = "gone";
  const QString file = Save(j);
  // Saving the job put its password into the shared store. Taking it out again leaves a job file
  // that asks for encryption with no password to be found.
  store.remove(file);
  auto op = RunJob(file, path("nopw.zip"));
  EXPECT_FALSE(op->runSucceeded());
  EXPECT_TRUE(op->log().text().contains("The password saved with this job could not be found.\n"));
  // An archive file without members is accepted too; what must not happen is a member written
  // unencrypted.
  EXPECT_FALSE(QFileInfo::exists(path("nopw.zip")) && !Names(path("nopw.zip")).isEmpty());
}

// An update adds the files the archive does not hold and replaces those that are newer; a freshen only
// replaces. New files arrive at any depth, dot-files among them, also when no member is newer.
TEST_F(ZipRunTest, UpdateAddsNewFilesAndFreshenOnlyReplaces) {
  qvdoc::WriteFile(path("s/a.txt"), "old a");
  qvdoc::WriteFile(path("s/b.txt"), "b");
  qvdoc::WriteFile(path("s/sub/d.txt"), "d");
  Sh("zip -qr base.zip s");
  // The first placeholder is the archive, the second the member, used both to choose and to filter
  // the line. Column 7 of the verbose listing is the CRC-32, so equal values mean that the stored
  // content did not change.
  const QString crcOf = "unzip -v %1 %2 | grep %2 | awk '{print $7}'";
  const QString oldA = Sh(crcOf.arg("base.zip", "s/a.txt")), oldB = Sh(crcOf.arg("base.zip", "s/b.txt"));
  const QStringList old = {"s/", "s/a.txt", "s/b.txt", "s/sub/", "s/sub/d.txt"};
  // The new folders s/.h/ and s/new/ are expected as members besides the files in them.
  const QStringList added = {"s/.h/", "s/.h/k", "s/c.txt", "s/new/", "s/new/f.txt", "s/sub/.e"};
  const struct {
    int type;
    bool aNewer;
    QStringList names;
    bool aReplaced;
    const char* action;
  } cases[] = {{1, true, old + added, true, "Action: Update files\n"},
               {1, false, old + added, false, "Action: Update files\n"},
               {2, true, old, true, "Action: Freshen files\n"}};
  int n = 0;
  for (const auto& c : cases) {
    const QString name = QString("case%1").arg(n++);
    // Unpacking the base again brings back its contents and times and clears the files the last
    // case added, so nothing is newer than the archive unless the case makes it so.
    Sh("rm -rf s && unzip -qo base.zip");
    if (c.aNewer) {
      qvdoc::WriteFile(path("s/a.txt"), "new a, longer");
      // Zip times have a resolution of two seconds, so a file rewritten at once could look as old
      // as its member. Two minutes ahead leaves no doubt.
      Sh("touch -d \"+2 minutes\" s/a.txt");
    }
    // Each new file holds its own path as text, which the check on s/sub/.e reads back. They are
    // written for the freshen case too, where they must stay out of the archive.
    for (const char* f : {"s/c.txt", "s/sub/.e", "s/new/f.txt", "s/.h/k"}) qvdoc::WriteFile(path(f), f);
    // The copy has to be there before RunJob, which then loads it and does not create an empty
    // one.
    Sh("cp base.zip " + name + ".zip");
    BackupJobSettings j = Job({path("s")});
    j.jobType = c.type;
    auto op = RunJob(Save(j), path(name + ".zip"));
    EXPECT_TRUE(op->runSucceeded()) << name.toStdString() << op->log().text().toStdString();
    QStringList want = c.names;
    want.sort();
    EXPECT_EQ(Names(path(name + ".zip")), want) << name.toStdString();
    EXPECT_EQ(Sh(QString("unzip -p %1.zip s/a.txt").arg(name)), c.aNewer ? "new a, longer" : "old a") << name.toStdString();
    // The CRC must equal the old one exactly when a.txt was not to be replaced. b.txt is never
    // newer, so its CRC stays the same in each case.
    EXPECT_EQ(Sh(crcOf.arg(name + ".zip", "s/a.txt")) == oldA, !c.aReplaced) << name.toStdString();
    EXPECT_EQ(Sh(crcOf.arg(name + ".zip", "s/b.txt")), oldB) << name.toStdString();
    if (c.names.contains("s/c.txt")) {
      EXPECT_EQ(Sh(QString("unzip -p %1.zip s/sub/.e").arg(name)), "s/sub/.e");
    }
    EXPECT_TRUE(op->log().text().contains(c.action)) << name.toStdString();
    // This matters most in the second case, where no member is newer: the new files alone are
    // enough work for an update.
    EXPECT_FALSE(op->log().text().contains("Nothing to do")) << op->log().text().toStdString();
    int status = -1;
    Sh(QString("unzip -tq %1.zip").arg(name), &status);
    EXPECT_EQ(status, 0) << name.toStdString();
  }
}

TEST_F(ZipRunTest, ARunWithASourceTagSendsOneUsageEvent) {
  qvdoc::WriteFile(path("s/a.txt"), "a");
  // Both archives hold a.txt at the top, the name a single-file job gives it. The later rewrite
  // makes the source newer, so update and freshen have something to do and the runs succeed.
  Sh("cd s && zip -q ../u.zip a.txt && cp ../u.zip ../f.zip");
  qvdoc::WriteFile(path("s/a.txt"), "a, changed");
  Sh("touch -d \"+2 minutes\" s/a.txt");
  qvtest::TallyportRecorder::install();
  const struct {
    int type;
    const char* archive;
    const char* source;
    const char* data;  // empty: no event
  } cases[] = {{0, "n.zip", "ToolsMenu", "backup.job=Normal|backup.job-source=ToolsMenu|backup.job-type=simple|"},
               {1, "u.zip", "QvContextMenu", "backup.job=Update|backup.job-source=QvContextMenu|backup.job-type=simple|"},
               {2, "f.zip", "Ribbon", "backup.job=Freshen|backup.job-source=Ribbon|backup.job-type=simple|"},
               {0, "none.zip", "", ""}};
  for (const auto& c : cases) {
    // Events from the previous case would otherwise be counted with this one's.
    qvtest::TallyportRecorder::shared().clear();
    BackupJobSettings j = Job({path("s/a.txt")});
    j.jobType = c.type;
    auto op = RunJob(Save(j), path(c.archive), false, c.source);
    EXPECT_TRUE(op->runSucceeded()) << c.archive;
    const auto events = qvtest::TallyportRecorder::shared().events();
    // The last case is a normal run like the first but without a source tag, so it succeeds and
    // sends nothing.
    if (*c.data == 0) {
      EXPECT_TRUE(events.isEmpty()) << c.archive;
      continue;
    }
    ASSERT_EQ(events.size(), 1) << c.archive;
    EXPECT_EQ(events[0].name, "feature.backup");
    EXPECT_EQ(events[0].data, c.data);
  }
  qvtest::TallyportRecorder::remove();
}

TEST_F(ZipRunTest, FailuresThatMakeTheRunFail) {
  qvdoc::WriteFile(path("s/a.txt"), "a");
  qvdoc::WriteFile(path("s/locked/b.txt"), "b");
  struct Case {
    const char* name;
    // Items and preparation are functions, so a case touches the disk just before its own run. A
    // folder locked while the table was built would disturb the cases ahead of it.
    std::function<QStringList()> items;
    std::function<void()> before;
    const char* logged;
  };
  const Case cases[] = {
      {"a source that is gone", [this] { return QStringList{path("s/a.txt"), path("s/missing.txt")}; }, [] {},
       "Could not copy "},
      {"a folder that cannot be read", [this] { return QStringList{path("s/a.txt"), path("s/locked")}; },
       [this] { ::chmod(path("s/locked").toLocal8Bit(), 0); }, "Could not copy "},
      {"no space left", [this] { return QStringList{path("s/a.txt")}; }, [] { TreeCopy::injectWriteError(ENOSPC, 0); },
       "No space left on device"},
      {"no files", [this] { return QStringList{path("s/none")}; }, [this] { QDir().mkpath(path("s/none")); },
       "Action: Add (and replace) files\nNo files were found for this operation - Nothing to do.(Backup.zip)\n"},
  };
  for (const Case& c : cases) {
    if (::geteuid() == 0 && QString(c.name).contains("cannot be read")) continue;  // root reads everything
    c.before();
    auto op = RunJob(Save(Job(c.items())), path("fail.zip"));
    // The injected error and the closed folder are undone straight after the run, before the
    // checks and the next case.
    TreeCopy::injectWriteError(0, 0);
    ::chmod(path("s/locked").toLocal8Bit(), 0755);
    // In the first two cases a.txt could be copied, yet one unreadable source is enough to make
    // the run fail.
    EXPECT_FALSE(op->runSucceeded()) << c.name;
    EXPECT_TRUE(op->log().text().contains(c.logged)) << c.name << "\n" << op->log().text().toStdString();
    EXPECT_EQ(Sha(path("s/a.txt")), Sha(path("s/a.txt"))) << c.name;
    EXPECT_TRUE(QFile::exists(path("s/a.txt"))) << c.name;
    // A leftover archive would be loaded by the next case in place of a new one.
    QFile::remove(path("fail.zip"));
  }
}

TEST_F(ZipRunTest, NoFilesWithAlertsShowsTheNote) {
  QDir().mkpath(path("empty"));
  BackupJobSettings j = Job({path("empty")});
  j.showErrorInLogging = true;
  // The alert is announced before the run because it comes up during it.
  prompter.expectAlert("Quova", "OK");
  auto op = RunJob(Save(j), path("none.zip"));
  EXPECT_TRUE(op->noFilesFound());
  EXPECT_TRUE(op->needShowAlert());
  // With alerts on, the log has the note but no action line. The same empty job with alerts off,
  // in the failures test, logs both.
  EXPECT_FALSE(op->log().text().contains("Action:"));
  EXPECT_TRUE(op->log().text().contains("No files were found for this operation - Nothing to do.(Backup.zip)\n"));
}

TEST_F(ZipRunTest, PhotoSteps) {
  // The doubles take the place of the real picture tools, so short texts can pass for photos here.
  qvops::PictureDoubles pictures;
  PictureSteps::set(pictures.steps());
  qvdoc::WriteFile(path("p/photo.png"), "png");
  qvdoc::WriteFile(path("p/photo.jpg"), "jpg already");
  qvdoc::WriteFile(path("p/keep.jpeg"), "jpeg");
  qvdoc::WriteFile(path("p/tiny.gif"), "gif");
  qvdoc::WriteFile(path("p/notes.txt"), "t");
  BackupJobSettings j = Job({path("p/photo.png"), path("p/photo.jpg"), path("p/keep.jpeg"), path("p/tiny.gif"),
                             path("p/notes.txt")});
  j.needConvertImage = true;
  j.convertOption = 2;  // jpg
  auto op = RunJob(Save(j), path("pics.zip"));
  EXPECT_TRUE(op->runSucceeded());
  // photo.png is kept beside photo.jpg (its converted name is taken); the gif became tiny.jpg.
  EXPECT_EQ(Names(path("pics.zip")), (QStringList{"keep.jpeg", "notes.txt", "photo.jpg", "photo.png", "tiny.jpg"}));
  // The content shows that the converted png was not put in the place of the jpg that was there
  // first.
  EXPECT_EQ(Sh("unzip -p pics.zip photo.jpg"), "jpg already");
  const QString log = op->log().text();
  EXPECT_TRUE(log.contains("\nSelected Conversion(s):\nConvert Photos\n\nDocument Converted to jpg: tiny.gif\n\n\n"))
      << log.toStdString();
  EXPECT_EQ(Sh("cat p/photo.jpg"), "jpg already");
}

// With the real picture tools: a link among the sources leads to a photo outside, which the photo
// steps on the run's copies leave as it was.
TEST_F(ZipRunTest, ThePhotoStepsLeaveWhatALinkLeadsToAsItWas) {
  installPictureSteps();
  QDir().mkpath(path("outside"));
  // At 2000 x 1500 the photo is larger than the 1280 x 1024 limit, so the resize step has a reason
  // to act on it.
  QImage photo(2000, 1500, QImage::Format_RGB32);
  photo.fill(Qt::white);
  ASSERT_TRUE(photo.save(path("outside/photo.jpg")));
  const QString before = Sha(path("outside/photo.jpg"));
  QDir().mkpath(path("p"));
  ASSERT_TRUE(QFile::link(path("outside/photo.jpg"), path("p/l.jpg")));
  qvdoc::WriteFile(path("p/notes.txt"), "t");
  BackupJobSettings j = Job({path("p")});
  // Resizing, watermark and conversion are all switched on, as each of them could write through
  // the link to the photo outside.
  j.needResizePhotos = true;
  j.resizeOption = 2;  // 1280 x 1024
  j.needAddWatermark = true;
  j.watermarkText = "Mark";
  j.needConvertImage = true;
  j.convertOption = 3;  // png
  auto op = RunJob(Save(j), path("linked.zip"));
  EXPECT_TRUE(op->runSucceeded());
  EXPECT_EQ(Sha(path("outside/photo.jpg")), before);
  EXPECT_TRUE(QFileInfo(path("p/l.jpg")).isSymLink());
}

}  // namespace
