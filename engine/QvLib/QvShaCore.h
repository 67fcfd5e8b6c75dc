// The SHA-1 and SHA-256 block compression functions (FIPS 180-4), shared by the digest classes and the
// cipher code.
//
// Each compresses whole 64-byte blocks straight from the caller's memory into the chaining words. The
// dispatching forms use the CPU's SHA instructions where present (and not forced off, QvDigestCpu.h),
// the portable forms are plain C++.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QvLib {

void QvSha1Blocks(uint32_t h[5], const uint8_t* p, size_t blocks);
void QvSha256Blocks(uint32_t h[8], const uint8_t* p, size_t blocks);

namespace detail {
extern const uint32_t kSha256K[64];  // the SHA-256 round constants
void Sha1BlocksPortable(uint32_t h[5], const uint8_t* p, size_t blocks);
void Sha1BlocksShaNi(uint32_t h[5], const uint8_t* p, size_t blocks);
void Sha256BlocksPortable(uint32_t h[8], const uint8_t* p, size_t blocks);
void Sha256BlocksShaNi(uint32_t h[8], const uint8_t* p, size_t blocks);
}  // namespace detail

}  // namespace QvLib
