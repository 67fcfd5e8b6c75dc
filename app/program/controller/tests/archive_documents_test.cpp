// The controller over the program's own archive documents and windows: a job's new archive written by a
// real add (the old archive kept until then, and put back whole when the add fails), the single untitled
// archive of a real window giving way to an opened archive, the duplicate of an empty untitled archive,
// the one-shot auto-open flag handed to the next archive, and a cloud file's record.
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <thread>

#include "core/backup/BackupJobFile.h"
#include "core/backup/QXBackupManager.h"
#include "core/documents/DocumentStrings.h"
#include "core/documents/QXLoadOperation.h"
#include "core/documents/QXZipArchive.h"
#include "program/controller/ArchiveViews.h"
#include "program/controller/CloudArchives.h"
#include "program/controller/tests/ShellFixture.h"
#include "testsupport/doubles/RecordingToolHost.h"

using namespace quova;
using namespace std::chrono_literals;

namespace {

class ArchiveDocuments : public qvtest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // The add's own error alert is the archive window's business here.
    prompter.setFailureHandler([](const QString&) {});
    ToolHost::setShared(&tools);
    makeDelegate();
  }
  void TearDown() override {
    ShellFixture::TearDown();
    ToolHost::setShared(nullptr);
  }
  void launchWith(bool documents) {
    delegate->setLaunchedWithOpenDocuments(documents);
    if (!documents) delegate->applicationDidFinishRestoringWindows();
    delegate->applicationDidFinishLaunching();
  }
  // A job file that zips the files into zipPath, problems into its log beside the archive.
  QString job(const QString& name, const QString& zipPath, const QStringList& files) {
    BackupJobSettings j;
    j.files = j.originFiles = files;
    j.zipPath = QFileInfo(zipPath).absolutePath();
    j.zipName = QFileInfo(zipPath).completeBaseName();
    j.showProgress = false;
    j.needLogging = true;
    j.logType = 1;
    const QString path = qvtest::TestRoot() + "/files/" + name;
    QString error;
    EXPECT_TRUE(BackupJobFile::save(path, j, &error)) << error.toStdString();
    return path;
  }
  // Runs the job file through the controller and waits for its close-out; whether it succeeded.
  bool runJob(const QString& jobFile) {
    QSignalSpy ended(&controller().backupManager(), &QXBackupManager::runEnded);
    controller().runBackup(jobFile, false, "ToolsMenu");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ended.isEmpty(); }, 20000));
    EXPECT_FALSE(controller().isBusy());
    return !ended.isEmpty() && ended.first().at(1).toBool();
  }
  static QByteArray sha256(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
  }
  QStringList unzipNames(const QString& zip) {
    QProcess p;
    p.start("unzip", {"-Z1", zip});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }
  QStringList hidden() {
    return QDir(qvtest::TestRoot() + "/files")
        .entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
        .filter(QRegularExpression("^\\."));
  }


  RecordingToolHost tools;
};

}  // namespace

TEST_F(ArchiveDocuments, AJobsNewArchiveReplacesTheOldOneOnlyWhenItsRunSucceeds) {
  launchWith(true);
  const QString zip = makeZip("backup.zip");
  const QByteArray before = sha256(zip);
  EXPECT_FALSE(runJob(job("fail.qjf", zip, {qvtest::TestRoot() + "/files/vanished.txt"})));
  EXPECT_EQ(sha256(zip), before);
  EXPECT_TRUE(hidden().isEmpty());
  EXPECT_TRUE(controller().documents().isEmpty());

  const QString added = makeFile("new.txt", "new member");
  EXPECT_TRUE(runJob(job("good.qjf", zip, {added})));
  EXPECT_EQ(unzipNames(zip), QStringList{"new.txt"});
  EXPECT_TRUE(hidden().isEmpty());
  EXPECT_TRUE(controller().documents().isEmpty());
}

TEST_F(ArchiveDocuments, TheUntitledArchiveOfARealWindowGivesWay) {
  launchWith(false);
  ASSERT_EQ(controller().documents().size(), 1);
  auto* untitled = qobject_cast<QXZipArchive*>(controller().documents().first());
  ASSERT_NE(untitled, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !untitled->isBusy(); }, 10000));
  EXPECT_TRUE(ArchiveViews::isTempArchive(untitled));
  const QString a = makeZip("a.zip");
  Document* opened = controller().openDocumentWithContentsOfURL(a, true, nullptr);
  ASSERT_NE(opened, nullptr);
  clock.advance(1ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().documents().size() == 1; }, 10000));
  EXPECT_EQ(controller().documents().first(), opened);
  EXPECT_TRUE(qobject_cast<QXZipArchive*>(opened)->isDisplayed);
}

TEST_F(ArchiveDocuments, DuplicatingTheEmptyUntitledArchiveMakesANewUntitledOne) {
  launchWith(false);
  ASSERT_EQ(controller().documents().size(), 1);
  auto* untitled = ArchiveViews::archive(controller().documents().first());
  ASSERT_NE(untitled, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !untitled->isBusy(); }, 10000));
  clock.advance(1ms);
  untitled->duplicateDocument();
  ASSERT_EQ(controller().documents().size(), 2);
  Document* fresh = controller().documents().last();
  EXPECT_NE(fresh->filePath(), untitled->filePath());
  EXPECT_TRUE(fresh->filePath().startsWith(TemporaryFolders::newArchivesFolder() + "/"));
  EXPECT_TRUE(ArchiveViews::isTempArchive(fresh));
  EXPECT_TRUE(fresh->windowForSheet()->isVisible());
}

TEST_F(ArchiveDocuments, TheOneShotAutoOpenFlagGoesWithTheNextArchiveOnly) {
  launchWith(true);
  const QString zip = makeZip("single.zip");
  const QString type = controller().typeForContentsOfURL(zip);
  controller().setNeedAutoOpenSingleZipContent(false);
  std::unique_ptr<Document> first(controller().makeDocument(type));
  EXPECT_TRUE(controller().needAutoOpenSingleZipContent());
  std::unique_ptr<Document> second(controller().makeDocument(type));
  const bool expected[] = {false, true};
  int n = 0;
  for (Document* d : {first.get(), second.get()}) {
    auto* a = ArchiveViews::archive(d);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->readFromFile(zip, type, nullptr));
    // The queue is held until the queued load has been looked at.
    std::atomic<bool> release{false};
    a->operationQueue().addBlock([&] { while (!release) std::this_thread::yield(); });
    a->awakeFromNib();
    const auto ops = a->operationQueue().operations();
    const auto load = ops.size() == 2u ? std::dynamic_pointer_cast<QXLoadOperation>(ops.back()) : nullptr;
    release = true;
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->needDoAutoOpenOperation(), expected[n++]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !a->isBusy(); }, 10000));
  }
}

TEST_F(ArchiveDocuments, ADocumentThatOutlivesItsControllerKnowingItsCloudFileGoesSafely) {
  auto local = std::make_unique<QXDocumentController>();
  auto* d = new QXZipArchive;
  CloudFileLink link;
  link.entryId = "entry-1";
  local->cloud().setCloudFile(d, link);
  local->cloud().setCloudFile(d, link);
  EXPECT_EQ(local->cloud().cloudFile(d).entryId, "entry-1");
  EXPECT_TRUE(d->isCloudFile);
  local.reset();
  delete d;  // its destroyed signal must not reach the controller that is gone
}
