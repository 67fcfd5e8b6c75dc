// The Zip AES file-encryption context (see QvFileCrypt.h). Whole keystream blocks go through the bulk
// counter-mode routine of QvAes; a partial block at either end goes byte by byte through the saved
// keystream block, so any split of the data gives the same bytes.
#include "QvPipeLib/LinkNodes/AESCrypt/QvFileCrypt.h"

#include <cstring>
#include <string.h>

namespace QvPipeLib {

static_assert(sizeof(fcrypt_ctx) == 468, "the Zip AES context layout");

int fcrypt_init(int mode, const unsigned char* pwd, unsigned int pwd_len, const unsigned char* salt,
                unsigned char pwd_ver[2], fcrypt_ctx* ctx) {
  // Both checks come before any write, so a refused call leaves ctx and pwd_ver as they were.
  if (pwd_len > kFcryptMaxPasswordLength) return kFcryptPasswordTooLong;
  if (mode < 1 || mode > 3) return kFcryptBadMode;
  const unsigned key_len = static_cast<unsigned>(fcrypt_key_length(mode));
  unsigned char kbuf[2 * 32 + 2];
  // One derivation yields the cipher key, the HMAC key and the 2 verifier bytes, in that order:
  // with 32-byte keys, bytes 0-31, 32-63 and 64-65, which fills kbuf exactly.
  derive_key(pwd, pwd_len, salt, static_cast<unsigned>(fcrypt_salt_length(mode)), 1000, kbuf, 2 * key_len + 2);
  ctx->mode = static_cast<uint32_t>(mode);
  ctx->pwd_len = pwd_len;
  // 16 marks the saved keystream block as used up, so the first byte makes a new one.
  ctx->encr_pos = 16;
  std::memset(ctx->nonce, 0, sizeof ctx->nonce);
  std::memset(ctx->encr_bfr, 0, sizeof ctx->encr_bfr);
  ctx->encr_ctx.status = 0;
  aes_set_encrypt_key(kbuf, key_len, &ctx->encr_ctx);
  hmac_sha1_begin(&ctx->auth_ctx);
  hmac_sha1_key(kbuf + key_len, key_len, &ctx->auth_ctx);
  pwd_ver[0] = kbuf[2 * key_len];
  pwd_ver[1] = kbuf[2 * key_len + 1];
  explicit_bzero(kbuf, sizeof kbuf);
  return 0;
}

void encr_data(unsigned char* data, unsigned long len, fcrypt_ctx* ctx) { encr_data_copy(data, data, len, ctx); }

void encr_data_copy(const unsigned char* in, unsigned char* out, unsigned long len, fcrypt_ctx* ctx) {
  unsigned long i = 0;
  uint32_t pos = ctx->encr_pos;
  while (i < len) {
    if (pos == 16) {
      unsigned long whole = (len - i) / 16;
      if (whole != 0) {
        // pos stays 16 here, because the block saved in encr_bfr has been spent. From a fresh
        // context, 40 bytes take two blocks in bulk, then 8 bytes from a third, leaving pos at 8
        // for the next call.
        aes_ctr_le_blocks_copy(&ctx->encr_ctx, ctx->nonce, in + i, out + i, whole, ctx->encr_bfr);
        i += whole * 16;
        continue;
      }
      // Increments the first 8 bytes as a little-endian number, carrying only while a byte wraps
      // to 0: FF 00 becomes 00 01. This must match the bulk routine's counting, or the keystream
      // would depend on how the data is split.
      for (int j = 0; j < 8 && ++ctx->nonce[j] == 0; ++j) {
      }
      aes_encrypt_block(ctx->nonce, ctx->encr_bfr, &ctx->encr_ctx);
      pos = 0;
    }
    out[i] = in[i] ^ ctx->encr_bfr[pos++];
    ++i;
  }
  ctx->encr_pos = pos;
}

void fcrypt_encrypt(unsigned char* data, unsigned long len, fcrypt_ctx* ctx) {
  encr_data(data, len, ctx);
  hmac_sha1_data(data, len, &ctx->auth_ctx);
}

void fcrypt_decrypt(unsigned char* data, unsigned long len, fcrypt_ctx* ctx) {
  // The HMAC covers the ciphertext, so it has to run before the data is decrypted in place;
  // fcrypt_encrypt hashes afterwards for the same reason.
  hmac_sha1_data(data, len, &ctx->auth_ctx);
  encr_data(data, len, ctx);
}

int fcrypt_end(unsigned char mac[10], fcrypt_ctx* ctx) {
  hmac_sha1_end(mac, kFcryptMacLength, &ctx->auth_ctx);
  // The wipe takes the keys with it, so the context needs fcrypt_init before it is used again.
  explicit_bzero(ctx, sizeof *ctx);
  return kFcryptMacLength;
}

}  // namespace QvPipeLib
