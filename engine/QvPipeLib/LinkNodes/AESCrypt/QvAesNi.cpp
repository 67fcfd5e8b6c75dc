// AES with the AES-NI instructions: single blocks and counter mode eight blocks at a time, so that the
// AESENC latency of one block hides behind the others. Counter mode reads one buffer and writes
// another (or the same), so a node can encrypt straight into its output. The round keys are the byte-order schedule of
// QvAes.cpp, loaded as they are.
#include "QvPipeLib/LinkNodes/AESCrypt/QvAes.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace QvPipeLib::detail {

#if defined(__x86_64__) || defined(__i386__)

// Only functions marked with this attribute are compiled for AES-NI and SSE4.1, so the rest of the
// program needs no such flags. Calling one on a CPU without these instructions faults, so the
// caller has to check the CPU first.
#define QV_AESNI __attribute__((target("aes,sse4.1")))

namespace {

// Loads rounds + 1 keys, at most 15 for 14 rounds, which is why each caller declares k[15]. The
// loads are unaligned because ks is only a uint32_t array.
QV_AESNI inline void LoadKeys(const aes_ctx* ctx, __m128i* k) {
  const auto* p = reinterpret_cast<const __m128i*>(ctx->ks);
  for (unsigned i = 0; i <= ctx->rounds; ++i) k[i] = _mm_loadu_si128(p + i);
}

}  // namespace

QV_AESNI void AesEncryptBlocksNi(const aes_ctx* ctx, const unsigned char* in, unsigned char* out, size_t blocks) {
  __m128i k[15];
  LoadKeys(ctx, k);
  const unsigned rounds = ctx->rounds;
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), k[0]);
    for (unsigned r = 1; r < rounds; ++r) b = _mm_aesenc_si128(b, k[r]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_aesenclast_si128(b, k[rounds]));
  }
}

// ctx must hold the decryption schedule: its keys are already reversed, so this loop walks them
// forwards just as encryption does.
QV_AESNI void AesDecryptBlocksNi(const aes_ctx* ctx, const unsigned char* in, unsigned char* out, size_t blocks) {
  __m128i k[15];
  LoadKeys(ctx, k);
  const unsigned rounds = ctx->rounds;
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), k[0]);
    for (unsigned r = 1; r < rounds; ++r) b = _mm_aesdec_si128(b, k[r]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_aesdeclast_si128(b, k[rounds]));
  }
}

QV_AESNI void AesCtrLeNi(const aes_ctx* ctx, unsigned char counter[16], const unsigned char* in, unsigned char* out,
                         size_t blocks, unsigned char last[16]) {
  __m128i k[15];
  LoadKeys(ctx, k);
  const unsigned rounds = ctx->rounds;
  uint64_t lo, hi;
  __builtin_memcpy(&lo, counter, 8);
  __builtin_memcpy(&hi, counter + 8, 8);
  // Stays zero when blocks is 0, and last is then overwritten with zeros; encr_data_copy therefore
  // calls the bulk routine only for at least one whole block.
  __m128i ks = _mm_setzero_si128();
  while (blocks >= 8) {
    __m128i b[8];
    // The counter is incremented before use: with lo at 5 the eight blocks take 6 to 13, and lo
    // ends at 13. hi never changes, as no carry leaves the low 8 bytes.
    for (int j = 0; j < 8; ++j)
      b[j] = _mm_xor_si128(_mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo + 1 + j)), k[0]);
    lo += 8;
    for (unsigned r = 1; r < rounds; ++r)
      for (int j = 0; j < 8; ++j) b[j] = _mm_aesenc_si128(b[j], k[r]);
    for (int j = 0; j < 8; ++j) {
      b[j] = _mm_aesenclast_si128(b[j], k[rounds]);
      // The input is loaded before the store to the same offset, so in and out may be the same
      // buffer.
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * j));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * j), _mm_xor_si128(x, b[j]));
    }
    ks = b[7];
    in += 128;
    out += 128;
    blocks -= 8;
  }
  // Takes the 0 to 7 blocks left over: 19 blocks run as two groups of eight and three singles.
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    ++lo;
    __m128i b = _mm_xor_si128(_mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo)), k[0]);
    for (unsigned r = 1; r < rounds; ++r) b = _mm_aesenc_si128(b, k[r]);
    b = _mm_aesenclast_si128(b, k[rounds]);
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_xor_si128(x, b));
    ks = b;
  }
  // The counter goes back as the last value used, not the next one, so a following call continues
  // without a gap or a repeat.
  __builtin_memcpy(counter, &lo, 8);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(last), ks);
}

#undef QV_AESNI

#else

// On other processors these do nothing and leave the output and counter untouched, so the
// table-driven rounds have to do the work there.
void AesEncryptBlocksNi(const aes_ctx*, const unsigned char*, unsigned char*, size_t) {}
void AesDecryptBlocksNi(const aes_ctx*, const unsigned char*, unsigned char*, size_t) {}
void AesCtrLeNi(const aes_ctx*, unsigned char*, const unsigned char*, unsigned char*, size_t, unsigned char*) {}

#endif

}  // namespace QvPipeLib::detail
