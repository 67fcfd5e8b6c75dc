// QvArcRunOperation: the failure rule of every archive operation. It runs the body and turns what
// escapes it into the error record: a QvLib::QvError keeps its code and level, exhausted memory
// (std::bad_alloc, which the allocators throw after the memory-failure hook) becomes code 4 at level
// 40, and anything else code 38 ("Unknown error.") at level 40. The answer is false in those cases.
#pragma once

#include <new>

#include "QvArcLib/Core/QvArcTypes.h"
#include "QvLib/QvError.h"

namespace QvArcLib {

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
