// The job runner's test fixture: real archive documents, a recording host in place of the document
// controller (its cloud accounts by identifier), windows that answer the password sheet from a field,
// a recording mail composer, and the job file, run and log helpers.
#pragma once

#include <QSignalSpy>
#include <QMap>
#include <atomic>
#include <mutex>

#include "backup/BackupJobFile.h"
#include "backup/BackupRunnerHost.h"
#include "backup/JobPasswordStore.h"
#include "backup/QXBackupManager.h"
#include "backup/tests/BackupTestSupport.h"
#include "documents/tests/OpsFixture.h"
#include "platform/Clock.h"
#include "platform/MailComposer.h"

namespace qvbackup {

using namespace quova;

// Lets a test drive the runner over real archives and inspect what it asked of its surroundings.
// RunnerTest::RunJob starts a job on a runner built by the test and waits for runEnded; the test
// then reads the host's calls in order, the log text and any work folders left over. The host owns
// the documents it makes, and deleting one clears the runner's QPointer to it. The public fields
// are set before a run to choose its conditions, such as a refused document or a cancelled
// password sheet.
class RecordingHost : public BackupRunnerHost {
 public:
  QXZipArchive* newDocumentForJob(const QString& archivePath, int jobType, bool showWindow) override {
    calls << QString("newDocumentForJob %1 %2").arg(jobType).arg(showWindow ? "YES" : "NO");
    // The request is recorded before this test, so a refused document still appears in calls.
    if (refuseDocuments) return nullptr;
    auto* d = new QXZipArchive;
    // Type 0 creates a new archive, while the other types read the file already at the path. A
    // failed read returns null, which the runner reports as an archive it could not open.
    if (jobType == 0) {
      d->createWithName(archivePath, "zip");
    } else if (!d->readFromFile(archivePath, "", nullptr)) {
      delete d;
      return nullptr;
    }
    documents << d;
    return d;
  }
  void removeDocument(QXZipArchive* document) override {
    calls << "removeDocument";
    // Leaves the list before it is deleted, so documentCount has already dropped when the runner
    // decides whether to quit.
    documents.removeAll(document);
    delete document;
  }
  void openFinishedArchive(const QString& path) override { calls << "open " + path; }
  void removeRecentBackup(const QString& jobFile) override { calls << "removeRecentBackup " + jobFile; }
  // A test raises otherDocuments above 0 to keep a windowless run from quitting the instance.
  int documentCount() const override { return static_cast<int>(documents.size()) + otherDocuments; }
  bool startedForJobs() const override { return startedForRun; }
  void quit() override { calls << "quit"; }
  std::shared_ptr<Stratoline::CloudService> cloudServiceFor(const CloudFileRecord& record) override {
    return record.cloud == "Linkora" ? linkora : accounts.value(record.identifier);
  }

  QStringList calls;
  QList<QXZipArchive*> documents;
  int otherDocuments = 0;
  bool startedForRun = true;
  bool refuseDocuments = false;
  QMap<QString, std::shared_ptr<Stratoline::CloudService>> accounts;
  std::shared_ptr<Stratoline::CloudService> linkora;
};

// A progress window that keeps its delegate and the states it was shown.
class RecordingProgress : public JobProgressWindow {
 public:
  void setDelegate(JobProgressDelegate* d) override { delegate = d; }
  void showWithState(const QString& state) override { setCurrentState(state); }
  void setCurrentState(const QString& state) override {
    // The lock lets one thread set a state while another copies the list in shownStates.
    std::lock_guard lock(mutex);
    states << state;
  }
  void setCurrentPercent(int64_t) override {}
  void dismiss() override { dismissed = true; }
  QStringList shownStates() const {
    std::lock_guard lock(mutex);
    return states;
  }
  std::atomic<JobProgressDelegate*> delegate{nullptr};
  std::atomic<bool> dismissed{false};
  mutable std::mutex mutex;
  QStringList states;
};

class RecordingWindows : public BackupWindows {
 public:
  std::shared_ptr<JobProgressWindow> makeProgressWindow() override { return progress; }
  std::shared_ptr<RecordingProgress> progress;  // none: the run shows no window
  std::optional<JobPasswordAnswer> askPassword() override {
    ++asked;
    return answer;
  }
  // Left empty, it acts as a cancelled sheet, and a job that asks for its password ends as failed.
  std::optional<JobPasswordAnswer> answer;
  int asked = 0;
};

class RunnerTest : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    JobPasswordStore::setShared(&store);
    MailComposer::setShared(&mail);
  }
  void TearDown() override {
    // SetUp installs no clock; the reset is for a test that set its own. The store and the
    // composer are members of this fixture, so the shared pointers to them must be cleared before
    // it is destroyed.
    Clock::setShared(nullptr);
    JobPasswordStore::setShared(nullptr);
    MailComposer::setShared(nullptr);
    OperationTest::TearDown();
  }
  BackupJobSettings Job(const QStringList& items) {
    BackupJobSettings j = qvbackup::SimpleJob(items, path("out"), "Backup");
    j.logType = 1;
    return j;
  }
  QString Save(const BackupJobSettings& j, const QString& name = "job.qjf") { return qvbackup::SaveJob(path(name), j); }
  // Runs the job and waits for its close-out; whether it succeeded.
  bool RunJob(QXBackupManager& runner, const QString& jobFile, bool showWindow = false) {
    // The spy must exist before runBackup, since a refused job can emit runEnded inside that call.
    QSignalSpy ended(&runner, &QXBackupManager::runEnded);
    runner.runBackup(jobFile, showWindow, "QvContextMenu");
    EXPECT_TRUE(qvdoc::WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_FALSE(runner.isBusy());
    return !ended.isEmpty() && ended.first().at(1).toBool();
  }
  // Reads the log of an archive named as in Job; a missing file gives an empty string.
  QString Log() {
    QFile f(path("out/Backup.log.txt"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }
  // The Hidden filter is needed because work folder names begin with a dot. An empty list means
  // that the run cleaned up.
  QStringList Leftovers() { return QDir(path("out")).entryList({".*.qvjob.*"}, QDir::Dirs | QDir::Hidden); }
  MemoryJobPasswordStore store;
  RecordingHost host;
  RecordingWindows windows;
  RecordingMailComposer mail;
};


}  // namespace qvbackup
