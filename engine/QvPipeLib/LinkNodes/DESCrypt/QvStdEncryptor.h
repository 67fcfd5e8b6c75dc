// The traditional Zip encryption nodes: QvStdEncryptor encrypts a member being added and makes its
// 12-byte encryption header, QvStdDecryptor checks a password against a member's header and decrypts
// the member.
//
// The check value is the member's CRC-32, or its DOS time shifted left by 16 when the sizes and CRC
// follow the data in a data descriptor; only its top byte is used (the header's last plain byte). The
// header's 11 random bytes come from getrandom(2) (QvPng when the kernel lacks it). Data is
// transformed in place in the upstream buffer, which is then handed downstream without a copy. Both
// nodes count the bytes they emit.
#pragma once

#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoLink.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvZipCipher.h"

namespace QvPipeLib {

class QvPng;

constexpr int kStdHeaderSize = 12;

class QvStdEncryptor : public QvCryptoLink {
 public:
  QvStdEncryptor(const QvLib::QvString& password, unsigned int check, QvLib::QvThreadedMsgQueue& queue1,
                 QvLib::QvThreadedMsgQueue& queue2);
  QvStdEncryptor(const QvLib::QvString& password, unsigned int check);  // without message queues
  ~QvStdEncryptor() override;

  using QvCryptoLink::Reset;
  void Reset(const QvLib::QvString& password, unsigned int check);
  virtual int64_t GetEncryptedStreamSize() { return m_i64BytesOut; }
  // Makes the header and advances the keys through it: call once, after Reset, before the run.
  bool GetEncryptionHeaderData(unsigned char* buffer, unsigned int size) override;
  int GetEncryptionHeaderSize() const override { return kStdHeaderSize; }
  void operator()() override;

 private:
  QvPng* m_pPng;
  const unsigned int* m_pCrcTable;
  unsigned int m_check = 0;
  QvZipKeys m_keys;
  bool m_keyed = false;
};

class QvStdDecryptor : public QvCryptoLink {
 public:
  QvStdDecryptor(unsigned int check, QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2);
  explicit QvStdDecryptor(unsigned int check);  // without message queues
  ~QvStdDecryptor() override;

  using QvCryptoLink::Reset;
  void Reset(unsigned int check);
  virtual int64_t GetDecryptedStreamSize() { return m_i64BytesOut; }
  virtual void SetHeaderInfo(const char* header, unsigned int length);
  // Starts from the initial keys each time; on success the keys stand after the header.
  bool ValidatePassword(const QvLib::QvString& password) override;
  int GetEncryptionHeaderSize() const override { return kStdHeaderSize; }
  void operator()() override;

 private:
  const unsigned int* m_pCrcTable;
  unsigned int m_check = 0;
  unsigned int m_headerLength = 0;
  bool m_passwordOK = false;
  QvZipKeys m_keys;
  unsigned char m_header[kStdHeaderSize] = {};
};

}  // namespace QvPipeLib
