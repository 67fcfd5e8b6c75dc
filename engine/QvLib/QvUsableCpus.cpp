// The affinity set is read on first use; a failed query falls back to the machine's core count.
#include "QvLib/QvUsableCpus.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace QvLib {

unsigned QvUsableCpus() {
  static const unsigned n = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
      return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
  }();
  return n;
}

}  // namespace QvLib
