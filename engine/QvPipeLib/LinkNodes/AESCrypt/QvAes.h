// The AES block cipher (FIPS-197) over a caller-owned context, with a counter-mode bulk routine.
//
// The key schedule is expanded once, in the byte order of the standard, and serves both kernels: AES-NI
// where the CPU has it (QvLib/QvDigestCpu.h), else the table-driven 32-bit rounds of the reference
// implementation. The decryption schedule is the equivalent inverse cipher's (round keys reversed,
// InvMixColumns applied to the inner ones), which is what AESDEC expects too. Nothing allocates or
// throws; a context that is not keyed for a direction refuses to work in it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace QvPipeLib {

struct aes_ctx {
  uint32_t ks[64];  // round keys, 16 bytes each, in the standard's byte order
  uint32_t rounds;  // 10, 12 or 14
  uint32_t status;  // bit 0: keyed for encryption, bit 1: keyed for decryption
};

// The length may be given in bytes (16, 24, 32) or in bits (128, 192, 256); anything else answers
// false and leaves the context unkeyed.
bool aes_set_encrypt_key(const unsigned char* key, unsigned int length, aes_ctx* ctx);
bool aes_set_decrypt_key(const unsigned char* key, unsigned int length, aes_ctx* ctx);

// One 16-block; false (nothing written) when the context is not keyed for that direction.
bool aes_encrypt_block(const unsigned char* in, unsigned char* out, const aes_ctx* ctx);
bool aes_decrypt_block(const unsigned char* in, unsigned char* out, const aes_ctx* ctx);

// Counter mode over whole blocks: for each block the first 8 bytes of counter are incremented as a
// little-endian 64-bit integer, the counter block is encrypted and XORed into data; last_keystream
// receives the final keystream block. ctx must be keyed for encryption.
void aes_ctr_le_blocks(const aes_ctx* ctx, unsigned char counter[16], unsigned char* data, size_t blocks,
                       unsigned char last_keystream[16]);
// The same from in to out (which may be the same buffer, not partly overlapping).
void aes_ctr_le_blocks_copy(const aes_ctx* ctx, unsigned char counter[16], const unsigned char* in, unsigned char* out,
                            size_t blocks, unsigned char last_keystream[16]);

}  // namespace QvPipeLib
