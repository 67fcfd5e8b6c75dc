// QvAesDecrypt: decrypts and authenticates a Zip AES member's data.
//
// The owner sets the key size from the member's AES extra field, passes the salt and the password
// verifier that precede the data, and calls ValidatePassword, which derives the keys and compares the
// verifier. The node reads the ciphertext and the 10-byte code that ends the member (gathered whole
// also when it arrives split over two reads) and hands on the plaintext; IsAuthenticationOK tells the
// result after the run. The HMAC runs on the node's thread, the keystream of the previous piece on a
// helper thread beside it. A damaged member is no exception: it decrypts and fails the check.
#pragma once

#include "QvPipeLib/LinkNodes/AESCrypt/QvAesEncryptor.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoWorker.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvFileCrypt.h"

namespace QvPipeLib {

class QvAesDecrypt : public QvAesDecryptor {
 public:
  static constexpr unsigned long kChunk = 524288;

  QvAesDecrypt(long long storedSize, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  explicit QvAesDecrypt(long long storedSize);  // without message queues (tests, tools)
  ~QvAesDecrypt() override;

  void Reset(long long storedSize) override;
  unsigned short GetKeySize() const override { return m_keyBits; }
  void SetKeySize(unsigned short keyBits) override { m_keyBits = keyBits; }
  unsigned int GetSALTSize() const override;
  unsigned int GetPwVerifierSize() const override { return kFcryptVerifierLength; }
  bool IsAuthenticationOK() const override { return m_authDone && m_authMatched; }
  unsigned int GetMacSize() const override { return kFcryptMacLength; }
  void SetSALTInfo(const char* salt, unsigned int length) override;
  void SetPwVerifierInfo(const char* verifier, unsigned int length) override;
  bool ValidatePassword(const QvLib::QvString& password) override;
  int GetEncryptionHeaderSize() const override { return static_cast<int>(GetSALTSize() + 2); }
  void operator()() override;

 private:
  long long m_storedSize = 0;
  unsigned short m_keyBits = 0;
  unsigned int m_saltLength = 0, m_verifierLength = 0;
  bool m_passwordOK = false, m_authMatched = false, m_authDone = false;
  unsigned char m_salt[16] = {};
  unsigned char m_verifier[2] = {};
  fcrypt_ctx m_ctx;
  QvCryptoWorker m_worker;
};

}  // namespace QvPipeLib
