// The abort flag: set from another thread while the engine operation polls it, the operation ends
// with code 8; delegates may be swapped while hooks run on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "QvFakeArchive.h"
#include "Wrappers/QvEngineArchive.h"
#include "qvengine/QvArchiveFactory.h"

namespace {

// Drives the archive object from two threads at once: abort against a polling load, delegate swaps
// against running hooks, and abort against a real Zip load. Atomic flags tell the second thread
// when to act or stop. Each thread is joined before the results are checked and before the objects
// it refers to are destroyed.
TEST(Abort, SetFromAnotherThreadStopsThePollingOperation) {
  auto* fake = new QvFakeArchive();
  QvEngineArchive archive{std::unique_ptr<QvArcLib::QvArchive>(fake)};
  std::atomic<bool> polling{false};
  fake->onLoad = [&](QvArcLib::QvArcCallback& cb, QvLib::QvErrorInfo& err) {
    // Set from inside Load because an abort sent before the operation starts has no effect on it;
    // the stopper therefore waits for this flag. If the abort were lost, the loop below would hang
    // instead of failing.
    polling = true;
    while (!cb.AbortByUser()) std::this_thread::yield();
    err = QvLib::QvErrorInfo(8, QvLib::kQvLevelFatal);
    return false;
  };
  std::thread stopper([&] {
    while (!polling) std::this_thread::yield();
    archive.abort();
  });
  QvErrorRef error;
  EXPECT_FALSE(archive.loadWithPassword(std::nullopt, &error));
  stopper.join();
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), 8);
}

TEST(Abort, HooksOnWorkerThreadsWhileTheDelegateChanges) {
  auto* fake = new QvFakeArchive();
  QvEngineArchive archive{std::unique_ptr<QvArcLib::QvArchive>(fake)};
  struct Counting : QvArchiveDelegate {
    std::atomic<int> percent{0};
    void operationPercentComplete(QvArchive&, int64_t) override { ++percent; }
  } a, b;
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop) {
      archive.Callback().PercentComplete(1);
      (void)archive.Callback().AbortByUser();
    }
  });
  // Runs until at least 2000 swaps are done and the two delegates have together counted 100 calls,
  // so a slow worker prolongs the loop rather than failing the final check.
  for (int i = 0; i < 2000 || a.percent + b.percent < 100; ++i) {
    archive.setDelegate(i % 2 ? &a : &b);
    if (i % 100 == 0) archive.abort();
    if (i % 16 == 0) std::this_thread::yield();
  }
  stop = true;
  worker.join();
  // The delegates are declared after the archive and so are destroyed before it; clearing the
  // pointer keeps the archive from holding a dead one.
  archive.setDelegate(nullptr);
  EXPECT_GE(a.percent + b.percent, 100);
}

}  // namespace

namespace {

// A real Zip load with abort sent from another thread: the load either finishes or ends with code 8,
// and nothing races (this test also runs under ThreadSanitizer).
TEST(Abort, RealZipLoadWithAbortFromAnotherThread) {
  char tmpl[] = "/tmp/qvwrappers_abort_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  std::string zip = dir + "/many.zip";
  std::string cmd = "python3 -c \"import zipfile\nwith zipfile.ZipFile('" + zip +
                    "', 'w') as z:\n    [z.writestr('m%05d.txt' % i, b'x') for i in range(20000)]\"";
  // Needs python3 on the PATH. It writes 20000 one-byte members, m00000.txt to m19999.txt, the
  // count expected below.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::unique_ptr<QvArchive> archive = QvArchiveFactory::archiveWithName(zip, std::nullopt);
  if (!archive) {
    // GTEST_SKIP returns from the test, so the directory has to be removed first.
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "the engine has no Zip archive class";
  }
  for (int round = 0; round < 3; ++round) {
    std::atomic<bool> go{false};
    std::thread stopper([&] {
      while (!go) std::this_thread::yield();
      archive->abort();
    });
    QvErrorRef error;
    // Released just before the load, so the abort may land before, during or after it. That is why
    // both outcomes are accepted below.
    go = true;
    bool ok = archive->loadWithPassword(std::nullopt, &error);
    stopper.join();
    if (ok) {
      EXPECT_EQ(archive->numberOfFiles(), 20000);
    } else {
      ASSERT_NE(error, nullptr);
      EXPECT_EQ(error->code(), 8);
    }
    // Lets the next round load the same object again from the unloaded state.
    archive->unload();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
