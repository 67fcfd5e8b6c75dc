// The number of threads the calling process has now (its entries in /proc/self/task), for tests that
// check that threads were ended and joined rather than only told to stop. ThreadSanitizer adds a
// thread of its own once the process first starts one, so a test takes its baseline from
// BaselineThreads, which starts and joins a thread before it counts.
#pragma once

#include <dirent.h>

#include <thread>

namespace qvtest {

inline int LiveThreads() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
  }
  return n;
}

inline int BaselineThreads() {
  std::thread([] {}).join();
  return LiveThreads();
}

}  // namespace qvtest
