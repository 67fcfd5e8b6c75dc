// The job runner's test fixture: real archive documents, a recording host in place of the document
// controller (its cloud accounts by identifier), windows that answer the password sheet from a field,
// a recording mail composer, and the job file, run and log helpers.
#pragma once

#include <QSignalSpy>
#include <QMap>
#include <atomic>
#include <mutex>

#include "core/backup/BackupJobFile.h"
#include "core/backup/BackupRunnerHost.h"
#include "core/backup/JobPasswordStore.h"
#include "core/backup/QXBackupManager.h"
#include "core/backup/tests/BackupTestSupport.h"
#include "core/documents/tests/OpsFixture.h"
#include "platform/Clock.h"
#include "platform/MailComposer.h"
#include "testsupport/doubles/RecordingBackupRunnerHost.h"
#include "testsupport/doubles/RecordingBackupWindows.h"
#include "testsupport/doubles/RecordingMailComposer.h"

namespace qvbackup {

using namespace quova;

class RunnerTest : public qvops::OperationTest {
 protected:
  void SetUp() override {
    OperationTest::SetUp();
    JobPasswordStore::setShared(&store);
    MailComposer::setShared(&mail);
  }
  void TearDown() override {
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
    QSignalSpy ended(&runner, &QXBackupManager::runEnded);
    runner.runBackup(jobFile, showWindow, "QvContextMenu");
    EXPECT_TRUE(qvdoc::WaitFor([&] { return !ended.isEmpty(); }));
    EXPECT_FALSE(runner.isBusy());
    return !ended.isEmpty() && ended.first().at(1).toBool();
  }
  QString Log() {
    QFile f(path("out/Backup.log.txt"));
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
  }
  QStringList Leftovers() { return QDir(path("out")).entryList({".*.qvjob.*"}, QDir::Dirs | QDir::Hidden); }
  MemoryJobPasswordStore store;
  RecordingBackupRunnerHost host;
  RecordingBackupWindows windows;
  RecordingMailComposer mail;
};


}  // namespace qvbackup
