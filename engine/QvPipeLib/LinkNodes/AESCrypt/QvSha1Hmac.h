// SHA-1, HMAC-SHA1 (RFC 2104) and PBKDF2-HMAC-SHA1 (RFC 2898) over caller-owned contexts: the hash
// functions beneath the Zip AES key derivation and authentication code.
//
// The SHA-1 compression is the foundation library's (SHA instructions where present). The HMAC key may
// arrive in pieces: up to 64 bytes are kept in the key block, a longer key is hashed as it arrives and
// replaced by its digest when the data begins. Nothing allocates or throws.
#pragma once

#include <cstdint>

namespace QvPipeLib {

struct sha1_ctx {
  uint32_t count[2];  // bytes fed, low then high word
  uint32_t hash[5];   // chaining values
  uint8_t wbuf[64];   // block buffer
};

void sha1_init(sha1_ctx* ctx);   // zeroes the context
void sha1_begin(sha1_ctx* ctx);  // initial chaining values, zero count
void sha1_hash(const unsigned char* data, unsigned long len, sha1_ctx* ctx);
void sha1_end(unsigned char digest[20], sha1_ctx* ctx);
void sha1_compile(sha1_ctx* ctx);  // one compression of the block buffer
void sha1(unsigned char digest[20], const unsigned char* data, unsigned long len);

constexpr uint32_t kHmacInData = 0xFFFFFFFFu;  // key length value once data has begun

struct hmac_ctx {
  uint32_t klen;    // key bytes so far, or kHmacInData
  uint8_t key[64];  // key block
  sha1_ctx ctx;
};

void hmac_sha1_init(hmac_ctx* ctx);   // zeroes everything
void hmac_sha1_begin(hmac_ctx* ctx);  // zeroes the key block and length
// Appends key bytes; -1 (bytes ignored) once data has begun, else 0.
int hmac_sha1_key(const unsigned char* key, unsigned long len, hmac_ctx* ctx);
void hmac_sha1_data(const unsigned char* data, unsigned long len, hmac_ctx* ctx);
// Writes the first len (at most 20) bytes of the code.
void hmac_sha1_end(unsigned char* mac, unsigned long len, hmac_ctx* ctx);
void hmac_sha1(const unsigned char* key, unsigned long key_len, const unsigned char* data, unsigned long data_len,
               unsigned char* mac, unsigned long mac_len);

// PBKDF2 with HMAC-SHA1; 0 iterations give zero bytes.
void derive_key(const unsigned char* pwd, unsigned int pwd_len, const unsigned char* salt, unsigned int salt_len,
                unsigned int iter, unsigned char* key, unsigned int key_len);

}  // namespace QvPipeLib
