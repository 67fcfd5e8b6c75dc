// A file descriptor closed when it goes out of scope, for code that walks folders with openat() and
// friends.
#pragma once

#include <unistd.h>

namespace quova {

struct ScopedFd {
  int fd = -1;
  explicit ScopedFd(int f = -1) : fd(f) {}
  ScopedFd(const ScopedFd&) = delete;
  ScopedFd& operator=(const ScopedFd&) = delete;
  ~ScopedFd() {
    if (fd >= 0) ::close(fd);
  }
  bool ok() const { return fd >= 0; }
};

}  // namespace quova
