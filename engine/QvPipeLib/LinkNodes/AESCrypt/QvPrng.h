// An entropy-pool random generator over SHA-1 mixing, kept as the fallback source of random bytes.
//
// A 260-byte pool (the smallest multiple of the SHA-1 digest size that is at least 256) is refilled
// from an entropy callback; each refresh copies the pool to the output buffer, folds fresh entropy
// into the pool and mixes both, so output bytes never reveal the pool. Mixing runs one SHA-1
// compression per 20-byte position, chained so that every step depends on the one before.
#pragma once

#include <cstdint>

namespace QvPipeLib {

constexpr int kPrngPoolSize = 260;
constexpr int kPrngMinMix = 20;

// Delivers up to len bytes (at least one) into dst; answers the count.
using prng_entropy_fn = int (*)(void* context, unsigned char* dst, unsigned int len);

struct prng_ctx {
  unsigned char rbuf[kPrngPoolSize];  // pool
  unsigned char obuf[kPrngPoolSize];  // output
  uint32_t pos;                       // output position
  prng_entropy_fn entropy;
  void* entropy_ctx;
};

void prng_init(prng_entropy_fn fun, void* fun_ctx, prng_ctx* ctx);
void prng_rand(unsigned char* data, unsigned int len, prng_ctx* ctx);
void prng_end(prng_ctx* ctx);

}  // namespace QvPipeLib
