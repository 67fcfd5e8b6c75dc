// CRC-32 by carry-less multiplication folding.
//
// The message is treated as a polynomial and folded forward: an accumulator of 128 bits that stands d
// bits before the next data is multiplied by x^(d+32) mod P (its low half) and x^(d-32) mod P (its high
// half), in bit-reflected form, and the two products are XORed into the data d bits on. Several
// accumulators run side by side (four 128-bit lanes over 64-byte blocks with PCLMULQDQ, four 512-bit
// registers over 256-byte blocks with VPCLMULQDQ); at the end they fold into one 128-bit value whose
// CRC, taken through the table, continues over the tail. The initial register is XORed into the first
// four bytes, which is what a reflected CRC does with its start value.
#include "QvLib/QvCrc32.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace QvLib::detail {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// x^(d+32) mod P in the low 64 bits, x^(d-32) mod P in the high 64 bits (bit-reflected, shifted by 1).
constexpr long long kFold128Lo = 0x1751997d0, kFold128Hi = 0xccaa009e;
constexpr long long kFold512Lo = 0x154442bd4, kFold512Hi = 0x1c6e41596;
constexpr long long kFold2048Lo = 0x11542778a, kFold2048Hi = 0x1322d1430;

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i data) {
  __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
  __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
  return _mm_xor_si128(_mm_xor_si128(lo, hi), data);
}

__attribute__((target("pclmul,sse4.1"))) uint32_t Finish(__m128i x, const uint8_t* p, size_t n) {
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
  while (n >= 16) {
    x = Fold(x, k128, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    p += 16;
    n -= 16;
  }
  alignas(16) uint8_t rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  uint32_t reg = Crc32RawSlice16(0, rest, 16);
  return Crc32RawSlice16(reg, p, n);
}

}  // namespace

__attribute__((target("pclmul,sse4.1"))) uint32_t Crc32RawClmul(uint32_t reg, const uint8_t* p, size_t n) {
  auto load = [](const uint8_t* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); };
  __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
  __m128i x1 = load(p + 16), x2 = load(p + 32), x3 = load(p + 48);
  p += 64;
  n -= 64;
  const __m128i k512 = _mm_set_epi64x(kFold512Hi, kFold512Lo);
  while (n >= 64) {
    x0 = Fold(x0, k512, load(p));
    x1 = Fold(x1, k512, load(p + 16));
    x2 = Fold(x2, k512, load(p + 32));
    x3 = Fold(x3, k512, load(p + 48));
    p += 64;
    n -= 64;
  }
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
  __m128i x = Fold(x0, k128, x1);
  x = Fold(x, k128, x2);
  x = Fold(x, k128, x3);
  return Finish(x, p, n);
}

#define QV_AVX512 "avx512f,avx512bw,avx512vl,vpclmulqdq,pclmul,sse4.1"

namespace {

__attribute__((target(QV_AVX512))) inline __m512i Fold512(__m512i x, __m512i k, __m512i data) {
  __m512i lo = _mm512_clmulepi64_epi128(x, k, 0x00);
  __m512i hi = _mm512_clmulepi64_epi128(x, k, 0x11);
  return _mm512_ternarylogic_epi64(lo, hi, data, 0x96);
}

__attribute__((target(QV_AVX512))) inline __m512i Broadcast(long long hi, long long lo) {
  return _mm512_set_epi64(hi, lo, hi, lo, hi, lo, hi, lo);
}

}  // namespace

__attribute__((target(QV_AVX512))) uint32_t Crc32RawVpclmul(uint32_t reg, const uint8_t* p, size_t n) {
#define load(q) _mm512_loadu_si512(q)
  __m512i x0 = _mm512_xor_si512(load(p), _mm512_set_epi32(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, static_cast<int>(reg)));
  __m512i x1 = load(p + 64), x2 = load(p + 128), x3 = load(p + 192);
  p += 256;
  n -= 256;
  const __m512i k2048 = Broadcast(kFold2048Hi, kFold2048Lo);
  while (n >= 256) {
    x0 = Fold512(x0, k2048, load(p));
    x1 = Fold512(x1, k2048, load(p + 64));
    x2 = Fold512(x2, k2048, load(p + 128));
    x3 = Fold512(x3, k2048, load(p + 192));
    p += 256;
    n -= 256;
  }
  const __m512i k512 = Broadcast(kFold512Hi, kFold512Lo);
  __m512i x = Fold512(x0, k512, x1);
  x = Fold512(x, k512, x2);
  x = Fold512(x, k512, x3);
  while (n >= 64) {
    x = Fold512(x, k512, load(p));
    p += 64;
    n -= 64;
  }
  const __m128i k128 = _mm_set_epi64x(kFold128Hi, kFold128Lo);
  alignas(64) uint8_t lanes[64];
  _mm512_store_si512(lanes, x);
  auto lane = [&lanes](int i) { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes + 16 * i)); };
  __m128i y = Fold(lane(0), k128, lane(1));
  y = Fold(y, k128, lane(2));
  y = Fold(y, k128, lane(3));
  return Finish(y, p, n);
#undef load
}

#undef QV_AVX512

#else

uint32_t Crc32RawClmul(uint32_t reg, const uint8_t* p, size_t n) { return Crc32RawSlice16(reg, p, n); }
uint32_t Crc32RawVpclmul(uint32_t reg, const uint8_t* p, size_t n) { return Crc32RawSlice16(reg, p, n); }

#endif

}  // namespace QvLib::detail
