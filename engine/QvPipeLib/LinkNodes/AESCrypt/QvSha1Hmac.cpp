// SHA-1 contexts, HMAC-SHA1 and PBKDF2 (see QvSha1Hmac.h). PBKDF2 keys one HMAC context with the
// password once and copies it for every iteration, so each iteration costs the inner and outer
// compressions only.
#include "QvPipeLib/LinkNodes/AESCrypt/QvSha1Hmac.h"

#include <cstring>
#include <string.h>

#include "QvLib/QvShaCore.h"

namespace QvPipeLib {

// Hashes, authenticates and derives keys in layers: HMAC feeds its padded key block and the data
// through a SHA-1 context, and derive_key runs HMAC repeatedly. A SHA-1 context goes through
// sha1_begin, any number of sha1_hash calls, then sha1_end. An HMAC context goes through begin,
// key, data and end, with klen recording the phase; the first data call closes the key phase.
void sha1_init(sha1_ctx* ctx) { std::memset(ctx, 0, sizeof *ctx); }

void sha1_begin(sha1_ctx* ctx) {
  ctx->count[0] = ctx->count[1] = 0;
  ctx->hash[0] = 0x67452301;
  ctx->hash[1] = 0xEFCDAB89;
  ctx->hash[2] = 0x98BADCFE;
  ctx->hash[3] = 0x10325476;
  ctx->hash[4] = 0xC3D2E1F0;
}

void sha1_compile(sha1_ctx* ctx) { QvLib::QvSha1Blocks(ctx->hash, ctx->wbuf, 1); }

// A partly filled block is completed first, whole blocks are then hashed straight from data, and
// the rest waits in wbuf. With 60 bytes waiting and 100 more, 4 complete the block, 64 go directly
// and 32 are kept, matching the new count: 160 & 63 = 32.
void sha1_hash(const unsigned char* data, unsigned long len, sha1_ctx* ctx) {
  if (len == 0) return;
  uint32_t used = ctx->count[0] & 63;
  uint64_t count = (uint64_t(ctx->count[1]) << 32 | ctx->count[0]) + len;
  ctx->count[0] = static_cast<uint32_t>(count);
  ctx->count[1] = static_cast<uint32_t>(count >> 32);
  if (used != 0) {
    unsigned long take = 64 - used < len ? 64 - used : len;
    std::memcpy(ctx->wbuf + used, data, take);
    data += take;
    len -= take;
    if (used + take < 64) return;
    sha1_compile(ctx);
  }
  if (len >= 64) {
    QvLib::QvSha1Blocks(ctx->hash, data, len / 64);
    data += len & ~63ul;
    len &= 63;
  }
  if (len != 0) std::memcpy(ctx->wbuf, data, len);
}

void sha1_end(unsigned char digest[20], sha1_ctx* ctx) {
  uint64_t count = uint64_t(ctx->count[1]) << 32 | ctx->count[0];
  uint32_t used = static_cast<uint32_t>(count & 63);
  ctx->wbuf[used++] = 0x80;
  // The bit length needs the last 8 bytes of a block: 55 waiting bytes plus 0x80 just fit, while
  // 56 push the length into a second block.
  if (used > 56) {
    std::memset(ctx->wbuf + used, 0, 64 - used);
    sha1_compile(ctx);
    used = 0;
  }
  std::memset(ctx->wbuf + used, 0, 56 - used);
  uint64_t bits = count << 3;
  for (int i = 0; i < 8; ++i) ctx->wbuf[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  sha1_compile(ctx);
  for (int i = 0; i < 20; ++i) digest[i] = static_cast<uint8_t>(ctx->hash[i / 4] >> (24 - 8 * (i % 4)));
}

void sha1(unsigned char digest[20], const unsigned char* data, unsigned long len) {
  sha1_ctx c;
  sha1_begin(&c);
  sha1_hash(data, len, &c);
  sha1_end(digest, &c);
}

void hmac_sha1_init(hmac_ctx* ctx) { std::memset(ctx, 0, sizeof *ctx); }

void hmac_sha1_begin(hmac_ctx* ctx) {
  std::memset(ctx->key, 0, sizeof ctx->key);
  ctx->klen = 0;
}

int hmac_sha1_key(const unsigned char* key, unsigned long len, hmac_ctx* ctx) {
  if (ctx->klen == kHmacInData) return -1;
  // Exactly 64 key bytes stay unhashed. Pieces of 40 and 30 bytes cross the limit at 70, so the
  // stored 40 are hashed first, then the 30.
  if (ctx->klen + len > 64) {
    if (ctx->klen <= 64) {  // the key outgrows the block: hash what came so far
      sha1_begin(&ctx->ctx);
      sha1_hash(ctx->key, ctx->klen, &ctx->ctx);
    }
    sha1_hash(key, len, &ctx->ctx);
  } else {
    std::memcpy(ctx->key + ctx->klen, key, len);
  }
  ctx->klen += static_cast<uint32_t>(len);
  return 0;
}

void hmac_sha1_data(const unsigned char* data, unsigned long len, hmac_ctx* ctx) {
  if (ctx->klen != kHmacInData) {
    if (ctx->klen > 64) {
      sha1_end(ctx->key, &ctx->ctx);
      ctx->klen = 20;
    }
    // This also clears the old key bytes left behind a 20-byte digest; HMAC needs zeros there.
    std::memset(ctx->key + ctx->klen, 0, 64 - ctx->klen);
    for (auto& b : ctx->key) b ^= 0x36;
    sha1_begin(&ctx->ctx);
    sha1_hash(ctx->key, 64, &ctx->ctx);
    ctx->klen = kHmacInData;
  }
  if (len != 0) sha1_hash(data, len, &ctx->ctx);
}

void hmac_sha1_end(unsigned char* mac, unsigned long len, hmac_ctx* ctx) {
  if (ctx->klen != kHmacInData) hmac_sha1_data(nullptr, 0, ctx);
  unsigned char dig[20];
  sha1_end(dig, &ctx->ctx);
  // The key block still holds key ^ 0x36, so XOR with 0x6A turns it into key ^ 0x5C. That alters
  // the context, which needs hmac_sha1_begin and its key again before another message.
  for (auto& b : ctx->key) b ^= 0x36 ^ 0x5C;
  sha1_begin(&ctx->ctx);
  sha1_hash(ctx->key, 64, &ctx->ctx);
  sha1_hash(dig, 20, &ctx->ctx);
  sha1_end(dig, &ctx->ctx);
  std::memcpy(mac, dig, len < 20 ? len : 20);
}

void hmac_sha1(const unsigned char* key, unsigned long key_len, const unsigned char* data, unsigned long data_len,
               unsigned char* mac, unsigned long mac_len) {
  hmac_ctx c;
  hmac_sha1_begin(&c);
  hmac_sha1_key(key, key_len, &c);
  hmac_sha1_data(data, data_len, &c);
  hmac_sha1_end(mac, mac_len, &c);
}

void derive_key(const unsigned char* pwd, unsigned int pwd_len, const unsigned char* salt, unsigned int salt_len,
                unsigned int iter, unsigned char* key, unsigned int key_len) {
  hmac_ctx keyed;
  hmac_sha1_begin(&keyed);
  hmac_sha1_key(pwd, pwd_len, &keyed);
  hmac_sha1_data(nullptr, 0, &keyed);  // ends the key phase once; copies start from here
  // Blocks count from 1 and give 20 bytes each; a 66-byte request takes four and uses only 6 bytes
  // of the last.
  for (uint32_t block = 1, done = 0; done < key_len; ++block) {
    unsigned char u[20], acc[20] = {};
    unsigned char be[4] = {static_cast<unsigned char>(block >> 24), static_cast<unsigned char>(block >> 16),
                           static_cast<unsigned char>(block >> 8), static_cast<unsigned char>(block)};
    for (unsigned int j = 0; j < iter; ++j) {
      hmac_ctx c = keyed;
      if (j == 0) {
        hmac_sha1_data(salt, salt_len, &c);
        hmac_sha1_data(be, 4, &c);
      } else {
        hmac_sha1_data(u, 20, &c);
      }
      hmac_sha1_end(u, 20, &c);
      // acc gathers the XOR of every round's code, while u carries the latest one into the next
      // round.
      for (int i = 0; i < 20; ++i) acc[i] ^= u[i];
      explicit_bzero(&c, sizeof c);
    }
    unsigned int take = key_len - done < 20 ? key_len - done : 20;
    std::memcpy(key + done, acc, take);
    done += take;
  }
  explicit_bzero(&keyed, sizeof keyed);
}

}  // namespace QvPipeLib
