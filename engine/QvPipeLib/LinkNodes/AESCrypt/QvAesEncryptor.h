// The interfaces of the Zip AES nodes, through which the Zip format tells them apart from the other
// crypto nodes (dynamic_cast) and sets them up per member.
#pragma once

#include "QvPipeLib/LinkNodes/AESCrypt/QvCryptoLink.h"

namespace QvPipeLib {

class QvAesEncryptor : public QvCryptoLink {
 public:
  using QvCryptoLink::QvCryptoLink;
  using QvCryptoLink::Reset;
  // New password and key bits (128, 192 or 256): keys the node with a fresh salt.
  virtual void Reset(const QvLib::QvString& password, unsigned short keyBits) = 0;
  virtual int64_t GetEncryptedStreamSize() { return m_i64BytesOut; }
  virtual unsigned int GetSaltSize() const = 0;
  virtual unsigned int GetPwVerifierSize() const = 0;
  virtual unsigned int GetMacSize() const = 0;
};

class QvAesDecryptor : public QvCryptoLink {
 public:
  using QvCryptoLink::QvCryptoLink;
  using QvCryptoLink::Reset;
  // The member's stored data size: salt, verifier, ciphertext and authentication code.
  virtual void Reset(long long storedSize) = 0;
  virtual int64_t GetDecryptedStreamSize() { return m_i64BytesOut; }
  virtual unsigned short GetKeySize() const = 0;
  virtual void SetKeySize(unsigned short keyBits) = 0;
  virtual unsigned int GetSALTSize() const = 0;
  virtual unsigned int GetPwVerifierSize() const = 0;
  // True only after a complete run whose computed code equalled the stored one.
  virtual bool IsAuthenticationOK() const = 0;
  virtual unsigned int GetMacSize() const = 0;
  virtual void SetSALTInfo(const char* salt, unsigned int length) = 0;
  virtual void SetPwVerifierInfo(const char* verifier, unsigned int length) = 0;
};

}  // namespace QvPipeLib
