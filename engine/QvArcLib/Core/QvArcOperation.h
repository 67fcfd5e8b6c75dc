// QvArcRunOperation: the failure rule of every archive operation. It runs the body and turns what
// escapes it into the error record: a QvLib::QvError keeps its code and level, exhausted memory
// (std::bad_alloc, which the allocators throw after the memory-failure hook) becomes code 4 at level
// 40, and anything else code 38 ("Unknown error.") at level 40. The answer is false in those cases.
// QvArcOutOfMemory is what archive code calls when an allocation of its own fails: it reports through
// the memory-failure hook (the alert, when the application set one) and then fails the operation with
// code 4, so nothing goes on with a null pointer even when the answer was Continue.
#pragma once

#include <new>

#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"

namespace QvArcLib {

[[noreturn]] inline void QvArcOutOfMemory() {
  _qvlib_malloc_failure();
  throw std::bad_alloc();
}

template <class Body>
bool QvArcRunOperation(QvLib::QvErrorInfo& err, Body&& body) {
  try {
    return body();
  } catch (const QvLib::QvError& e) {
    err = e;
  } catch (const std::bad_alloc&) {
    err = QvLib::QvErrorInfo(kQvArcOutOfMemory, QvLib::kQvLevelFatal);
  } catch (...) {
    err = QvLib::QvErrorInfo(kQvArcUnknownError, QvLib::kQvLevelFatal);
  }
  return false;
}

}  // namespace QvArcLib
