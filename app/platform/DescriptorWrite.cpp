// One loop over write(2).
#include "platform/DescriptorWrite.h"

#include <unistd.h>

#include <cerrno>

namespace quova {

bool writeAllToDescriptor(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // write(2) leaves errno alone when it returns 0, so it is set here; the caller would
      // otherwise report a stale error.
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace quova
