// The whole-archive conversions across their threads (also run under ThreadSanitizer): the work runs
// on the archive's queue while the main thread answers the password sheet and takes the progress, and
// a cancel from the main thread lands while the extraction or the adds run; trees handed over for a
// later removal from several threads at once.
#include <QDialog>
#include <QLineEdit>
#include <thread>

#include "OpsFixture.h"
#include "base/shell/TemporaryFolders.h"
#include "core/documents/ExtractionTree.h"
#include "core/documents/QXConvertAndProtectArchiveOperation.h"
#include "core/documents/QXSaveAsOperation.h"
#include "platform/MainThread.h"

using namespace quova;

namespace {

class WholeArchiveThreadsTest : public qvops::OperationTest {};

TEST_F(WholeArchiveThreadsTest, ProgressAndPasswordsCrossToTheMainThreadWhileTheQueueWorks) {
  Sh("mkdir -p t/x && for i in 1 2 3 4 5 6; do head -c 300000 /dev/urandom > t/x/$i.bin; done && echo z > t/z.txt");
  Sh("cd t && 7z a -tzip -mem=AES256 -pa ../src.zip x >/dev/null && zip -q ../src.zip z.txt");
  QXZipArchive doc;
  Load(doc, path("src.zip"));
  prompter.expect(PromptStep{"dialog", "PasswordSheet", "accept",
                             [](QDialog* d) { d->findChild<QLineEdit*>("password")->setText("a"); }});
  auto delegate = std::make_shared<quova::RecordingArchiveDelegate>();
  bool completed = false;
  auto save = std::make_shared<QXSaveAsOperation>(&doc);
  save->setDelegate(delegate);
  save->setArchivePath(path("out.zipx"));
  save->setSelectedArchiveTypeExtension("zipx");
  save->setSaveOnly(true);
  save->setOnCompleteBlock([&] {
    EXPECT_TRUE(MainThread::isCurrent());
    completed = true;
  });
  Run(doc, save);
  ASSERT_TRUE(qvdoc::WaitFor([&] { return completed; }));
  EXPECT_EQ(save->passwordGroups().encryptedFiles().size(), 6);
  int status = -1;
  Sh("7z t -pa out.zipx >/dev/null", &status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(delegate->calls().filter("progress").isEmpty());
}

TEST_F(WholeArchiveThreadsTest, ACancelWhileTheWorkRunsLeavesTheArchiveAndNoFolders) {
  Sh("mkdir -p t && for i in 1 2 3 4 5 6 7 8; do head -c 1000000 /dev/urandom > t/$i.bin; done && cd t && zip -q ../src.zip *.bin");
  for (int delayMs : {0, 20, 80}) {
    QXZipArchive doc;
    Load(doc, path("src.zip"));
    doc.isInApplyAll = true;
    auto op = std::make_shared<QXConvertAndProtectArchiveOperation>(&doc);
    op->setWorkflowFlags(QXConvertAndProtectArchiveOperation::Encrypt);
    op->setEncryptPassword("p");
    doc.performOperation(op);
    QTest::qWait(delayMs);
    op->cancel();
    ASSERT_TRUE(qvdoc::WaitFor([&] { return op->isFinished() && !doc.isBusy(); }));
    QTest::qWait(20);
    EXPECT_FALSE(doc.isInApplyAll) << delayMs;
    // A run that completed before the cancel hands its extraction over to go later.
    ExtractionTree::waitForLaterRemovals();
    EXPECT_TRUE(QDir(TemporaryFolders::directory()).entryList({"qvCPA*"}, QDir::AllEntries).isEmpty()) << delayMs;
    // Cancelled before its adds, or after one that completed: never a damaged archive.
    int status = -1;
    Sh("unzip -tqq src.zip >/dev/null || 7z t -pp src.zip >/dev/null", &status);
    EXPECT_EQ(status, 0) << delayMs;
  }
}

TEST_F(WholeArchiveThreadsTest, TreesHandedOverFromSeveralThreadsAllGo) {
  Sh("for t in 0 1 2 3; do for i in 0 1 2 3 4; do mkdir -p later$t.$i/a/b && echo x > later$t.$i/a/b/x"
     " && echo y > later$t.$i/y; done; done");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < 5; ++i) ExtractionTree::removeLater(path(QString("later%1.%2").arg(t).arg(i)));
    });
  for (auto& thread : threads) thread.join();
  ExtractionTree::waitForLaterRemovals();
  EXPECT_TRUE(QDir(dir.path()).entryList({"later*"}, QDir::AllEntries).isEmpty());
}

}  // namespace
