// Run-time choice between the accelerated and the portable digest and cipher kernels.
//
// The CRC-32, SHA-1, SHA-256 and AES code asks these functions once per call which kernel to use: the
// CPU features come from cpuid (read once), and a process-wide switch forces the portable kernels so
// that tests and benchmarks can exercise both paths on the same machine. The environment variable
// QV_PORTABLE_CRYPTO=1 sets the switch at start-up.
#pragma once

namespace QvLib {

bool QvCpuHasClmul();    // PCLMULQDQ with SSE4.1
bool QvCpuHasVpclmul();  // VPCLMULQDQ with AVX-512 (F, BW, VL)
bool QvCpuHasShaNi();    // SHA extensions with SSE4.1
bool QvCpuHasAesNi();    // AES-NI with SSE4.1

// When on, every feature query above answers false.
void QvCpuForcePortable(bool on);
bool QvCpuPortableForced();

}  // namespace QvLib
