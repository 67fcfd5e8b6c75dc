// QvTuneHeapForOneRun: glibc's heap tuned for a process that builds up tens of megabytes of small
// objects and then ends.
//
// - No fast bins: freeing keeps no unsorted lists of small blocks, so a later large request does
//   not sweep (consolidate) tens of thousands of them.
// - The heap grows in 64 MiB steps, and blocks below 32 MiB (the 1 MiB read buffers too) come from
//   it instead of fresh mappings that fault in page by page every time; it is not trimmed back.
// - The grown heap asks for transparent huge pages: one fault maps 2 MiB instead of 4 KiB. Where the
//   kernel has none to give, the pages stay small and nothing else changes.
//
// Every step is a hint; a refusal leaves the default behaviour.
#include "QvToolHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

void QvTuneHeapForOneRun() {
#if defined(__GLIBC__)
  constexpr size_t kStep = size_t{64} << 20;
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  mallopt(M_MXFAST, 0);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(kStep));
  // One request past the heap's current end makes it grow by the pad now, so the advice below covers it.
  const uintptr_t before = reinterpret_cast<uintptr_t>(sbrk(0));
  if (void* p = std::malloc(256 << 10)) std::free(p);
  const uintptr_t after = reinterpret_cast<uintptr_t>(sbrk(0));
  const uintptr_t lo = (before + kHuge - 1) & ~(kHuge - 1);
  if (after > lo + kHuge) madvise(reinterpret_cast<void*>(lo), (after - lo) & ~(kHuge - 1), MADV_HUGEPAGE);
#endif
}
