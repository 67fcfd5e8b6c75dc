// malloc with the engine's out-of-memory rule (see QvMalloc.h).
#include "QvLib/QvMalloc.h"

#include <cstdlib>
#include <new>

#include "QvLib/QvHooks.h"

namespace QvLib {

void* QvMalloc(unsigned long n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) {
    _qvlib_malloc_failure();
    throw std::bad_alloc();
  }
  return p;
}

void QvFree(void* p) { std::free(p); }

}  // namespace QvLib
