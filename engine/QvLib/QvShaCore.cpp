// Portable SHA-1 and SHA-256 compression and the kernel choice (see QvShaCore.h).
//
// Both keep a 16-word rolling message schedule and run the rounds in the straightforward order of the
// standard; the compiler unrolls them.
#include "QvLib/QvShaCore.h"

#include "QvLib/QvDigestCpu.h"

namespace QvLib {
namespace {

// Both rotations need n between 1 and 31: with n = 0 one of the shifts would be by 32, which is
// undefined for a 32-bit value.
inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
// Building the word from single bytes works at any alignment and on any host byte order: 00 00 01
// 02 gives 258. The casts come before the shifts so that a high first byte is not shifted into the
// sign bit of an int.
inline uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}



}  // namespace

namespace detail {

// Indexed by round number here and loaded four at a time by the SHA-NI kernel, so the order
// matters. The extern declaration in the header gives this const array external linkage.
const uint32_t kSha256K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

void Sha1BlocksPortable(uint32_t h[5], const uint8_t* p, size_t blocks) {
  for (; blocks > 0; --blocks, p += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = Be32(p + 4 * i);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
    for (int t = 0; t < 80; ++t) {
      uint32_t wt;
      if (t < 16) {
        wt = w[t];
      } else {
        // The ring holds the last 16 words, so adding 13 modulo 16 reaches the word three back. At
        // t = 16 the slots are 13, 8, 2 and 0; slot 0 still holds word 0 and is overwritten only
        // after it has been read.
        wt = Rol(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
        w[t & 15] = wt;
      }
      uint32_t f, k;
      if (t < 20) {
        f = (b & c) | (~b & d);
        k = 0x5A827999;
      } else if (t < 40) {
        f = b ^ c ^ d;
        k = 0x6ED9EBA1;
      } else if (t < 60) {
        f = (b & c) | (b & d) | (c & d);
        k = 0x8F1BBCDC;
      } else {
        f = b ^ c ^ d;
        k = 0xCA62C1D6;
      }
      // The new A needs all five old values, so it waits in tmp while the others move down from e
      // to b.
      uint32_t tmp = Rol(a, 5) + f + e + k + wt;
      e = d;
      d = c;
      c = Rol(b, 30);
      b = a;
      a = tmp;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
  }
}

void Sha256BlocksPortable(uint32_t h[8], const uint8_t* p, size_t blocks) {
  for (; blocks > 0; --blocks, p += 64) {
    uint32_t w[16];
    for (int i = 0; i < 16; ++i) w[i] = Be32(p + 4 * i);
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int t = 0; t < 64; ++t) {
      uint32_t wt;
      if (t < 16) {
        wt = w[t];
      } else {
        // These are the words 15 and 2 back: slots 1 and 14 at t = 16. The word 7 back is in slot
        // 9, and the one 16 back sits in the slot about to be replaced.
        uint32_t w15 = w[(t + 1) & 15], w2 = w[(t + 14) & 15];
        uint32_t s0 = Ror(w15, 7) ^ Ror(w15, 18) ^ (w15 >> 3);
        uint32_t s1 = Ror(w2, 17) ^ Ror(w2, 19) ^ (w2 >> 10);
        wt = w[t & 15] + s0 + w[(t + 9) & 15] + s1;
        w[t & 15] = wt;
      }
      uint32_t S1 = Ror(e, 6) ^ Ror(e, 11) ^ Ror(e, 25);
      uint32_t ch = (e & f) ^ (~e & g);
      uint32_t t1 = hh + S1 + ch + kSha256K[t] + wt;
      uint32_t S0 = Ror(a, 2) ^ Ror(a, 13) ^ Ror(a, 22);
      uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
      uint32_t t2 = S0 + maj;
      // The moves run from hh down to a because each one takes its neighbour's old value; e must
      // read d before d is replaced.
      hh = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    h[0] += a;
    h[1] += b;
    h[2] += c;
    h[3] += d;
    h[4] += e;
    h[5] += f;
    h[6] += g;
    h[7] += hh;
  }
}

}  // namespace detail

void QvSha1Blocks(uint32_t h[5], const uint8_t* p, size_t blocks) {
  if (blocks == 0) return;
  // Both kernels take and leave h in the same word order, so callers see no difference between
  // them.
  if (QvCpuHasShaNi())
    detail::Sha1BlocksShaNi(h, p, blocks);
  else
    detail::Sha1BlocksPortable(h, p, blocks);
}

void QvSha256Blocks(uint32_t h[8], const uint8_t* p, size_t blocks) {
  if (blocks == 0) return;
  if (QvCpuHasShaNi())
    detail::Sha256BlocksShaNi(h, p, blocks);
  else
    detail::Sha256BlocksPortable(h, p, blocks);
}

}  // namespace QvLib
