// The controller over the program's own archive documents and windows (the program's seam): a job's
// new archive written by a real add (the old archive kept until then, and put back whole when the add
// fails), and the single untitled archive of a real window giving way to an opened archive.
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "documents/DocumentStrings.h"
#include "documents/QXZipArchive.h"
#include "documents/QXZipArchiveHooks.h"
#include "backup/BackupJobFile.h"
#include "backup/QXBackupManager.h"
#include "controller/tests/RecordingToolServices.h"
#include "controller/ProgramArchiveSeam.h"
#include "controller/tests/ShellFixture.h"
#include "window/widgets/ArchiveWindowInstall.h"

using namespace quova;
using namespace std::chrono_literals;

namespace {

class ProgramSeam : public qvtest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // The add's own error alert is the archive window's business here.
    prompter.setFailureHandler([](const QString&) {});
    ToolServices::setShared(&tools);
    installEngineHooks();
    installArchiveWindow();
    QXZipArchiveHooks h;
    h.newArchiveFolder = [] { return TemporaryFolders::directory() + "/QuovaNewZipTempSubFolder"; };
    QXZipArchiveHooks::setShared(std::move(h));
    makeDelegate();
    controller().setArchiveSeam(&seam);
  }
  void TearDown() override {
    // Operations hop to the main thread, so they are waited for with its event loop running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !controller().isBusy(); }, 20000));
    // As the quit does: every window closes with its document before the controller goes.
    for (Document* d : controller().documents()) d->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    ShellFixture::TearDown();
    QXZipArchiveHooks::setShared({});
    ToolServices::setShared(nullptr);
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


  RecordingToolServices tools;
  ProgramArchiveSeam seam;
};

}  // namespace

TEST_F(ProgramSeam, AJobsNewArchiveReplacesTheOldOneOnlyWhenItsRunSucceeds) {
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

TEST_F(ProgramSeam, TheUntitledArchiveOfARealWindowGivesWay) {
  launchWith(false);
  ASSERT_EQ(controller().documents().size(), 1);
  auto* untitled = qobject_cast<QXZipArchive*>(controller().documents().first());
  ASSERT_NE(untitled, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !untitled->isBusy(); }, 10000));
  EXPECT_TRUE(seam.isTempArchive(untitled));
  const QString a = makeZip("a.zip");
  Document* opened = controller().openDocumentWithContentsOfURL(a, true, nullptr);
  ASSERT_NE(opened, nullptr);
  clock.advance(1ms);
  ASSERT_TRUE(QTest::qWaitFor([&] { return controller().documents().size() == 1; }, 10000));
  EXPECT_EQ(controller().documents().first(), opened);
  EXPECT_TRUE(qobject_cast<QXZipArchive*>(opened)->isDisplayed);
}

TEST_F(ProgramSeam, ADocumentThatOutlivesTheSeamKnowingItsCloudFileGoesSafely) {
  auto local = std::make_unique<ProgramArchiveSeam>();
  Document* d = local->makeArchive();
  CloudFileLink link;
  link.entryId = "entry-1";
  local->setCloudFile(d, link);
  local->setCloudFile(d, link);
  EXPECT_EQ(local->cloudFile(d).entryId, "entry-1");
  local.reset();
  delete d;  // its destroyed signal must not reach the seam that is gone
}
