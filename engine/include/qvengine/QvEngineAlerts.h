// The alert of the engine's failure hooks. A failed assertion, a failed system call or exhausted memory
// inside the engine is logged and then shown through the reporter the application sets here, which
// answers Continue or Quit (Quit ends the process with status 1). With no reporter the engine logs the
// report and continues; after exhausted memory the running operation fails with code 4.
#pragma once

#include <string>

#include "qvengine/QvExport.h"

enum class QvEngineAlertAnswer { kContinue, kQuit };

// Shows a modal alert with title ("FATAL ERROR (<module>)") and report text; called on the failing
// thread, possibly from several threads at once.
using QvEngineAlertReporter = QvEngineAlertAnswer (*)(const std::string& title, const std::string& text);

// Sets the reporter (null: none) and answers the previous one. Thread-safe.
QV_EXPORT QvEngineAlertReporter QvSetEngineAlertReporter(QvEngineAlertReporter reporter);
