// Zip AES encryption node (see QvAesEncrypt.h).
//
// Per chunk of up to 512 KiB read from upstream, piece by piece as the output has room: the keystream
// is XORed from the input straight into the output, beside the helper job that is still hashing the
// previous piece, and a new helper job then feeds exactly those output bytes to the HMAC (jobs run one
// at a time, in order; one more may wait, so the helper never idles between pieces while the node's
// thread is ahead). No byte is copied but by the cipher, and the input is left as it was. The keystream and the
// HMAC each see the bytes in stream order, and the output buffer is handed downstream only after the
// job that reads it has ended: before any WriteQueue that could queue the held buffer the node waits
// for the job.
#include "QvPipeLib/LinkNodes/AESCrypt/QvAesEncrypt.h"

#include <cstring>
#include <string.h>

#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvSingleton.h"
#include "QvLib/QvString.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvNarrowPassword.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvRandomData.h"
#include "QvPipeLib/Pipe/QvPipeBuffer.h"

namespace QvPipeLib {
namespace {
constexpr const wchar_t* kUnit = L"src/QvPipeLib/LinkNodes/QvAesEncrypt";
}  // namespace

QvAesEncrypt::QvAesEncrypt(const QvLib::QvString& password, unsigned short keyBits,
                           QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvAesEncryptor(queue1, queue2), m_pRandom(&QvLib::QvSingleton<QvRandomData>::Instance()) {
  explicit_bzero(&m_ctx, sizeof m_ctx);
  Reset(password, keyBits);
}

QvAesEncrypt::QvAesEncrypt(const QvLib::QvString& password, unsigned short keyBits)
    : m_pRandom(&QvLib::QvSingleton<QvRandomData>::Instance()) {
  explicit_bzero(&m_ctx, sizeof m_ctx);
  Reset(password, keyBits);
}

QvAesEncrypt::~QvAesEncrypt() { explicit_bzero(&m_ctx, sizeof m_ctx); }

unsigned int QvAesEncrypt::GetSaltSize() const { return QvAesSaltSize(m_keyBits); }

void QvAesEncrypt::Reset(const QvLib::QvString& password, unsigned short keyBits) {
  QvCryptoLink::Reset();
  m_keyBits = keyBits;
  m_keyed = false;
  std::memset(m_salt, 0, sizeof m_salt);
  std::memset(m_verifier, 0, sizeof m_verifier);
  explicit_bzero(&m_ctx, sizeof m_ctx);
  QvNarrowPassword narrow(password);
  if (!narrow.HasValue()) {
    _qvlib_assert(kUnit, __LINE__);
    return;
  }
  const unsigned int saltSize = QvAesSaltSize(keyBits);
  if (saltSize == 0) {
    _qvlib_assert(kUnit, __LINE__);
    return;
  }
  if (m_pRandom == nullptr || !m_pRandom->IsAvailable()) {
    _qvlib_assert(kUnit, __LINE__);
    return;
  }
  m_pRandom->GetRandomData(m_salt, saltSize);
  int mode = static_cast<int>(saltSize / 4 - 1);
  int rc = fcrypt_init(mode, narrow.Data(), narrow.Size(), m_salt, m_verifier, &m_ctx);
  narrow.Wipe();
  if (rc != 0) {
    _qvlib_assert(kUnit, __LINE__);  // a password longer than 128 bytes cannot be keyed
    return;
  }
  m_keyed = true;
}

bool QvAesEncrypt::GetEncryptionHeaderData(unsigned char* buffer, unsigned int size) {
  const unsigned int salt = GetSaltSize();
  if (buffer == nullptr || salt == 0 || size < salt + 2) return false;
  std::memcpy(buffer, m_salt, salt);
  std::memcpy(buffer + salt, m_verifier, 2);
  return true;
}

void QvAesEncrypt::operator()() {
  BindInput(kUnit, __LINE__);
  if (!m_keyed) {  // never produce output from an unkeyed context
    _qvlib_assert(kUnit, __LINE__);
    m_Out.FinalizeNoThrow();
    throw QvLib::QvFatalError(7030);
  }
  try {
    for (;;) {
      unsigned char* p;
      unsigned long n = m_In.ReadQueue(p, kChunk, 0);
      if (n == 0) break;
      for (unsigned long done = 0; done < n;) {
        // A WriteQueue that must queue the held buffer would hand on bytes the job still reads.
        QvPipeBuffer* held = m_Out.GetPipeBuffer();
        if (held == nullptr || held->Room() < n - done) m_worker.Wait();
        unsigned char* q;
        unsigned long room = m_Out.WriteQueue(q, n - done, 1);
        encr_data_copy(p + done, q, room, &m_ctx);  // beside the job still hashing the previous piece
        m_Out.WriteSkip(room);  // the buffer stays held until the job that reads it has ended
        m_worker.Start([this, q, room] { hmac_sha1_data(q, room, &m_ctx.auth_ctx); });
        done += room;
      }
      m_In.ReadSkip(n);  // only this thread read the input
    }
    m_worker.Wait();
    unsigned char mac[kFcryptMacLength];
    if (fcrypt_end(mac, &m_ctx) != kFcryptMacLength) _qvlib_assert(kUnit, __LINE__);
    m_keyed = false;
    m_Out.WriteBytes(mac, kFcryptMacLength);
    m_Out.Finalize();
  } catch (...) {
    m_worker.Wait();
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
