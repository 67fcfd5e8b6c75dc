// QvPkwDecrypt: decrypts Zip members written with strong encryption keyed by a password (AES-128,
// AES-192 or AES-256 data; the header's random data may be Triple DES).
//
// The owner passes the member's IV (or none: then CRC-32 and uncompressed size make it) and its
// decryption header, which SetHeaderInfo parses through a bounded reader and refuses when any field
// does not fit or breaks its rule. ValidatePassword decrypts the random data with a key derived from
// the password (bad padding shows a wrong one), derives the session key from the IV and the random
// data, and checks the CRC-32 that ends the decrypted validation data; the data's CBC chain continues
// from there. The call operator decrypts the data in place and hands it on, removing the padding.
#pragma once

#include <vector>

#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoLink.h"
#include "QvPipeLib/LinkNodes/PKWCrypt/QvPkwCrypt.h"

namespace QvPipeLib {

class QvPkwDecryptor : public QvCryptoLink {
 public:
  using QvCryptoLink::QvCryptoLink;
  using QvCryptoLink::Reset;
  // CRC-32, uncompressed size and compressed size of the member.
  virtual void Reset(unsigned int crc, long long uncompressedSize, long long compressedSize) = 0;
  virtual int64_t GetDecryptedStreamSize() { return m_i64BytesOut; }
  virtual void SetIVInfo(const char* iv, unsigned short length) = 0;
  virtual bool SetHeaderInfo(const char* header, unsigned int length) = 0;
};

class QvPkwDecrypt : public QvPkwDecryptor {
 public:
  QvPkwDecrypt(unsigned int crc, long long uncompressedSize, long long compressedSize, QvLib::QvThreadedMsgQueue& queue1,
               QvLib::QvThreadedMsgQueue& queue2);
  QvPkwDecrypt(unsigned int crc, long long uncompressedSize, long long compressedSize);  // without queues
  ~QvPkwDecrypt() override;

  void Reset(unsigned int crc, long long uncompressedSize, long long compressedSize) override;
  void SetIVInfo(const char* iv, unsigned short length) override;
  bool SetHeaderInfo(const char* header, unsigned int length) override;
  bool ValidatePassword(const QvLib::QvString& password) override;
  void operator()() override;
  void FreeData();

  // Header fields, for the owner's reports.
  unsigned short AlgorithmId() const { return m_algId; }
  unsigned short KeyBits() const { return m_keyBits; }
  unsigned short Flags() const { return m_flags; }

 private:
  bool CheckPassword(const QvLib::QvString& password);
  long long DataSize() const;
  PkwCryptAlgId DataAlgorithm() const;

  std::vector<unsigned char> m_iv, m_random, m_validation;
  unsigned short m_flags = 0, m_algId = 0, m_keyBits = 0;
  unsigned int m_crc = 0, m_headerLength = 0;
  long long m_compressedSize = 0, m_uncompressedSize = 0;
  bool m_headerOK = false, m_passwordOK = false, m_ivStored = false, m_ivSet = false;
  _PkwCryptCtx m_ctx;
};

}  // namespace QvPipeLib
