// CPU feature detection for the accelerated kernels (see QvDigestCpu.h).
#include "QvLib/QvDigestCpu.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace QvLib {
namespace {

struct Features {
  bool clmul = false, vpclmul = false, shani = false, aesni = false;
  Features() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    bool sse41 = __builtin_cpu_supports("sse4.1");
    clmul = sse41 && __builtin_cpu_supports("pclmul");
    aesni = sse41 && __builtin_cpu_supports("aes");
    shani = sse41 && __builtin_cpu_supports("sha");
    vpclmul = clmul && __builtin_cpu_supports("vpclmulqdq") && __builtin_cpu_supports("avx512f") &&
              __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#endif
  }
};

const Features& Cpu() {
  static const Features f;
  return f;
}

bool EnvForced() {
  const char* v = std::getenv("QV_PORTABLE_CRYPTO");
  return v != nullptr && std::strcmp(v, "1") == 0;
}

std::atomic<bool> g_forced{EnvForced()};

}  // namespace

void QvCpuForcePortable(bool on) { g_forced.store(on, std::memory_order_relaxed); }
bool QvCpuPortableForced() { return g_forced.load(std::memory_order_relaxed); }

bool QvCpuHasClmul() { return !QvCpuPortableForced() && Cpu().clmul; }
bool QvCpuHasVpclmul() { return !QvCpuPortableForced() && Cpu().vpclmul; }
bool QvCpuHasShaNi() { return !QvCpuPortableForced() && Cpu().shani; }
bool QvCpuHasAesNi() { return !QvCpuPortableForced() && Cpu().aesni; }

}  // namespace QvLib
