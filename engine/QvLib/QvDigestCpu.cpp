// CPU feature detection for the accelerated kernels (see QvDigestCpu.h).
#include "QvLib/QvDigestCpu.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace QvLib {
namespace {

// Flags start false and stay so on other processors or when cpuid leaf 1 is unavailable. Each one
// combines the instruction set itself with what its kernel also uses, so vpclmul is never set
// without clmul.
struct Features {
  bool clmul = false, vpclmul = false, shani = false, aesni = false;
  Features() {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return;
    const bool sse41 = c & (1u << 19), pclmul = c & (1u << 1), aes = c & (1u << 25), osxsave = c & (1u << 27);
    unsigned b7 = 0, c7 = 0;
    // Without leaf 7, b7 and c7 remain 0 and the SHA and AVX-512 tests below come out false.
    if (__get_cpuid_max(0, nullptr) >= 7) __cpuid_count(7, 0, a, b7, c7, d);
    clmul = sse41 && pclmul;
    aesni = sse41 && aes;
    shani = sse41 && (b7 & (1u << 29));
    // AVX-512 needs the OS to save the opmask and ZMM state (XCR0 bits 1, 2, 5, 6, 7).
    bool zmmState = false;
    // xgetbv is an invalid instruction unless the system has enabled OSXSAVE, so that bit is
    // tested first.
    if (osxsave) {
      unsigned lo, hi;
      __asm__("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
      // 0xE6 is 2 + 4 + 32 + 64 + 128, and all five bits must be set.
      zmmState = (lo & 0xE6) == 0xE6;
    }
    const bool avx512 = (b7 & (1u << 16)) && (b7 & (1u << 30)) && (b7 & (1u << 31));
    vpclmul = clmul && zmmState && avx512 && (c7 & (1u << 10));
#endif
  }
};

const Features& Cpu() {
  // Initialisation of a local static is thread-safe, so concurrent first callers share one
  // detection.
  static const Features f;
  return f;
}

bool EnvForced() {
  const char* v = std::getenv("QV_PORTABLE_CRYPTO");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

std::atomic<bool> g_forced{EnvForced()};

}  // namespace

// Relaxed order suffices because the flag publishes no other data; queries load it afresh, so a
// change affects later choices of kernel.
void QvCpuForcePortable(bool on) { g_forced.store(on, std::memory_order_relaxed); }
bool QvCpuPortableForced() { return g_forced.load(std::memory_order_relaxed); }

bool QvCpuHasClmul() { return !QvCpuPortableForced() && Cpu().clmul; }
bool QvCpuHasVpclmul() { return !QvCpuPortableForced() && Cpu().vpclmul; }
bool QvCpuHasShaNi() { return !QvCpuPortableForced() && Cpu().shani; }
bool QvCpuHasAesNi() { return !QvCpuPortableForced() && Cpu().aesni; }

}  // namespace QvLib
