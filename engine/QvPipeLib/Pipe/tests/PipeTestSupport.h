// Helpers shared by the pipe tests: the error record a call throws, and reproducible test data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QvLib/QvError.h"

namespace QvPipeTest {

// Runs f and answers the record of the QvError it throws ((-1, 0) when it throws none).
template <class F>
QvLib::QvErrorInfo Caught(F f) {
  try {
    f();
  } catch (const QvLib::QvError& e) {
    return QvLib::QvErrorInfo(e);
  }
  return QvLib::QvErrorInfo(-1, QvLib::kQvLevelNone);
}

// n bytes of a linear congruential sequence.
inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> v(n);
  uint32_t x = seed;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = static_cast<uint8_t>(x >> 16);
  }
  return v;
}

}  // namespace QvPipeTest
