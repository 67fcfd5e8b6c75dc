// The abort flag: set from another thread while the engine operation polls it, the operation ends
// with code 8; delegates may be swapped while hooks run on another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "QvFakeArchive.h"
#include "Wrappers/QvEngineArchive.h"

namespace {

TEST(Abort, SetFromAnotherThreadStopsThePollingOperation) {
  auto* fake = new QvFakeArchive();
  QvEngineArchive archive{std::unique_ptr<QvArcLib::QvArchive>(fake)};
  std::atomic<bool> polling{false};
  fake->onLoad = [&](QvArcLib::QvArcCallback& cb, QvLib::QvErrorInfo& err) {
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
  for (int i = 0; i < 2000 || a.percent + b.percent < 100; ++i) {
    archive.setDelegate(i % 2 ? &a : &b);
    if (i % 100 == 0) archive.abort();
    if (i % 16 == 0) std::this_thread::yield();
  }
  stop = true;
  worker.join();
  archive.setDelegate(nullptr);
  EXPECT_GE(a.percent + b.percent, 100);
}

}  // namespace
