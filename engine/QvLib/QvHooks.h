// The failure hooks every check of the foundation library and the pipeline calls.
//
// _qvlib_assert reports a failed check, _qvlib_interpret_api_failure a failed system or library call and
// _qvlib_malloc_failure exhausted memory (its caller throws std::bad_alloc right after). Each forms one
// report, writes it to the system log and to standard error, and asks the alert reporter, when one is
// set, whether to go on: Quit ends the process with status 1, Continue returns normally. Without a
// reporter the hooks answer Continue, so checks never stop a program that has no user interface.
#pragma once

#include <string>

// file: the source path of the unit that checks (such as "src/QvLib/Src/QvGutz"); line: the check.
void _qvlib_assert(const wchar_t* file, int line);
void _qvlib_interpret_api_failure(const wchar_t* file, int line);
void _qvlib_malloc_failure();

namespace QvLib {

enum class QvAlertAnswer { kContinue, kQuit };

// Shows the modal alert: title is "FATAL ERROR (<library>)", text the report. Called on the thread that
// failed; may be called from several threads at once.
using QvAlertReporter = QvAlertAnswer (*)(const std::string& title, const std::string& text);

// Sets the reporter (null: none, answer Continue) and returns the previous one.
QvAlertReporter QvSetAlertReporter(QvAlertReporter reporter);

// Number of reports made by the three hooks since the process started (for tests and diagnostics).
unsigned long QvHookReportCount();

// Reports a failed check of a unit: shorthand for _qvlib_assert(file, line).
inline void QvAssertFailed(const wchar_t* file, int line) { _qvlib_assert(file, line); }

}  // namespace QvLib
