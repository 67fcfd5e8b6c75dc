// DES (FIPS 46-3) and three-key Triple DES in encrypt-decrypt-encrypt order, for the encrypted random
// data of strong-encryption headers. A plain bit-permutation implementation: it transforms a few
// blocks per member, never the data. The decryption schedule runs the three keys in reverse with the
// directions swapped, so des3 transforms one 8-byte block in the direction it was keyed for.
#pragma once

#include <cstdint>

namespace QvPipeLib {

struct des3_ctx {
  uint64_t subkeys[3][16];  // 48-bit round keys, in the order they are applied
};

enum QvDesDirection { kDesEncrypt = 0, kDesDecrypt = 1 };

// Three 8-byte keys (parity bits ignored).
void des3key(const unsigned char key[24], int direction, des3_ctx* ctx);
// Two-key variant: key 1, key 2, key 1.
void des2key(const unsigned char key[16], int direction, des3_ctx* ctx);
void des3(const unsigned char in[8], unsigned char out[8], const des3_ctx* ctx);

// Single DES, for the known-answer tests.
void des_block(const unsigned char key[8], int direction, const unsigned char in[8], unsigned char out[8]);

}  // namespace QvPipeLib
