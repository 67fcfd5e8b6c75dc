// The public setter of the failure hooks' alert. The foundation's hooks call one reporter of their own
// type; this unit keeps the application's reporter and installs a forwarder to it.
#include "qvengine/QvEngineAlerts.h"

#include <atomic>
#include <mutex>

#include "QvLib/QvHooks.h"

namespace {

std::atomic<QvEngineAlertReporter> g_reporter{nullptr};

QvLib::QvAlertAnswer Forward(const std::string& title, const std::string& text) {
  QvEngineAlertReporter reporter = g_reporter.load();
  if (reporter == nullptr) return QvLib::QvAlertAnswer::kContinue;
  return reporter(title, text) == QvEngineAlertAnswer::kQuit ? QvLib::QvAlertAnswer::kQuit
                                                             : QvLib::QvAlertAnswer::kContinue;
}

}  // namespace

QvEngineAlertReporter QvSetEngineAlertReporter(QvEngineAlertReporter reporter) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  QvEngineAlertReporter previous = g_reporter.exchange(reporter);
  QvLib::QvSetAlertReporter(reporter != nullptr ? &Forward : nullptr);
  return previous;
}
