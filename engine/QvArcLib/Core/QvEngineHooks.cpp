// The pipeline's and archive library's failure hooks. They form the foundation's report, log it and ask
// the application's alert reporter; without a reporter they answer Continue. The reporter is read
// through QvSetAlertReporter (the foundation offers no getter), under a lock so that two hooks never
// see each other's exchange.
#include "QvArcLib/Core/QvEngineHooks.h"

#include <syslog.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"

namespace QvArcLib {
namespace {

std::mutex& ReporterLock() {
  static std::mutex m;
  return m;
}

thread_local QvLastHookReport t_last;

QvLib::QvAlertReporter CurrentReporter() {
  std::lock_guard<std::mutex> lock(ReporterLock());
  QvLib::QvAlertReporter r = QvLib::QvSetAlertReporter(nullptr);
  QvLib::QvSetAlertReporter(r);
  return r;
}

void ShowError(const char* module, bool assertion, const wchar_t* file, int line) {
  std::string report = QvHookReportText(assertion, file, line);
  t_last.module = module;
  t_last.text = report;
  syslog(LOG_ERR, "FATAL ERROR (%s) : %s", module, report.c_str());
  std::fprintf(stderr, "\nFATAL ERROR (%s):%s\n", module, report.c_str());
  std::fflush(stderr);
  QvLib::QvAlertReporter reporter = CurrentReporter();
  if (reporter == nullptr) return;  // no user interface: Continue
  if (reporter(std::string("FATAL ERROR (") + module + ")", report) == QvLib::QvAlertAnswer::kQuit) std::exit(1);
}

}  // namespace

std::string QvHookReportText(bool assertion, const wchar_t* file, int line) {
  std::string report = assertion ? "Assert" : "Unexpected API";
  report += " failure in Module: ";
  if (file != nullptr) report += QvLib::QvToUtf8(file);
  report += " Line number: ";
  report += std::to_string(line);
  return report;
}

QvLastHookReport QvLastHookReportOnThisThread() { return t_last; }

}  // namespace QvArcLib

void _qvpipelib_assert(const wchar_t* file, int line) { QvArcLib::ShowError("QvPipeLib", true, file, line); }

void _qvarclib_assert(const wchar_t* file, int line) { QvArcLib::ShowError("QvArcLib", true, file, line); }

void _qvpipelib_interpret_api_failure(const wchar_t* file, int line) {
  QvArcLib::ShowError("QvPipeLib", false, file, line);
}

int _qvlib_msgid_to_resource_id(QvLib::LibraryID, int id) { return id; }
