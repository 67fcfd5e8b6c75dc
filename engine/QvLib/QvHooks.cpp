// The failure hooks: one report builder and one output path for assertions, failed system calls and
// exhausted memory. The report goes to syslog and standard error; the alert reporter (the application's
// modal alert) decides between going on and ending the process.
#include "QvLib/QvHooks.h"

#include <syslog.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "QvLib/QvUTF.h"

namespace QvLib {
namespace {

std::atomic<QvAlertReporter> g_reporter{nullptr};
std::atomic<unsigned long> g_reports{0};

void Report(const char* library, const std::string& report) {
  g_reports.fetch_add(1);
  syslog(LOG_ERR, "FATAL ERROR (%s) : %s", library, report.c_str());
  {
    static std::mutex out;
    std::lock_guard<std::mutex> lock(out);
    std::fprintf(stderr, "\nFATAL ERROR (%s):%s\n", library, report.c_str());
    std::fflush(stderr);
  }
  QvAlertReporter reporter = g_reporter.load();
  if (reporter == nullptr) return;
  std::string title = std::string("FATAL ERROR (") + library + ")";
  if (reporter(title, report) == QvAlertAnswer::kQuit) std::exit(1);
}

std::string FileReport(const char* kind, const wchar_t* file, int line) {
  std::string report = kind;
  report += " failure in Module: ";
  if (file != nullptr) report += QvToUtf8(file);
  report += " Line number: ";
  report += std::to_string(line);
  return report;
}

}  // namespace

QvAlertReporter QvSetAlertReporter(QvAlertReporter reporter) { return g_reporter.exchange(reporter); }

unsigned long QvHookReportCount() { return g_reports.load(); }

}  // namespace QvLib

void _qvlib_assert(const wchar_t* file, int line) {
  QvLib::Report("QvLib", QvLib::FileReport("Assert", file, line));
}

void _qvlib_interpret_api_failure(const wchar_t* file, int line) {
  QvLib::Report("QvLib", QvLib::FileReport("Unexpected API", file, line));
}

void _qvlib_malloc_failure() {
  // Built without allocating much: memory is short here.
  static const char kReport[] =
      "Assert failure in Module: There is not enough memory available for Quova to continue.Please close "
      "some of your other applications or free up some memory another way before trying to run Quova "
      "again. Line number: 0";
  QvLib::g_reports.fetch_add(1);
  syslog(LOG_ERR, "FATAL ERROR (%s) : %s", "QvArcLib", kReport);
  std::fprintf(stderr, "\nFATAL ERROR (QvArcLib):%s\n", kReport);
  QvLib::QvAlertReporter reporter = QvLib::g_reporter.load();
  if (reporter != nullptr && reporter("FATAL ERROR (QvArcLib)", kReport) == QvLib::QvAlertAnswer::kQuit)
    std::exit(1);
}
