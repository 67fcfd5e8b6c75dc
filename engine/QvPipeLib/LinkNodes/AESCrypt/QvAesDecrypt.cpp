// Zip AES decryption node (see QvAesDecrypt.h).
//
// Remaining = stored size - salt - verifier counts the ciphertext and the code. Each read takes at
// most one chunk; the bytes of it that lie within the member's last 10 bytes go to the stored code,
// the others are ciphertext: a helper job decrypts them piece by piece from the input straight into
// the output, while this thread feeds the same input bytes to the HMAC (both only read the input). The output buffer is handed
// downstream only after the job that fills it has ended, and the input is consumed only after that.
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesDecrypt.h"

#include <algorithm>
#include <cstring>
#include <string.h>

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvString.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvNarrowPassword.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {
namespace {
constexpr const wchar_t* kUnit = L"src/QvPipeLib/LinkNodes/QvAesDecrypt";
}  // namespace

QvAesDecrypt::QvAesDecrypt(long long storedSize, QvLib::QvThreadedMsgQueue& queue1,
                           QvLib::QvThreadedMsgQueue& queue2)
    : QvAesDecryptor(queue1, queue2) {
  Reset(storedSize);
}

QvAesDecrypt::QvAesDecrypt(long long storedSize) { Reset(storedSize); }

QvAesDecrypt::~QvAesDecrypt() { explicit_bzero(&m_ctx, sizeof m_ctx); }

void QvAesDecrypt::Reset(long long storedSize) {
  QvCryptoLink::Reset();
  m_storedSize = storedSize;
  m_keyBits = 0;
  m_saltLength = m_verifierLength = 0;
  m_passwordOK = m_authMatched = m_authDone = false;
  std::memset(m_salt, 0, sizeof m_salt);
  std::memset(m_verifier, 0, sizeof m_verifier);
  explicit_bzero(&m_ctx, sizeof m_ctx);
}

unsigned int QvAesDecrypt::GetSALTSize() const { return QvAesSaltSize(m_keyBits); }

void QvAesDecrypt::SetSALTInfo(const char* salt, unsigned int length) {
  unsigned int want = QvAesSaltSize(m_keyBits);
  if (want == 0 || salt == nullptr || length != want) {
    _qvlib_assert(kUnit, __LINE__);
    return;
  }
  std::memcpy(m_salt, salt, length);
  m_saltLength = length;
}

void QvAesDecrypt::SetPwVerifierInfo(const char* verifier, unsigned int length) {
  if (verifier == nullptr || length != 2) {
    _qvlib_assert(kUnit, __LINE__);
    return;
  }
  std::memcpy(m_verifier, verifier, 2);
  m_verifierLength = 2;
}

bool QvAesDecrypt::ValidatePassword(const QvLib::QvString& password) {
  m_passwordOK = false;
  const unsigned int salt = QvAesSaltSize(m_keyBits);
  if (salt == 0 || m_saltLength != salt || m_verifierLength != 2) {
    _qvlib_assert(kUnit, __LINE__);
    return false;
  }
  QvNarrowPassword narrow(password);
  if (!narrow.HasValue()) return false;
  unsigned char derived[2];
  explicit_bzero(&m_ctx, sizeof m_ctx);
  int rc = fcrypt_init(static_cast<int>(salt / 4 - 1), narrow.Data(), narrow.Size(), m_salt, derived, &m_ctx);
  narrow.Wipe();
  if (rc != 0) {
    _qvlib_assert(kUnit, __LINE__);  // a password longer than 128 bytes cannot be keyed
    return false;
  }
  m_passwordOK = derived[0] == m_verifier[0] && derived[1] == m_verifier[1];
  return m_passwordOK;
}

void QvAesDecrypt::operator()() {
  BindInput(kUnit, __LINE__);
  if (!m_passwordOK) {  // never decrypt with an unkeyed or wrongly keyed context
    _qvlib_assert(kUnit, __LINE__);
    m_Out.FinalizeNoThrow();
    throw QvLib::QvSevereError(7014);
  }
  m_passwordOK = false;  // one run per validation
  m_authDone = m_authMatched = false;
  long long remaining = m_storedSize - static_cast<long long>(m_saltLength) - static_cast<long long>(m_verifierLength);
  unsigned char stored[kFcryptMacLength];
  unsigned int storedLength = 0;
  try {
    while (remaining > 0) {
      unsigned char* p;
      unsigned long want = static_cast<unsigned long>(std::min<long long>(remaining, static_cast<long long>(kChunk)));
      unsigned long n = m_In.ReadQueue(p, want, 0);
      if (n == 0) break;
      long long before = remaining;
      remaining -= static_cast<long long>(n);
      unsigned long cipher = before > kFcryptMacLength
                                 ? static_cast<unsigned long>(std::min<long long>(static_cast<long long>(n), before - kFcryptMacLength))
                                 : 0;
      unsigned long code = n - cipher;
      std::memcpy(stored + storedLength, p + cipher, code);
      storedLength += static_cast<unsigned int>(code);
      for (unsigned long done = 0; done < cipher;) {
        // A WriteQueue that must queue the held buffer would hand on bytes the job still writes.
        QvPipeBuffer* held = m_Out.GetPipeBuffer();
        if (held == nullptr || held->Room() < cipher - done) m_worker.Wait();
        unsigned char* q;
        unsigned long room = m_Out.WriteQueue(q, cipher - done, 1);
        m_Out.WriteSkip(room);  // the buffer stays held until the job that fills it has ended
        const unsigned char* src = p + done;
        m_worker.Start([this, q, src, room] { encr_data_copy(src, q, room, &m_ctx); });
        done += room;
      }
      if (cipher != 0) hmac_sha1_data(p, cipher, &m_ctx.auth_ctx);  // beside the job on the same bytes
      m_worker.Wait();  // the job reads the input buffer, which the next read may hand back upstream
      m_In.ReadSkip(n);
    }
    unsigned char mac[kFcryptMacLength];
    if (fcrypt_end(mac, &m_ctx) != kFcryptMacLength) _qvlib_assert(kUnit, __LINE__);
    m_authMatched = remaining == 0 && storedLength == kFcryptMacLength && std::memcmp(mac, stored, kFcryptMacLength) == 0;
    m_authDone = true;
    m_Out.Finalize();
  } catch (...) {
    m_worker.Wait();
    explicit_bzero(&m_ctx, sizeof m_ctx);
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
