// The block-cipher stream beneath strong-encryption decryption: CBC over Triple DES or AES with the
// key derivation of the scheme, over a caller-owned context.
//
// DeriveKey hashes the key material with SHA-1 and stretches the digest to 40 bytes with the two HMAC
// pads (SHA-1 of 0x36.. and of 0x5C.. XORed with it); AES takes 16, 24 or 32 of them, Triple DES 24.
// pkwcrypt_update transforms a buffer in place: output never runs ahead of the input consumed, so a
// call whose input is a whole number of blocks hands all of it on (less the padding, which the call
// with the last flag checks and removes); pkwcrypt_final hands out what is pending and, encrypting,
// the PKCS#7-padded last block. Every function answers 0 or one of the error codes below.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/AESCrypt/QvAes.h"
#include "QvPipeLib/LinkNodes/PKWCrypt/QvDes.h"

namespace QvPipeLib {

enum PkwCryptAlgId : uint32_t { kPkw3Des = 0, kPkwAes128 = 1, kPkwAes192 = 2, kPkwAes256 = 3 };
enum PkwCryptOper : uint32_t { kPkwEncrypt = 0, kPkwDecrypt = 1 };

enum PkwCryptError : int {
  kPkwOk = 0,
  kPkwFinalTooMuchPending = 1,
  kPkwNoContext = 2,
  kPkwNullArgument = 3,
  kPkwBadAlgorithm = 4,
  kPkwKeySetupFailed = 6,
  kPkwBlockDecryptFailed = 7,
  kPkwBlockEncryptFailed = 8,
  kPkwPartialBlock = 9,
  kPkwOutputTooSmall = 10,
  kPkwBadPadding = 11,
};

struct _PkwCryptCtx;
using PkwBlockFunction = int (*)(_PkwCryptCtx* ctx, const unsigned char* in, unsigned char* out);

struct _PkwCryptCtx {
  uint32_t direction;  // PkwCryptOper
  uint32_t algorithm;  // PkwCryptAlgId
  unsigned char chain[16];
  uint32_t blockSize;  // 8 or 16
  uint32_t ivLength;
  unsigned char inBlock[16];
  uint32_t inFill;
  unsigned char outBlock[16];
  uint32_t outPos, outPending;  // pending output bytes are outBlock[outPos, outPos + outPending)
  union {
    aes_ctx aes;
    des3_ctx des;
  } key;
  PkwBlockFunction encryptBlock, decryptBlock;
};

int pkwcrypt_init(PkwCryptAlgId alg, const unsigned char* iv, unsigned int ivLength, const unsigned char* key,
                  unsigned int keyLength, PkwCryptOper oper, _PkwCryptCtx* ctx);
// in: *count bytes in buf; out: *count bytes produced at the start of buf.
int pkwcrypt_update(_PkwCryptCtx* ctx, unsigned int last, unsigned char* buf, unsigned int* count);
// out null: only answers in *room the bytes still to come. Otherwise writes them (the room must hold
// them, else kPkwOutputTooSmall with the count needed in *room) and wipes the context.
int pkwcrypt_final(_PkwCryptCtx* ctx, unsigned char* out, unsigned int* room);
int DeriveKey(_PkwCryptCtx* ctx, const unsigned char* material, unsigned int length);
int DecryptBlock_CBC(_PkwCryptCtx* ctx, const unsigned char* in, unsigned char* out);
int EncryptBlock_CBC(_PkwCryptCtx* ctx, const unsigned char* in, unsigned char* out);

}  // namespace QvPipeLib
