// SHA-1 and SHA-256 compression with the x86 SHA extensions.
//
// SHA-1 runs its 80 rounds as 20 groups of four (sha1rnds4), each fed by the message words plus E, which
// sha1nexte derives from the A of four rounds before; the schedule extends four words at a time with
// sha1msg1, XOR and sha1msg2. SHA-256 keeps the state as the two halves ABEF and CDGH and runs two rounds
// per sha256rnds2; its schedule extends with sha256msg1, the words seven back (alignr) and sha256msg2.
#include "QvLib/QvShaCore.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace QvLib::detail {

#if defined(__x86_64__) || defined(__i386__)

// The unaligned load lets h, the message and the constants sit at any address.
#define QV_LOAD(q) _mm_loadu_si128(reinterpret_cast<const __m128i*>(q))

// The target attribute enables the SHA instructions for this function alone. It must run only on a
// CPU that has them, which is why QvSha1Blocks asks QvCpuHasShaNi first.
__attribute__((target("sha,sse4.1"))) void Sha1BlocksShaNi(uint32_t h[5], const uint8_t* p, size_t blocks) {
  // This mask reverses all 16 bytes, which both makes the words big-endian and puts the earliest
  // word in the top lane, where the SHA-1 instructions expect it.
  const __m128i mask = _mm_set_epi64x(0x0001020304050607LL, 0x08090a0b0c0d0e0fLL);
  // 0x1B reverses the four lanes, so A ends up on top; the same shuffle before the final store
  // undoes it.
  __m128i abcd = _mm_shuffle_epi32(QV_LOAD(h), 0x1B);
  __m128i e0 = _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0);
  __m128i e1;
// a holds the oldest four words and d the newest. The result replaces a, so the roles of m0 to m3
// rotate by one at each use.
#define QV_SCHED(a, b, c, d) a = _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(a, b), c), d)
// e0 arrives holding the state from before the previous group, whose A gives the E needed now. The
// current state is kept in e1 for the next group, so QV_EVEN and QV_ODD must strictly alternate.
#define QV_EVEN(m, f)                  \
  e0 = _mm_sha1nexte_epu32(e0, m);     \
  e1 = abcd;                           \
  abcd = _mm_sha1rnds4_epu32(abcd, e0, f)
#define QV_ODD(m, f)                   \
  e1 = _mm_sha1nexte_epu32(e1, m);     \
  e0 = abcd;                           \
  abcd = _mm_sha1rnds4_epu32(abcd, e1, f)
  for (; blocks > 0; --blocks, p += 64) {
    const __m128i abcd_save = abcd, e_save = e0;
    __m128i m0 = _mm_shuffle_epi8(QV_LOAD(p), mask), m1 = _mm_shuffle_epi8(QV_LOAD(p + 16), mask);
    __m128i m2 = _mm_shuffle_epi8(QV_LOAD(p + 32), mask), m3 = _mm_shuffle_epi8(QV_LOAD(p + 48), mask);
    // The first group adds E directly: here e0 holds a real E, not an earlier A that sha1nexte
    // would have to rotate.
    e0 = _mm_add_epi32(e0, m0);
    e1 = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e0, 0);
    QV_ODD(m1, 0);
    QV_EVEN(m2, 0);
    QV_ODD(m3, 0);
    // Words 16 to 19 are made here, just before their rounds. The last argument picks the round
    // function and constant and changes every five groups, that is every 20 rounds.
    QV_SCHED(m0, m1, m2, m3); QV_EVEN(m0, 0);
    QV_SCHED(m1, m2, m3, m0); QV_ODD(m1, 1);
    QV_SCHED(m2, m3, m0, m1); QV_EVEN(m2, 1);
    QV_SCHED(m3, m0, m1, m2); QV_ODD(m3, 1);
    QV_SCHED(m0, m1, m2, m3); QV_EVEN(m0, 1);
    QV_SCHED(m1, m2, m3, m0); QV_ODD(m1, 1);
    QV_SCHED(m2, m3, m0, m1); QV_EVEN(m2, 2);
    QV_SCHED(m3, m0, m1, m2); QV_ODD(m3, 2);
    QV_SCHED(m0, m1, m2, m3); QV_EVEN(m0, 2);
    QV_SCHED(m1, m2, m3, m0); QV_ODD(m1, 2);
    QV_SCHED(m2, m3, m0, m1); QV_EVEN(m2, 2);
    QV_SCHED(m3, m0, m1, m2); QV_ODD(m3, 3);
    QV_SCHED(m0, m1, m2, m3); QV_EVEN(m0, 3);
    QV_SCHED(m1, m2, m3, m0); QV_ODD(m1, 3);
    QV_SCHED(m2, m3, m0, m1); QV_EVEN(m2, 3);
    QV_SCHED(m3, m0, m1, m2); QV_ODD(m3, 3);
    // After the last group e0 holds the state before it. sha1nexte turns its A into the final E
    // and adds the saved E in one step, leaving e0 ready for the next block's plain addition.
    e0 = _mm_sha1nexte_epu32(e0, e_save);
    abcd = _mm_add_epi32(abcd, abcd_save);
  }
#undef QV_SCHED
#undef QV_EVEN
#undef QV_ODD
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_shuffle_epi32(abcd, 0x1B));
  h[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

__attribute__((target("sha,sse4.1"))) void Sha256BlocksShaNi(uint32_t h[8], const uint8_t* p, size_t blocks) {
  // Unlike the SHA-1 mask, this one swaps bytes within each word and leaves the words in place,
  // the earliest in the lowest lane.
  const __m128i mask = _mm_set_epi64x(0x0c0d0e0f08090a0bLL, 0x0405060700010203LL);
  __m128i tmp = _mm_shuffle_epi32(QV_LOAD(h), 0xB1);       // CDAB
  __m128i s1 = _mm_shuffle_epi32(QV_LOAD(h + 4), 0x1B);    // EFGH
  __m128i s0 = _mm_alignr_epi8(tmp, s1, 8);                // ABEF
  s1 = _mm_blend_epi16(s1, tmp, 0xF0);                     // CDGH
// sha256rnds2 uses the two low lanes of msg, so 0x0E brings the upper two down for the second
// call. After the first call s1 holds the new ABEF and s0 serves as CDGH; the second call puts the
// names right again.
#define QV_ROUNDS(m, i)                                                   \
  do {                                                                    \
    __m128i msg = _mm_add_epi32(m, QV_LOAD(&kSha256K[4 * (i)]));          \
    s1 = _mm_sha256rnds2_epu32(s1, s0, msg);                              \
    s0 = _mm_sha256rnds2_epu32(s0, s1, _mm_shuffle_epi32(msg, 0x0E));     \
  } while (0)
// With c and d holding words t-8 to t-1, shifting the pair by one word gives t-7 to t-4: words 9
// to 12 when t is 16. They must be added before sha256msg2 completes the sum.
#define QV_SCHED(a, b, c, d) \
  a = _mm_sha256msg2_epu32(_mm_add_epi32(_mm_sha256msg1_epu32(a, b), _mm_alignr_epi8(d, c, 4)), d)
  for (; blocks > 0; --blocks, p += 64) {
    const __m128i s0_save = s0, s1_save = s1;
    __m128i m0 = _mm_shuffle_epi8(QV_LOAD(p), mask), m1 = _mm_shuffle_epi8(QV_LOAD(p + 16), mask);
    __m128i m2 = _mm_shuffle_epi8(QV_LOAD(p + 32), mask), m3 = _mm_shuffle_epi8(QV_LOAD(p + 48), mask);
    QV_ROUNDS(m0, 0);
    QV_ROUNDS(m1, 1);
    QV_ROUNDS(m2, 2);
    QV_ROUNDS(m3, 3);
    // Three passes of four groups cover rounds 16 to 63; i counts groups of four rounds, so it
    // also selects the constants.
    for (int i = 4; i < 16; i += 4) {
      QV_SCHED(m0, m1, m2, m3); QV_ROUNDS(m0, i);
      QV_SCHED(m1, m2, m3, m0); QV_ROUNDS(m1, i + 1);
      QV_SCHED(m2, m3, m0, m1); QV_ROUNDS(m2, i + 2);
      QV_SCHED(m3, m0, m1, m2); QV_ROUNDS(m3, i + 3);
    }
    // The saved state is added in the ABEF and CDGH layout, so the lanes need reordering only
    // once, after the last block.
    s0 = _mm_add_epi32(s0, s0_save);
    s1 = _mm_add_epi32(s1, s1_save);
  }
#undef QV_ROUNDS
#undef QV_SCHED
  tmp = _mm_shuffle_epi32(s0, 0x1B);                   // FEBA
  s1 = _mm_shuffle_epi32(s1, 0xB1);                    // DCHG
  s0 = _mm_blend_epi16(tmp, s1, 0xF0);                 // DCBA
  s1 = _mm_alignr_epi8(s1, tmp, 8);                    // ABEF -> HGFE
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h), s0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), s1);
}

#undef QV_LOAD

#else

// On other processors these names still exist and forward to the portable code, so the dispatcher
// links unchanged.
void Sha1BlocksShaNi(uint32_t h[5], const uint8_t* p, size_t blocks) { Sha1BlocksPortable(h, p, blocks); }
void Sha256BlocksShaNi(uint32_t h[8], const uint8_t* p, size_t blocks) { Sha256BlocksPortable(h, p, blocks); }

#endif

}  // namespace QvLib::detail
