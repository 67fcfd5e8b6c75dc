// The Zip AES file-encryption context: AES in counter mode with a little-endian counter, encrypt-then-
// MAC with HMAC-SHA1 truncated to 10 bytes, keys derived from the password with PBKDF2 (1000
// iterations) over a salt of 8, 12 or 16 bytes.
//
// The derivation yields, in order, the AES key, the HMAC key and a 2-byte password verifier. The
// counter block starts at zero and is incremented before each block, so the first keystream block is
// the encryption of counter 1. encr_data and the HMAC half may run on two threads at once (one each),
// as the Zip AES nodes do. Nothing allocates or throws.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/AESCrypt/QvAes.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvSha1Hmac.h"

namespace QvPipeLib {

constexpr int kFcryptMaxPasswordLength = 128;
constexpr int kFcryptPasswordTooLong = -100;
constexpr int kFcryptBadMode = -101;
constexpr int kFcryptMacLength = 10;
constexpr int kFcryptVerifierLength = 2;

inline int fcrypt_salt_length(int mode) { return 4 * mode + 4; }  // 8, 12, 16
inline int fcrypt_key_length(int mode) { return 8 * mode + 8; }   // 16, 24, 32

// The salt length for an AES key of 128, 192 or 256 bits; 0 for any other size.
inline unsigned int QvAesSaltSize(unsigned short keyBits) {
  switch (keyBits) {
    case 128: return 8;
    case 192: return 12;
    case 256: return 16;
  }
  return 0;
}

struct fcrypt_ctx {
  unsigned char nonce[16];     // counter block
  unsigned char encr_bfr[16];  // keystream block
  aes_ctx encr_ctx;
  hmac_ctx auth_ctx;
  uint32_t encr_pos;  // 0 to 16
  uint32_t pwd_len;
  uint32_t mode;  // 1, 2 or 3
};

// 0, or kFcryptPasswordTooLong (> 128 bytes) / kFcryptBadMode (mode not 1 to 3), the context untouched.
int fcrypt_init(int mode, const unsigned char* pwd, unsigned int pwd_len, const unsigned char* salt,
                unsigned char pwd_ver[2], fcrypt_ctx* ctx);
// XORs the keystream into the bytes in place (encryption and decryption alike).
void encr_data(unsigned char* data, unsigned long len, fcrypt_ctx* ctx);
// The same from in to out (the same buffer, or buffers that do not overlap).
void encr_data_copy(const unsigned char* in, unsigned char* out, unsigned long len, fcrypt_ctx* ctx);
void fcrypt_encrypt(unsigned char* data, unsigned long len, fcrypt_ctx* ctx);
void fcrypt_decrypt(unsigned char* data, unsigned long len, fcrypt_ctx* ctx);
// Writes the 10-byte code, wipes the context and answers 10.
int fcrypt_end(unsigned char mac[10], fcrypt_ctx* ctx);

}  // namespace QvPipeLib
