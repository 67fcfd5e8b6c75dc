// The job password store on the desktop's secret service: stored, replaced, found through another
// path to the same file, removed. Runs only inside its own session bus and keyring daemon (the test
// "BackupSecretService.UnderKeyringDaemon"); elsewhere it is skipped.
#include <gtest/gtest.h>

#include <QFile>

#include "core/backup/BackupJobFile.h"
#include "core/backup/JobPasswordStore.h"
#include "testsupport/AppTestEnv.h"

using namespace quova;

TEST(SecretService, AJobsPasswordRoundTrip) {
  if (qEnvironmentVariableIsEmpty("QV_REAL_SECRET_SERVICE")) GTEST_SKIP() << "needs its keyring daemon";
  SecretServiceJobPasswordStore store;
  JobPasswordStore::setShared(&store);
  const QString file = qvtest::TestRoot() + "/job.qjf";
  BackupJobSettings job;
  job.zipPath = qvtest::TestRoot();
  job.zipName = "B";
  job.encryptionMode = 1;
  job.backupPassword = "first";
  QString error;
  ASSERT_TRUE(BackupJobFile::save(file, job, &error)) << error.toStdString();
  EXPECT_EQ(store.lookup(file), std::optional<QString>("first"));
  job.backupPassword = "second";
  ASSERT_TRUE(BackupJobFile::save(file, job, &error));
  EXPECT_EQ(BackupJobFile::read(qvtest::TestRoot() + "//job.qjf").settings.backupPassword, "second");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains("second"));
  job.encryptionMode = 0;
  ASSERT_TRUE(BackupJobFile::save(file, job, &error));
  EXPECT_EQ(store.lookup(file), std::nullopt);
  JobPasswordStore::setShared(nullptr);
}
