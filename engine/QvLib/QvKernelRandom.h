// Random bytes from the kernel (getrandom(2), retried when a signal cuts it short).
#pragma once

#include <cstddef>

namespace QvLib {

// Fills all n bytes; false when the call is not there or fails.
bool QvKernelRandom(unsigned char* out, size_t n);

}  // namespace QvLib
