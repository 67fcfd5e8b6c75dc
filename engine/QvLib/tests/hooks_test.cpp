// The failure hooks and the archive library's message lookup.
#include <gtest/gtest.h>

#include <string>

#include "QvLib/QvArcLibString.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvSingleton.h"

#include <thread>
#include <vector>

using namespace QvLib;

namespace {
// These hold only the latest report, so each check must come before the next failing call.
std::string g_title, g_text;
QvAlertAnswer Record(const std::string& title, const std::string& text) {
  g_title = title;
  g_text = text;
  return QvAlertAnswer::kContinue;
}
}  // namespace

TEST(QvHooks, ReportsNameTheModuleAndLineAndReturn) {
  QvSetAlertReporter(Record);
  _qvlib_assert(L"src/QvLib/Src/QvGutz", 5943);
  EXPECT_EQ(g_title, "FATAL ERROR (QvLib)");
  EXPECT_EQ(g_text, "Assert failure in Module: src/QvLib/Src/QvGutz Line number: 5943");
  _qvlib_interpret_api_failure(L"src/QvLib/Src/QvString", 1290);
  EXPECT_EQ(g_text, "Unexpected API failure in Module: src/QvLib/Src/QvString Line number: 1290");
  _qvlib_malloc_failure();
  // A failed allocation is reported under a different module title than the two calls before it.
  EXPECT_EQ(g_title, "FATAL ERROR (QvArcLib)");
  EXPECT_NE(g_text.find("There is not enough memory available for Quova to continue."), std::string::npos);
  QvSetAlertReporter(nullptr);
  // The counter keeps running across reports, so the test compares with a value taken just before
  // instead of a fixed number.
  unsigned long before = QvHookReportCount();
  _qvlib_assert(L"x", 1);  // without a reporter: logged, and the call returns
  EXPECT_EQ(QvHookReportCount(), before + 1);
}

TEST(QvHooks, QuitEndsTheProcessWithStatusOne) {
  // The statement runs in a child process, so the quit ends only that child and its reporter never
  // reaches the other tests.
  EXPECT_EXIT(
      {
        QvSetAlertReporter([](const std::string&, const std::string&) { return QvAlertAnswer::kQuit; });
        _qvlib_assert(L"src/QvLib/Src/QvGutz", 1);
      },
      testing::ExitedWithCode(1), "");
}

TEST(QvArcLibString, LookupGivesTemplatesAndEmptyForMissingRows) {
  // This holds only while no lookup is installed, so a test that installs one has to put the old
  // one back.
  EXPECT_TRUE(QvArcLib::QvGetArcLibString(5).IsEmpty());
  auto previous = QvArcLib::QvSetArcLibStringLookup([](int id) -> const char* {
    return id == 5 ? "File %1% is caf\xC3\xA9" : nullptr;
  });
  QvString t = QvArcLib::QvGetArcLibString(5);
  // The two UTF-8 bytes C3 A9 become the single character U+00E9, and the placeholder is left as
  // it is.
  EXPECT_TRUE(t == L"File %1% is caf\u00e9");
  EXPECT_TRUE(QvArcLib::QvGetArcLibString(6).IsEmpty());
  // A missing row gives an empty string, not a null one.
  EXPECT_TRUE(QvArcLib::QvGetArcLibString(6).IsInitialized());
  QvArcLib::QvSetArcLibStringLookup(previous);
}

namespace {
struct Counted {
  // Atomic, because competing first calls could run the constructor on several threads at once.
  static inline std::atomic<int> made{0};
  Counted() { made.fetch_add(1); }
};
}  // namespace

TEST(QvSingleton, ConcurrentFirstCallsMakeOneInstance) {
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes only its own slot and no lock is needed.
  // The slots are read after all joins.
  std::vector<Counted*> seen(8);
  for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { seen[size_t(i)] = &QvSingleton<Counted>::Instance(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(Counted::made.load(), 1);
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}
