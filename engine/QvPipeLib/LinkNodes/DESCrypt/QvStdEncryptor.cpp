// The traditional Zip encryption nodes (see QvStdEncryptor.h).
#include "QvPipeLib/LinkNodes/DESCrypt/QvStdEncryptor.h"


#include <cstring>
#include <string.h>

#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvKernelRandom.h"
#include "QvLib/QvSingleton.h"
#include "QvLib/QvString.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvNarrowPassword.h"
#include "QvPipeLib/LinkNodes/DESCrypt/QvPng.h"

namespace QvPipeLib {
namespace {

// Each node carries one cipher state from the password through the 12-byte header into the data,
// so the order of calls matters. The encryptor is keyed by Reset, then makes its header, then
// runs; the data is encrypted with the keys the header left behind. The decryptor needs Reset,
// SetHeaderInfo and a successful ValidatePassword before its run. A node without usable keys
// throws instead of passing data on: 7030 when encrypting, 7014 when decrypting.
constexpr const wchar_t* kEncUnit = L"src/QvPipeLib/LinkNodes/QvStdEncrypt";
constexpr const wchar_t* kDecUnit = L"src/QvPipeLib/LinkNodes/QvStdDecrypt";

// Keys from the password's UTF-8 bytes; false when the password has no value.
bool KeyWith(QvZipKeys& keys, const QvLib::QvString& password) {
  QvNarrowPassword narrow(password);
  if (!narrow.HasValue()) return false;
  QvZipCipher::Key(keys, narrow.Data(), narrow.Size());
  // The narrow copy of the password is wiped as soon as the keys are made from it.
  narrow.Wipe();
  return true;
}

}  // namespace

QvStdEncryptor::QvStdEncryptor(const QvLib::QvString& password, unsigned int check,
                               QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvCryptoLink(queue1, queue2), m_pPng(&QvLib::QvSingleton<QvPng>::Instance()), m_pCrcTable(QvLib::QvCrc32Table()) {
  Reset(password, check);
}

QvStdEncryptor::QvStdEncryptor(const QvLib::QvString& password, unsigned int check)
    : m_pPng(&QvLib::QvSingleton<QvPng>::Instance()), m_pCrcTable(QvLib::QvCrc32Table()) {
  Reset(password, check);
}

// explicit_bzero is used because a plain memset of an object about to die may be optimized away.
QvStdEncryptor::~QvStdEncryptor() { explicit_bzero(&m_keys, sizeof m_keys); }

void QvStdEncryptor::Reset(const QvLib::QvString& password, unsigned int check) {
  QvCryptoLink::Reset();
  m_check = check;
  // Without a password value m_keyed stays false, and operator() refuses to run.
  m_keyed = KeyWith(m_keys, password);
  if (!m_keyed) _qvlib_assert(kEncUnit, __LINE__);
}

bool QvStdEncryptor::GetEncryptionHeaderData(unsigned char* buffer, unsigned int size) {
  if (buffer == nullptr || size < static_cast<unsigned int>(kStdHeaderSize)) return false;
  unsigned char header[kStdHeaderSize];
  if (!QvLib::QvKernelRandom(header, 11)) {
    // The numbers have 30 bits, so the shift by 22 keeps the top 8.
    for (int i = 0; i < 11; ++i) header[i] = static_cast<unsigned char>(m_pPng->RanArrNext() >> 22);
    m_pPng->BurnSomeRandomNumbers();
    m_pPng->RanStart(static_cast<int>(m_pPng->RanArrNext() & 0xFFFFFFF));
  }
  // For a check value of 0x12345678 the last plain byte is 0x12, the one ValidatePassword
  // compares.
  header[11] = static_cast<unsigned char>(m_check >> 24);
  // Encrypting in the local array moves m_keys past the header, and the caller's buffer receives
  // only encrypted bytes.
  QvZipCipher::Encrypt(m_keys, header, kStdHeaderSize);
  std::memcpy(buffer, header, kStdHeaderSize);
  return true;
}

void QvStdEncryptor::operator()() {
  BindInput(kEncUnit, __LINE__);
  if (!m_keyed || m_pPng == nullptr) {
    _qvlib_assert(kEncUnit, __LINE__);
    m_Out.FinalizeNoThrow();
    throw QvLib::QvFatalError(7030);
  }
  TransformBuffersInPlace([this](unsigned char* p, unsigned long n) { QvZipCipher::Encrypt(m_keys, p, n); });
}

QvStdDecryptor::QvStdDecryptor(unsigned int check, QvLib::QvThreadedMsgQueue& queue1,
                               QvLib::QvThreadedMsgQueue& queue2)
    : QvCryptoLink(queue1, queue2), m_pCrcTable(QvLib::QvCrc32Table()) {
  Reset(check);
}

QvStdDecryptor::QvStdDecryptor(unsigned int check) : m_pCrcTable(QvLib::QvCrc32Table()) { Reset(check); }

QvStdDecryptor::~QvStdDecryptor() { explicit_bzero(&m_keys, sizeof m_keys); }

void QvStdDecryptor::Reset(unsigned int check) {
  QvCryptoLink::Reset();
  m_check = check;
  m_headerLength = 0;
  m_passwordOK = false;
  // Puts the fixed start values back, which drops the keys of the last password.
  m_keys = QvZipKeys();
  std::memset(m_header, 0, sizeof m_header);
}

void QvStdDecryptor::SetHeaderInfo(const char* header, unsigned int length) {
  if (header == nullptr || length != static_cast<unsigned int>(kStdHeaderSize)) {
    _qvlib_assert(kDecUnit, __LINE__);
    return;
  }
  std::memcpy(m_header, header, kStdHeaderSize);
  m_headerLength = length;
}

bool QvStdDecryptor::ValidatePassword(const QvLib::QvString& password) {
  // Cleared first, so that each early return leaves the node unable to run.
  m_passwordOK = false;
  if (m_headerLength != static_cast<unsigned int>(kStdHeaderSize)) {
    _qvlib_assert(kDecUnit, __LINE__);
    return false;
  }
  if (!KeyWith(m_keys, password)) return false;
  unsigned char copy[kStdHeaderSize];
  // Decrypting works in place, so it gets a copy; m_header stays encrypted and another password
  // can be tried.
  std::memcpy(copy, m_header, kStdHeaderSize);
  QvZipCipher::Decrypt(m_keys, copy, kStdHeaderSize);
  // A match on one byte does not prove the password right: about one wrong password in 256 matches
  // too.
  m_passwordOK = copy[11] == static_cast<unsigned char>(m_check >> 24);
  return m_passwordOK;
}

void QvStdDecryptor::operator()() {
  BindInput(kDecUnit, __LINE__);
  if (!m_passwordOK) {
    _qvlib_assert(kDecUnit, __LINE__);
    m_Out.FinalizeNoThrow();
    throw QvLib::QvSevereError(7014);
  }
  m_passwordOK = false;  // one run per validation: the keys move on with the data
  // The keys already stand after the header, so the data must begin with the first byte behind it.
  TransformBuffersInPlace([this](unsigned char* p, unsigned long n) { QvZipCipher::Decrypt(m_keys, p, n); });
}

}  // namespace QvPipeLib
