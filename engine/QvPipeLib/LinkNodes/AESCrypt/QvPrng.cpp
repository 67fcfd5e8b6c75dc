// The entropy-pool generator (see QvPrng.h).
#include "QvPipeLib/LinkNodes/AESCrypt/QvPrng.h"

#include <cstring>
#include <string.h>

#include "QvPipeLib/LinkNodes/AESCrypt/QvSha1Hmac.h"

namespace QvPipeLib {
namespace {

// Turns callback entropy into output bytes through two buffers: Refresh copies rbuf to obuf, folds
// new entropy into rbuf and mixes both. prng_init seeds and mixes the pool, prng_rand hands out
// obuf and refreshes when pos reaches 260, and prng_end wipes the context, callback included, so
// prng_init must run again before further use.
void Mix(unsigned char* buf) {
  sha1_ctx c;
  for (int i = 0; i < kPrngPoolSize; i += 20) {
    // At i = 0 the chaining value is the pool's last 20 bytes. The block wraps as well: at i = 240
    // it takes 20 bytes from the end and 44 from the start.
    std::memcpy(c.hash, buf + (i != 0 ? i : kPrngPoolSize) - 20, 20);
    int len = kPrngPoolSize - i;
    std::memcpy(c.wbuf, buf + i, len > 64 ? 64 : len);
    if (len < 64) std::memcpy(c.wbuf + len, buf, 64 - len);
    sha1_compile(&c);
    std::memcpy(buf + i, c.hash, 20);
  }
  explicit_bzero(&c, sizeof c);
}

void Refresh(prng_ctx* ctx) {
  std::memcpy(ctx->obuf, ctx->rbuf, kPrngPoolSize);
  // A zero or negative count is simply asked again, so the callback must deliver eventually or
  // this never ends.
  for (int i = 0; i < kPrngPoolSize;) {
    int got = ctx->entropy(ctx->entropy_ctx, ctx->rbuf + i, static_cast<unsigned>(kPrngPoolSize - i));
    i += got > 0 ? got : 0;
  }
  for (int i = 0; i < kPrngPoolSize; ++i) ctx->rbuf[i] ^= static_cast<unsigned char>(~ctx->obuf[i]);
  Mix(ctx->rbuf);
  Mix(ctx->obuf);
}

}  // namespace

void prng_init(prng_entropy_fn fun, void* fun_ctx, prng_ctx* ctx) {
  std::memset(ctx, 0, sizeof *ctx);
  ctx->entropy = fun;
  ctx->entropy_ctx = fun_ctx;
  Refresh(ctx);
  for (int i = 0; i < kPrngMinMix; ++i) Mix(ctx->rbuf);
  Refresh(ctx);
}

void prng_rand(unsigned char* data, unsigned int len, prng_ctx* ctx) {
  while (len > 0) {
    if (ctx->pos == kPrngPoolSize) {
      Refresh(ctx);
      ctx->pos = 0;
    }
    unsigned int take = kPrngPoolSize - ctx->pos < len ? kPrngPoolSize - ctx->pos : len;
    std::memcpy(data, ctx->obuf + ctx->pos, take);
    data += take;
    len -= take;
    ctx->pos += take;
  }
}

void prng_end(prng_ctx* ctx) { explicit_bzero(ctx, sizeof *ctx); }

}  // namespace QvPipeLib
