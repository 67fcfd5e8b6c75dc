// The analytics library's own log: one file a day in the library's folder ("tallyport_yyyy-MM-dd.log"),
// emptied when the process first opens it, one flushed line per call:
//   " [yyyy-MM-dd HH:mm:ss TAG]message\n"
// Lines are written only when logging is on and the level admits them (trace 1 .. debug 4).
#pragma once

#include "TpExported.h"

namespace Tallyport {

enum LOGLEVEL { kLogTrace = 1, kLogError = 2, kLogWarning = 3, kLogDebug = 4 };

TP_EXPORTED void ConfigLog(bool enabled, LOGLEVEL level);
TP_EXPORTED void LogTrace(const wchar_t* format, ...);
TP_EXPORTED void LogError(const wchar_t* format, ...);
TP_EXPORTED void LogWarning(const wchar_t* format, ...);
TP_EXPORTED void LogDebug(const wchar_t* format, ...);

// Closes the open log file so that the next line opens the file of the current day (tests only).
void ResetLogForTesting();

}  // namespace Tallyport
