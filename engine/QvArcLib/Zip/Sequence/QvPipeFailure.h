// The one way a pipe's thread body ends: the add, copy and extract pipes run their work on a thread of
// their own, where no exception may escape, and record how it failed for the waiting stage to raise.
// Memory exhaustion is 7001, a QvError keeps its code and level, anything else is 7030.
#pragma once

#include <new>

#include "QvLib/QvError.h"

namespace QvArcLib {

// Runs body; on failure stores the failure in error (left untouched on success) and answers false.
template <class Body>
bool ZipRunRecordingFailure(Body&& body, QvLib::QvErrorInfo& error) {
  try {
    body();
    return true;
  } catch (const std::bad_alloc&) {
    error = QvLib::QvErrorInfo(7001, QvLib::kQvLevelFatal);
  } catch (const QvLib::QvError& e) {
    error = QvLib::QvErrorInfo(e);
  } catch (...) {
    error = QvLib::QvErrorInfo(7030, QvLib::kQvLevelFatal);
  }
  return false;
}

}  // namespace QvArcLib
