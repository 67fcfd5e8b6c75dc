// The strong-encryption block-cipher stream (see QvPkwCrypt.h).
#include "QvPipeLib/LinkNodes/PKWCrypt/QvPkwCrypt.h"

#include <cstring>
#include <string.h>

#include "QvPipeLib/LinkNodes/AESCrypt/QvSha1Hmac.h"

namespace QvPipeLib {
namespace {

// Runs Triple DES or AES in CBC mode over a buffer in place, whatever sizes the data arrives in.
// pkwcrypt_init chooses the block functions, loads the IV into the chain and derives the key;
// pkwcrypt_update gathers input into whole blocks and returns results through HandOut;
// pkwcrypt_final reports or writes what remains. The context carries the partial input block, the
// pending output and the chain from call to call, so the pieces must come in stream order and each
// stream needs its own context.
int AesEncrypt(_PkwCryptCtx* c, const unsigned char* in, unsigned char* out) {
  return aes_encrypt_block(in, out, &c->key.aes) ? kPkwOk : kPkwBlockEncryptFailed;
}
int AesDecrypt(_PkwCryptCtx* c, const unsigned char* in, unsigned char* out) {
  return aes_decrypt_block(in, out, &c->key.aes) ? kPkwOk : kPkwBlockDecryptFailed;
}
// Serves both directions, because des3key has already built the direction into the round keys.
int DesCrypt(_PkwCryptCtx* c, const unsigned char* in, unsigned char* out) {
  des3(in, out, &c->key.des);
  return kPkwOk;
}

// Hands pending output bytes to buf[*out..] without passing the input consumed.
void HandOut(_PkwCryptCtx* c, unsigned char* buf, unsigned int consumed, unsigned int* out) {
  // Beyond consumed, buf still holds unread input. With 12 bytes consumed, 6 handed out and 16
  // pending, k is 6 and the other 10 wait.
  unsigned int k = consumed - *out < c->outPending ? consumed - *out : c->outPending;
  std::memcpy(buf + *out, c->outBlock + c->outPos, k);
  *out += k;
  c->outPos += k;
  c->outPending -= k;
}

}  // namespace

int DeriveKey(_PkwCryptCtx* ctx, const unsigned char* material, unsigned int length) {
  unsigned char h[20], pad[64], derived[40];
  sha1(h, material, length);
  for (int half = 0; half < 2; ++half) {
    std::memset(pad, half == 0 ? 0x36 : 0x5C, sizeof pad);
    // Only the first 20 of the 64 pad bytes take the digest; the rest keep the constant.
    for (int i = 0; i < 20; ++i) pad[i] ^= h[i];
    sha1(derived + 20 * half, pad, sizeof pad);
  }
  int rc = kPkwOk;
  if (ctx->algorithm == kPkw3Des) {
    des3key(derived, ctx->direction == kPkwDecrypt ? kDesDecrypt : kDesEncrypt, &ctx->key.des);
  } else {
    // Algorithm ids 1, 2 and 3 give 16, 24 and 32 bytes, so the ids must stay consecutive.
    unsigned int keyBytes = 8 * ctx->algorithm + 8;
    bool ok = ctx->direction == kPkwDecrypt ? aes_set_decrypt_key(derived, keyBytes, &ctx->key.aes)
                                            : aes_set_encrypt_key(derived, keyBytes, &ctx->key.aes);
    if (!ok) rc = kPkwKeySetupFailed;
  }
  explicit_bzero(h, sizeof h);
  explicit_bzero(pad, sizeof pad);
  explicit_bzero(derived, sizeof derived);
  return rc;
}

int DecryptBlock_CBC(_PkwCryptCtx* ctx, const unsigned char* in, unsigned char* out) {
  // The ciphertext is copied first because it becomes the next chain value, and out may be the
  // same buffer as in.
  unsigned char saved[16];
  const unsigned int bs = ctx->blockSize;
  std::memcpy(saved, in, bs);
  int rc = ctx->decryptBlock(ctx, saved, out);
  if (rc != kPkwOk) return rc;
  for (unsigned int i = 0; i < bs; ++i) out[i] ^= ctx->chain[i];
  std::memcpy(ctx->chain, saved, bs);
  return kPkwOk;
}

int EncryptBlock_CBC(_PkwCryptCtx* ctx, const unsigned char* in, unsigned char* out) {
  unsigned char x[16];
  const unsigned int bs = ctx->blockSize;
  for (unsigned int i = 0; i < bs; ++i) x[i] = in[i] ^ ctx->chain[i];
  int rc = ctx->encryptBlock(ctx, x, out);
  if (rc != kPkwOk) return rc;
  std::memcpy(ctx->chain, out, bs);
  return kPkwOk;
}

int pkwcrypt_init(PkwCryptAlgId alg, const unsigned char* iv, unsigned int ivLength, const unsigned char* key,
                  unsigned int keyLength, PkwCryptOper oper, _PkwCryptCtx* ctx) {
  if (ctx == nullptr) return kPkwNoContext;
  if (alg > kPkwAes256) return kPkwBadAlgorithm;
  if ((iv == nullptr && ivLength != 0) || (key == nullptr && keyLength != 0)) return kPkwNullArgument;
  // Comes after the argument checks, so a refused call leaves the context as it was.
  explicit_bzero(ctx, sizeof *ctx);
  ctx->direction = oper == kPkwDecrypt ? kPkwDecrypt : kPkwEncrypt;
  ctx->algorithm = alg;
  if (alg == kPkw3Des) {
    ctx->blockSize = 8;
    ctx->encryptBlock = ctx->decryptBlock = DesCrypt;
  } else {
    ctx->blockSize = 16;
    ctx->encryptBlock = AesEncrypt;
    ctx->decryptBlock = AesDecrypt;
  }
  ctx->ivLength = ivLength;
  // A short IV is filled up with the zeros set above: 12 bytes under AES leave chain[12..15] zero,
  // while Triple DES takes only the first 8.
  std::memcpy(ctx->chain, iv, ivLength < ctx->blockSize ? ivLength : ctx->blockSize);
  return DeriveKey(ctx, key, keyLength);
}

int pkwcrypt_update(_PkwCryptCtx* ctx, unsigned int last, unsigned char* buf, unsigned int* count) {
  if (ctx == nullptr) return kPkwNoContext;
  if (count == nullptr || (buf == nullptr && *count != 0)) return kPkwNullArgument;
  // The input length is saved before *count is cleared; a failing return therefore reports no
  // output, even if part of buf has been overwritten.
  const unsigned int n = *count, bs = ctx->blockSize;
  unsigned int in = 0, out = 0;
  *count = 0;
  while (in < n) {
    unsigned int take = bs - ctx->inFill < n - in ? bs - ctx->inFill : n - in;
    std::memcpy(ctx->inBlock + ctx->inFill, buf + in, take);
    ctx->inFill += take;
    in += take;
    HandOut(ctx, buf, in, &out);
    // Each input byte taken makes room for one pending byte, so the previous block has been handed
    // out by the time inBlock is full, and outBlock can be reused.
    if (ctx->inFill == bs && ctx->outPending == 0) {
      int rc = ctx->direction == kPkwDecrypt ? DecryptBlock_CBC(ctx, ctx->inBlock, ctx->outBlock)
                                             : EncryptBlock_CBC(ctx, ctx->inBlock, ctx->outBlock);
      if (rc != kPkwOk) return rc;
      ctx->inFill = 0;
      ctx->outPos = 0;
      ctx->outPending = bs;
      if (ctx->direction == kPkwDecrypt && last && in == n) {
        // If an AES block ends in 4, bytes 12 to 15 must all be 4 and 12 bytes stay pending. A
        // value of bs means the whole block is padding.
        unsigned int p = ctx->outBlock[bs - 1];
        if (p == 0 || p > bs) return kPkwBadPadding;
        for (unsigned int i = bs - p; i < bs; ++i)
          if (ctx->outBlock[i] != p) return kPkwBadPadding;
        ctx->outPending -= p;
      }
      HandOut(ctx, buf, in, &out);
    }
  }
  *count = out;
  return kPkwOk;
}

int pkwcrypt_final(_PkwCryptCtx* ctx, unsigned char* out, unsigned int* room) {
  if (ctx == nullptr) return kPkwNoContext;
  if (room == nullptr) return kPkwNullArgument;
  const unsigned int bs = ctx->blockSize;
  unsigned int needed;
  if (ctx->direction == kPkwDecrypt) {
    if (ctx->inFill != 0) return kPkwPartialBlock;
    needed = ctx->outPending;
  } else {
    if (ctx->inFill == bs) return kPkwFinalTooMuchPending;
    needed = ctx->outPending + bs;
  }
  if (out == nullptr) {
    *room = needed;
    return kPkwOk;
  }
  // Nothing in the context has changed yet, so the caller can try again with more room.
  if (*room < needed) {
    *room = needed;
    return kPkwOutputTooSmall;
  }
  std::memcpy(out, ctx->outBlock + ctx->outPos, ctx->outPending);
  unsigned int written = ctx->outPending;
  if (ctx->direction == kPkwEncrypt) {
    // With 5 bytes held under AES, pad is 11 and fills positions 5 to 15. With none held, a full
    // block of padding is added, so that decryption always finds some to remove.
    unsigned char pad = static_cast<unsigned char>(bs - ctx->inFill);
    std::memset(ctx->inBlock + ctx->inFill, pad, pad);
    int rc = EncryptBlock_CBC(ctx, ctx->inBlock, out + written);
    if (rc != kPkwOk) return rc;
    written += bs;
  }
  *room = written;
  explicit_bzero(ctx, sizeof *ctx);
  return kPkwOk;
}

}  // namespace QvPipeLib
