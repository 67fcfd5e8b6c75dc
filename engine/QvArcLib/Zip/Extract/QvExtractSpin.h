// QvExtractSpin: a short spin before a blocking wait. The extraction's hand-overs (owner to stage,
// stage to stage, stage to decoding worker and back) come every few microseconds while a many-file
// archive flows; a consumer that polls briefly before it sleeps takes the next item without a sleep
// and without the producer having to wake it, which is most of the cost of a hand-over.
#pragma once

#include <thread>

namespace QvArcLib {

inline void QvCpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#else
  std::this_thread::yield();
#endif
}

// Polls ready() for a few tens of microseconds; answers its last value. The caller then blocks as
// usual when it is still false.
template <class Ready>
bool QvSpinBriefly(Ready ready) {
  constexpr int kSpins = 1024;
  for (int i = 0; i < kSpins; ++i) {
    if (ready()) return true;
    QvCpuRelax();
  }
  return ready();
}

}  // namespace QvArcLib
