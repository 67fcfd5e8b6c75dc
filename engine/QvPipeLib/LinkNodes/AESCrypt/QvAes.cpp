// AES: compile-time tables, key expansion and the portable rounds (see QvAes.h).
//
// The S-box is derived at compile time from its definition (multiplicative inverse in GF(2^8) and the
// affine map), and with it the four encryption and four decryption round tables of the reference code:
// each maps a state byte to its column's contribution after SubBytes and MixColumns (or their
// inverses), so a round is sixteen lookups and XORs.
#include "QvPipeLib/LinkNodes/AESCrypt/QvAes.h"

#include <array>
#include <cstring>

#include "QvLib/QvDigestCpu.h"

namespace QvPipeLib {

namespace detail {
void AesEncryptBlocksNi(const aes_ctx* ctx, const unsigned char* in, unsigned char* out, size_t blocks);
void AesDecryptBlocksNi(const aes_ctx* ctx, const unsigned char* in, unsigned char* out, size_t blocks);
void AesCtrLeNi(const aes_ctx* ctx, unsigned char counter[16], const unsigned char* in, unsigned char* out, size_t blocks,
                unsigned char last[16]);
}  // namespace detail

namespace {

constexpr uint8_t Mul(uint8_t a, uint8_t b) {
  uint8_t r = 0;
  while (b) {
    if (b & 1) r ^= a;
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
    b >>= 1;
  }
  return r;
}

struct Tables {
  uint8_t sbox[256]{}, inv[256]{};
  uint32_t te[4][256]{}, td[4][256]{};
};

constexpr uint32_t Ror(uint32_t x, int n) { return n == 0 ? x : (x >> n) | (x << (32 - n)); }

constexpr Tables MakeTables() {
  Tables t{};
  uint8_t exp[255]{}, log[256]{};
  uint8_t g = 1;
  for (int i = 0; i < 255; ++i) {  // 3 generates the multiplicative group
    exp[i] = g;
    log[g] = static_cast<uint8_t>(i);
    g = Mul(g, 3);
  }
  for (int x = 0; x < 256; ++x) {
    uint8_t invx = x == 0 ? 0 : exp[(255 - log[x]) % 255];
    uint8_t s = invx;
    uint8_t r = s;
    for (int i = 0; i < 4; ++i) {
      r = static_cast<uint8_t>((r << 1) | (r >> 7));
      s ^= r;
    }
    s ^= 0x63;
    t.sbox[x] = s;
    t.inv[s] = static_cast<uint8_t>(x);
  }
  for (int x = 0; x < 256; ++x) {
    uint8_t s = t.sbox[x], i = t.inv[x];
    uint32_t e = uint32_t(Mul(s, 2)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 | Mul(s, 3);
    uint32_t d = uint32_t(Mul(i, 14)) << 24 | uint32_t(Mul(i, 9)) << 16 | uint32_t(Mul(i, 13)) << 8 | Mul(i, 11);
    for (int k = 0; k < 4; ++k) {
      t.te[k][x] = Ror(e, 8 * k);
      t.td[k][x] = Ror(d, 8 * k);
    }
  }
  return t;
}

constexpr Tables kT = MakeTables();

inline uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

inline const uint8_t* Rk(const aes_ctx* ctx) { return reinterpret_cast<const uint8_t*>(ctx->ks); }
inline uint8_t* Rk(aes_ctx* ctx) { return reinterpret_cast<uint8_t*>(ctx->ks); }

int KeyBytes(unsigned int length) {
  switch (length) {
    case 16: case 128: return 16;
    case 24: case 192: return 24;
    case 32: case 256: return 32;
  }
  return 0;
}

// Expands the encryption schedule into w (big-endian words); answers the rounds.
int Expand(const unsigned char* key, int nk, uint32_t w[60]) {
  int rounds = nk + 6, total = 4 * (rounds + 1);
  for (int i = 0; i < nk; ++i) w[i] = Be32(key + 4 * i);
  uint32_t rcon = 1;
  for (int i = nk; i < total; ++i) {
    uint32_t t = w[i - 1];
    auto sub = [](uint32_t v) {
      return uint32_t(kT.sbox[v >> 24]) << 24 | uint32_t(kT.sbox[(v >> 16) & 0xFF]) << 16 |
             uint32_t(kT.sbox[(v >> 8) & 0xFF]) << 8 | kT.sbox[v & 0xFF];
    };
    if (i % nk == 0) {
      t = sub((t << 8) | (t >> 24)) ^ (rcon << 24);
      rcon = Mul(static_cast<uint8_t>(rcon), 2);
    } else if (nk > 6 && i % nk == 4) {
      t = sub(t);
    }
    w[i] = w[i - nk] ^ t;
  }
  return rounds;
}

// The table-driven rounds over one block, for both directions. Row k of output column j comes from
// state column j + k when encrypting (ShiftRows) and from column j - k when decrypting (its inverse);
// the round tables and the last round's box are those of the direction.
template <bool kDecrypt>
void CryptPortable(const uint32_t (&tab)[4][256], const uint8_t* box, const uint8_t* rk, int rounds,
                   const uint8_t* in, uint8_t* out) {
  constexpr auto col = [](int j, int k) { return kDecrypt ? (j + 4 - k) & 3 : (j + k) & 3; };
  uint32_t s[4];
  for (int j = 0; j < 4; ++j) s[j] = Be32(in + 4 * j) ^ Be32(rk + 4 * j);
  for (int r = 1; r < rounds; ++r) {
    rk += 16;
    uint32_t t[4];
    for (int j = 0; j < 4; ++j)
      t[j] = tab[0][s[j] >> 24] ^ tab[1][(s[col(j, 1)] >> 16) & 0xFF] ^ tab[2][(s[col(j, 2)] >> 8) & 0xFF] ^
             tab[3][s[col(j, 3)] & 0xFF] ^ Be32(rk + 4 * j);
    for (int j = 0; j < 4; ++j) s[j] = t[j];
  }
  rk += 16;
  for (int j = 0; j < 4; ++j) {
    const uint32_t v = uint32_t(box[s[j] >> 24]) << 24 | uint32_t(box[(s[col(j, 1)] >> 16) & 0xFF]) << 16 |
                       uint32_t(box[(s[col(j, 2)] >> 8) & 0xFF]) << 8 | box[s[col(j, 3)] & 0xFF];
    PutBe32(out + 4 * j, v ^ Be32(rk + 4 * j));
  }
}

void EncryptPortable(const uint8_t* rk, int rounds, const uint8_t* in, uint8_t* out) {
  CryptPortable<false>(kT.te, kT.sbox, rk, rounds, in, out);
}

void DecryptPortable(const uint8_t* rk, int rounds, const uint8_t* in, uint8_t* out) {
  CryptPortable<true>(kT.td, kT.inv, rk, rounds, in, out);
}

uint32_t InvMixColumn(uint32_t w) {
  const auto& td = kT.td;
  const uint8_t* S = kT.sbox;
  return td[0][S[w >> 24]] ^ td[1][S[(w >> 16) & 0xFF]] ^ td[2][S[(w >> 8) & 0xFF]] ^ td[3][S[w & 0xFF]];
}

}  // namespace

bool aes_set_encrypt_key(const unsigned char* key, unsigned int length, aes_ctx* ctx) {
  if (ctx == nullptr) return false;
  ctx->status = 0;  // unkeyed in both directions until this set-up succeeds
  int nk = KeyBytes(length) / 4;
  if (nk == 0 || key == nullptr) return false;
  uint32_t w[60];
  int rounds = Expand(key, nk, w);
  for (int i = 0; i < 4 * (rounds + 1); ++i) PutBe32(Rk(ctx) + 4 * i, w[i]);
  ctx->rounds = static_cast<uint32_t>(rounds);
  ctx->status |= 1;
  return true;
}

bool aes_set_decrypt_key(const unsigned char* key, unsigned int length, aes_ctx* ctx) {
  if (ctx == nullptr) return false;
  ctx->status = 0;  // unkeyed in both directions until this set-up succeeds
  int nk = KeyBytes(length) / 4;
  if (nk == 0 || key == nullptr) return false;
  uint32_t w[60];
  int rounds = Expand(key, nk, w);
  for (int r = 0; r <= rounds; ++r)
    for (int c = 0; c < 4; ++c) {
      uint32_t v = w[4 * (rounds - r) + c];
      if (r != 0 && r != rounds) v = InvMixColumn(v);
      PutBe32(Rk(ctx) + 16 * r + 4 * c, v);
    }
  ctx->rounds = static_cast<uint32_t>(rounds);
  ctx->status |= 2;
  return true;
}

bool aes_encrypt_block(const unsigned char* in, unsigned char* out, const aes_ctx* ctx) {
  if (ctx == nullptr || !(ctx->status & 1)) return false;
  if (QvLib::QvCpuHasAesNi())
    detail::AesEncryptBlocksNi(ctx, in, out, 1);
  else
    EncryptPortable(Rk(ctx), static_cast<int>(ctx->rounds), in, out);
  return true;
}

bool aes_decrypt_block(const unsigned char* in, unsigned char* out, const aes_ctx* ctx) {
  if (ctx == nullptr || !(ctx->status & 2)) return false;
  if (QvLib::QvCpuHasAesNi())
    detail::AesDecryptBlocksNi(ctx, in, out, 1);
  else
    DecryptPortable(Rk(ctx), static_cast<int>(ctx->rounds), in, out);
  return true;
}

void aes_ctr_le_blocks(const aes_ctx* ctx, unsigned char counter[16], unsigned char* data, size_t blocks,
                       unsigned char last_keystream[16]) {
  aes_ctr_le_blocks_copy(ctx, counter, data, data, blocks, last_keystream);
}

void aes_ctr_le_blocks_copy(const aes_ctx* ctx, unsigned char counter[16], const unsigned char* in, unsigned char* out,
                            size_t blocks, unsigned char last_keystream[16]) {
  if (blocks == 0) return;
  if (QvLib::QvCpuHasAesNi()) {
    detail::AesCtrLeNi(ctx, counter, in, out, blocks, last_keystream);
    return;
  }
  for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
    for (int i = 0; i < 8 && ++counter[i] == 0; ++i) {
    }
    EncryptPortable(Rk(ctx), static_cast<int>(ctx->rounds), counter, last_keystream);
    for (int i = 0; i < 16; ++i) out[i] = in[i] ^ last_keystream[i];
  }
}

}  // namespace QvPipeLib
