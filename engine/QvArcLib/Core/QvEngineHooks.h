// The engine's remaining failure hooks, beside those of the foundation library (QvLib/QvHooks.h):
// assertions of the pipeline and the archive library, failed system calls seen by the pipeline, and the
// message-id mapping. Each forms the same report ("Assert" or "Unexpected API", " failure in Module: ",
// the file, " Line number: ", the line), logs it to the system log and standard error, and asks the
// alert reporter the application set (QvLib::QvSetAlertReporter); with none set the answer is Continue.
// Quit ends the process with status 1.
#pragma once

#include <string>

#include "QvLib/QvMsg.h"

void _qvpipelib_assert(const wchar_t* file, int line);
void _qvarclib_assert(const wchar_t* file, int line);
void _qvpipelib_interpret_api_failure(const wchar_t* file, int line);
// Answers the message id unchanged.
int _qvlib_msgid_to_resource_id(QvLib::LibraryID library, int id);

namespace QvArcLib {

// The report text of a hook (without logging it).
std::string QvHookReportText(bool assertion, const wchar_t* file, int line);

// What the hooks did last on this thread: the module name and the report (for tests and diagnostics).
struct QvLastHookReport {
  std::string module;
  std::string text;
};
QvLastHookReport QvLastHookReportOnThisThread();

}  // namespace QvArcLib
