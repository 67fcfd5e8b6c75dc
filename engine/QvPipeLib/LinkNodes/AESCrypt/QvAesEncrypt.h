// QvAesEncrypt: encrypts a member's compressed data with Zip AES (AE-1/AE-2 members).
//
// Reset draws a fresh salt from the process's random source and derives the keys and the password
// verifier from the password's UTF-8 bytes; the owner writes GetEncryptionHeaderData (salt, verifier)
// in front of the member's data. The node's output is the ciphertext followed by the 10-byte
// authentication code. The keystream runs on the node's thread, the HMAC of the previous pieces on a
// helper thread beside it, so the two halves of a chunk overlap.
#pragma once

#include "QvPipeLib/LinkNodes/AESCrypt/QvAesEncryptor.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoWorker.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvFileCrypt.h"

namespace QvPipeLib {

class QvRandomData;

class QvAesEncrypt : public QvAesEncryptor {
 public:
  static constexpr unsigned long kChunk = 524288;

  QvAesEncrypt(const QvLib::QvString& password, unsigned short keyBits, QvLib::QvThreadedMsgQueue& queue1,
               QvLib::QvThreadedMsgQueue& queue2);
  // Without message queues (tests, tools).
  QvAesEncrypt(const QvLib::QvString& password, unsigned short keyBits);
  ~QvAesEncrypt() override;

  void Reset(const QvLib::QvString& password, unsigned short keyBits) override;
  unsigned int GetSaltSize() const override;
  unsigned int GetPwVerifierSize() const override { return kFcryptVerifierLength; }
  unsigned int GetMacSize() const override { return kFcryptMacLength; }
  bool GetEncryptionHeaderData(unsigned char* buffer, unsigned int size) override;
  int GetEncryptionHeaderSize() const override { return static_cast<int>(GetSaltSize() + 2); }
  void operator()() override;

 private:
  QvRandomData* m_pRandom;
  unsigned short m_keyBits = 0;
  unsigned char m_salt[16] = {};
  unsigned char m_verifier[2] = {};
  fcrypt_ctx m_ctx;
  bool m_keyed = false;
  QvCryptoWorker m_worker{2};  // the next HMAC job waits beside the running one
};

}  // namespace QvPipeLib
