// The error id a call throws, for tests that expect a QvError: 0 when the call returns normally.
#pragma once

#include <functional>

#include "QvLib/QvError.h"

namespace qvtest {

inline int ErrorId(const std::function<void()>& f) {
  try {
    f();
  } catch (const QvLib::QvError& e) {
    return e.GetID();
  }
  return 0;
}

}  // namespace qvtest
