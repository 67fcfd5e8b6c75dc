// QvKernelRandom: see QvKernelRandom.h.
#include "QvLib/QvKernelRandom.h"

#include <sys/random.h>

#include <cerrno>

namespace QvLib {

bool QvKernelRandom(unsigned char* out, size_t n) {
  while (n > 0) {
    ssize_t got = getrandom(out, n, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace QvLib
