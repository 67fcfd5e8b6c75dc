// Extraction helpers on several threads share one archive callback through the archive's mutex: the
// callback is never entered by two threads at once. The failure hooks may fire on many threads while the
// application's reporter is set.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QvArcLib/Core/QvEngineHooks.h"
#include "QvArcLib/Core/ShrFileOSI.h"
#include "QvLib/QvHooks.h"

using namespace QvArcLib;

namespace {

class CountingCallback : public QvArcCallback {
 public:
  std::atomic<int> inside{0};
  std::atomic<int> maxInside{0};
  int calls = 0;  // guarded by the archive's mutex
  void Enter() {
    int now = ++inside;
    int seen = maxInside.load();
    while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
    }
    ++calls;
    std::this_thread::yield();
    --inside;
  }
  void SetStatusText(QvStatusWindowOption, const QvLib::QvMsg&) override { Enter(); }
  int DotDotPrompt(const QvLib::FidString&) override {
    Enter();
    return kQvPromptNo;
  }
};

std::atomic<int> g_reports{0};
QvLib::QvAlertAnswer Count(const std::string&, const std::string&) {
  ++g_reports;
  return QvLib::QvAlertAnswer::kContinue;
}

}  // namespace

TEST(SharedExtractionThreads, CallbackEnteredByOneThreadAtATime) {
  std::mutex archiveLock;
  CountingCallback cb;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      ShrFileOSI osi(&archiveLock, &cb, false, false);
      for (int k = 0; k < 200; ++k) {
        QvLib::FidString target(L"/out/../escape");
        EXPECT_EQ(osi.CheckParentReference(target), kShrSkip);  // a prompt and a log line
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(cb.maxInside.load(), 1);
  EXPECT_EQ(cb.calls, 8 * 200 * 2);
}

TEST(SharedExtractionThreads, HooksFromManyThreads) {
  auto previous = QvLib::QvSetAlertReporter(&Count);
  g_reports = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([i] {
      for (int k = 0; k < 20; ++k) _qvarclib_assert(L"src/QvArcLib/Core/Threads", i * 100 + k);
      EXPECT_EQ(QvLastHookReportOnThisThread().text,
                "Assert failure in Module: src/QvArcLib/Core/Threads Line number: " + std::to_string(i * 100 + 19));
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(g_reports.load(), 8 * 20);
  QvLib::QvSetAlertReporter(previous);
}
