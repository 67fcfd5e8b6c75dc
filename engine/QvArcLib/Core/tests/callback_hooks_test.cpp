// Default callback answers, the failure hooks' reports and defaults, and the operation failure rule.
#include <gtest/gtest.h>

#include <new>

#include "QvArcLib/Core/QvArcCallback.h"
#include "QvArcLib/Core/QvArcOperation.h"
#include "QvArcLib/Core/QvEngineHooks.h"
#include "QvLib/QvHooks.h"

using namespace QvArcLib;

// An unmodified callback has to answer without a user, so these values decide what an application
// gets for each method it does not override. Changing one changes the behaviour of such
// applications.
TEST(ArcCallback, DefaultAnswers) {
  QvArcCallback cb;
  QvLib::QvMsg m(100, QvLib::kLibraryArchive);
  struct Case {
    int kind, answer;
  } boxes[] = {{0, 2}, {1, 2}, {2, 3}, {3, 3}, {4, 7}, {5, 7}, {18, 3}, {20, 7}, {276, 7}};
  for (const Case& c : boxes) EXPECT_EQ(cb.MsgBox(m, m, QvMsgBoxOption(c.kind)), c.answer) << c.kind;
  QvOverwriteInfo info;
  QvLib::FidString name;
  QvLib::QvString pw;
  QvLib::FidList names;
  int flag = 0;
  EXPECT_FALSE(cb.ProcessMessage(QvLib::kQvLevelWarning, m));
  EXPECT_EQ(cb.DiskChange(1, L"/x", m), 2);
  EXPECT_EQ(cb.DiskOne(m), 2);
  EXPECT_FALSE(cb.AbortByUser());
  EXPECT_TRUE(cb.FilenamePrompt(L"a", name));
  // The location prompts answer false by default, whereas the per-file notifications further down
  // answer true.
  EXPECT_FALSE(cb.AddNewLocationPrompt(1, L"/x", 10, false, name));
  EXPECT_EQ(cb.DenyWrite(L"/x"), 5);
  EXPECT_EQ(cb.AttributePrompt(L"/x"), 4);
  EXPECT_EQ(cb.DotDotPrompt(L"/x"), 4);
  EXPECT_EQ(cb.ReplacePrompt(info), 5);
  EXPECT_EQ(cb.ReplaceOrRenamePrompt(info, name), 5);
  EXPECT_FALSE(cb.UseReplaceOrRenamePrompt());
  EXPECT_EQ(cb.IncorrectPassword(L"m", pw, QvPasswordPromptOption(0)), 0);
  EXPECT_FALSE(cb.ExtractLocationPrompt(L"a", name, 1, names, flag));
  EXPECT_TRUE(cb.FileList(names));
  EXPECT_TRUE(cb.PreAddNotification(L"f"));
  EXPECT_TRUE(cb.PostExtractNotification(L"f"));
  EXPECT_TRUE(cb.EditFileComment(L"f", pw));
  EXPECT_EQ(cb.ExtractInMemoryOpen(L"f"), 1);
  EXPECT_EQ(cb.ExtractInMemoryWrite("x", 1), 1);
  EXPECT_EQ(cb.ExtractInMemoryClose(), 1);
  EXPECT_TRUE(cb.CFlagOutput(L"f", "x", 1));
  EXPECT_TRUE(cb.DualMeterCommand(QvDualMeterCommand(0), 1));
}

namespace {
// Continue is a plain function without state of its own, so it records what it saw in these
// globals. A test sets the counter to 0 before relying on it.
int g_alerts = 0;
std::string g_title;
QvLib::QvAlertAnswer Continue(const std::string& title, const std::string&) {
  ++g_alerts;
  g_title = title;
  return QvLib::QvAlertAnswer::kContinue;
}
}  // namespace

TEST(EngineHooks, ReportTextsAndContinueWithoutReporter) {
  // The reporter is shared by the whole process, so the earlier one is kept and put back at the
  // end for the tests that follow.
  auto previous = QvLib::QvSetAlertReporter(nullptr);
  _qvarclib_assert(L"src/QvArcLib/Core/Unit", 12);  // no reporter: returns (Continue)
  // The report is recorded for the calling thread even when no reporter is set, so its text can be
  // checked here.
  QvLastHookReport r = QvLastHookReportOnThisThread();
  EXPECT_EQ(r.module, "QvArcLib");
  EXPECT_EQ(r.text, "Assert failure in Module: src/QvArcLib/Core/Unit Line number: 12");
  _qvpipelib_interpret_api_failure(L"src/x", 7);
  r = QvLastHookReportOnThisThread();
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text and leaves the rest open.
  EXPECT_EQ(r.module, "QvPipeLib");
  EXPECT_EQ(r.text.rfind("Unexpected API failure in Module: ", 0), 0u);
  _qvpipelib_assert(L"p", 1);
  EXPECT_EQ(QvLastHookReportOnThisThread().module, "QvPipeLib");
  // The id comes back unchanged for both libraries.
  EXPECT_EQ(_qvlib_msgid_to_resource_id(QvLib::kLibraryArchive, 612), 612);
  EXPECT_EQ(_qvlib_msgid_to_resource_id(QvLib::kLibraryLocal, 612), 612);

  // With a reporter set, one hook call must lead to exactly one alert, whose title names the
  // module.
  QvLib::QvSetAlertReporter(&Continue);
  g_alerts = 0;
  _qvarclib_assert(L"f", 3);
  EXPECT_EQ(g_alerts, 1);
  EXPECT_EQ(g_title, "FATAL ERROR (QvArcLib)");
  QvLib::QvSetAlertReporter(previous);
}

TEST(ArcOperation, FailuresBecomeCodes) {
  QvLib::QvErrorInfo err;
  // The lambda's return type is written out because a body that only throws would otherwise be
  // deduced as void.
  EXPECT_FALSE(QvArcRunOperation(err, []() -> bool { throw std::bad_alloc(); }));
  EXPECT_EQ(err.id, 4);
  EXPECT_EQ(err.level, QvLib::kQvLevelFatal);
  // The library's own exceptions keep their code and level, so 207 arrives as severe and is not
  // raised to fatal.
  EXPECT_FALSE(QvArcRunOperation(err, []() -> bool { throw QvLib::QvSevereError(207); }));
  EXPECT_EQ(err.id, 207);
  EXPECT_EQ(err.level, QvLib::kQvLevelSevere);
  // A thrown int belongs to no known exception type and ends up as the general code 38.
  EXPECT_FALSE(QvArcRunOperation(err, []() -> bool { throw 42; }));
  EXPECT_EQ(err.id, 38);
  // Exhausted memory reported by archive code: the hook answers Continue (no reporter), the operation
  // still fails with code 4.
  auto previous = QvLib::QvSetAlertReporter(nullptr);
  // Cleared first, so the code 4 checked below must come from this run.
  err = QvLib::QvErrorInfo();
  EXPECT_FALSE(QvArcRunOperation(err, []() -> bool { QvArcOutOfMemory(); }));
  EXPECT_EQ(err.id, 4);
  QvLib::QvSetAlertReporter(previous);
  // The last run left code 4 behind. Starting from a new record shows that a successful run adds
  // no error.
  err = QvLib::QvErrorInfo();
  EXPECT_TRUE(QvArcRunOperation(err, [] { return true; }));
  EXPECT_EQ(err.id, 0);
}
