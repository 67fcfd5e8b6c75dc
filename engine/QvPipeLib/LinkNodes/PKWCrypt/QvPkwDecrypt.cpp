// Strong-encryption decryption node (see QvPkwDecrypt.h).
//
// Header layout (little-endian): format 2 (must be 3), algorithm id 2, key bits 2, flags 2 (bit 0
// password required, must be set; bit 14 random data under Triple DES), random-data size 2 and the
// random data, recipient count 4, then when recipients exist a hash algorithm 2 and hash size 2 and
// each recipient as a 2-byte size and its bytes, then validation-data size 2 and the validation data,
// which must end the header exactly. Every field goes through HeaderReader, the one place that
// refuses a header.
#include "QvPipeLib/LinkNodes/PKWCrypt/QvPkwDecrypt.h"

#include <algorithm>
#include <cstring>
#include <string.h>

#include "QvLib/QvCrc32.h"
#include "QvLib/QvError.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvString.h"
#include "QvPipeLib/LinkNodes/AESCrypt/QvNarrowPassword.h"

namespace QvPipeLib {
namespace {

constexpr const wchar_t* kUnit = L"src/QvPipeLib/LinkNodes/QvPkwDecrypt";
constexpr int kErrDecrypt = 7014;

// A bounded cursor over the header: every read either fits within it or fails, and stays failed.
class HeaderReader {
 public:
  HeaderReader(const unsigned char* p, size_t n) : p_(p), n_(n) {}
  bool U16(unsigned short& v) {
    if (!Fits(2)) return false;
    v = static_cast<unsigned short>(p_[pos_] | p_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (!Fits(4)) return false;
    v = uint32_t(p_[pos_]) | uint32_t(p_[pos_ + 1]) << 8 | uint32_t(p_[pos_ + 2]) << 16 | uint32_t(p_[pos_ + 3]) << 24;
    pos_ += 4;
    return true;
  }
  bool Bytes(size_t len, std::vector<unsigned char>& out) {
    if (!Fits(len)) return false;
    out.assign(p_ + pos_, p_ + pos_ + len);
    pos_ += len;
    return true;
  }
  bool Skip(size_t len) {
    if (!Fits(len)) return false;
    pos_ += len;
    return true;
  }
  bool AtEnd() const { return ok_ && pos_ == n_; }

 private:
  bool Fits(size_t len) {
    if (!ok_ || len > n_ - pos_) ok_ = false;
    return ok_;
  }
  const unsigned char* p_;
  size_t n_, pos_ = 0;
  bool ok_ = true;
};

void Wipe(std::vector<unsigned char>& v) {
  if (!v.empty()) explicit_bzero(v.data(), v.size());
  v.clear();
  v.shrink_to_fit();
}

}  // namespace

QvPkwDecrypt::QvPkwDecrypt(unsigned int crc, long long uncompressedSize, long long compressedSize,
                           QvLib::QvThreadedMsgQueue& queue1, QvLib::QvThreadedMsgQueue& queue2)
    : QvPkwDecryptor(queue1, queue2) {
  Reset(crc, uncompressedSize, compressedSize);
}

QvPkwDecrypt::QvPkwDecrypt(unsigned int crc, long long uncompressedSize, long long compressedSize) {
  Reset(crc, uncompressedSize, compressedSize);
}

QvPkwDecrypt::~QvPkwDecrypt() {
  FreeData();
  explicit_bzero(&m_ctx, sizeof m_ctx);
}

void QvPkwDecrypt::FreeData() {
  Wipe(m_iv);
  Wipe(m_random);
  Wipe(m_validation);
}

void QvPkwDecrypt::Reset(unsigned int crc, long long uncompressedSize, long long compressedSize) {
  QvCryptoLink::Reset();
  FreeData();
  m_flags = m_algId = m_keyBits = 0;
  m_headerLength = 0;
  m_headerOK = m_passwordOK = m_ivStored = m_ivSet = false;
  m_crc = crc;
  m_uncompressedSize = uncompressedSize;
  m_compressedSize = compressedSize;
  explicit_bzero(&m_ctx, sizeof m_ctx);
}

void QvPkwDecrypt::SetIVInfo(const char* iv, unsigned short length) {
  if (m_ivSet) _qvlib_assert(kUnit, __LINE__);
  Wipe(m_iv);
  if (iv != nullptr && length != 0) {
    m_iv.assign(reinterpret_cast<const unsigned char*>(iv), reinterpret_cast<const unsigned char*>(iv) + length);
    m_ivStored = true;
  } else {
    m_iv.resize(12);
    for (int i = 0; i < 4; ++i) m_iv[i] = static_cast<unsigned char>(m_crc >> (8 * i));
    for (int i = 0; i < 8; ++i) m_iv[4 + i] = static_cast<unsigned char>(static_cast<uint64_t>(m_uncompressedSize) >> (8 * i));
    m_ivStored = false;
  }
  m_ivSet = true;
}

bool QvPkwDecrypt::SetHeaderInfo(const char* header, unsigned int length) {
  if (header == nullptr || length == 0) {
    _qvlib_assert(kUnit, __LINE__);
    return false;
  }
  m_headerOK = false;
  m_headerLength = length;
  HeaderReader r(reinterpret_cast<const unsigned char*>(header), length);
  unsigned short format = 0, alg = 0, bits = 0, flags = 0, size = 0;
  if (!r.U16(format) || format != 3) return false;
  if (!r.U16(alg) || !r.U16(bits)) return false;
  if (!((alg == 0x660E && bits == 128) || (alg == 0x660F && bits == 192) || (alg == 0x6610 && bits == 256))) return false;
  if (!r.U16(flags) || !(flags & 1)) return false;
  m_algId = alg;
  m_keyBits = bits;
  m_flags = flags;
  if (!m_random.empty()) _qvlib_assert(kUnit, __LINE__);
  if (!r.U16(size) || !r.Bytes(size, m_random)) return false;
  uint32_t recipients = 0;
  if (!r.U32(recipients)) return false;
  if (recipients > 0) {
    unsigned short hashAlg = 0, hashSize = 0;
    if (!r.U16(hashAlg) || !r.U16(hashSize)) return false;
    for (uint32_t i = 0; i < recipients; ++i)  // each entry takes at least 2 bytes, so this ends soon
      if (!r.U16(size) || !r.Skip(size)) return false;
  }
  if (!m_validation.empty()) _qvlib_assert(kUnit, __LINE__);
  if (!r.U16(size) || !r.Bytes(size, m_validation)) return false;
  if (!r.AtEnd()) return false;
  m_headerOK = true;
  return true;
}

long long QvPkwDecrypt::DataSize() const {
  return m_compressedSize - 2 - (m_ivStored ? static_cast<long long>(m_iv.size()) : 0) - 4 -
         static_cast<long long>(m_headerLength);
}

PkwCryptAlgId QvPkwDecrypt::DataAlgorithm() const {
  switch (m_algId) {
    case 0x660E: return kPkwAes128;
    case 0x660F: return kPkwAes192;
    default: return kPkwAes256;
  }
}

bool QvPkwDecrypt::ValidatePassword(const QvLib::QvString& password) {
  m_passwordOK = false;
  if (!m_ivSet) {
    _qvlib_assert(kUnit, __LINE__);
    return false;
  }
  if (!m_headerOK || DataSize() < 0) return false;
  m_passwordOK = CheckPassword(password);
  return m_passwordOK;
}

bool QvPkwDecrypt::CheckPassword(const QvLib::QvString& password) {
  explicit_bzero(&m_ctx, sizeof m_ctx);
  QvNarrowPassword narrow(password);
  if (!narrow.HasValue()) return false;
  // 1. The random data under the password's key; a wrong password shows as bad padding.
  std::vector<unsigned char> random = m_random;
  _PkwCryptCtx pw;
  PkwCryptAlgId randomAlg = (m_flags & 0x4000) ? kPkw3Des : DataAlgorithm();
  int rc = pkwcrypt_init(randomAlg, m_iv.data(), static_cast<unsigned>(m_iv.size()), narrow.Data(), narrow.Size(),
                         kPkwDecrypt, &pw);
  narrow.Wipe();
  unsigned int produced = static_cast<unsigned int>(random.size()), pending = 0;
  if (rc == kPkwOk) rc = pkwcrypt_update(&pw, 1, random.data(), &produced);
  if (rc == kPkwOk) rc = pkwcrypt_final(&pw, nullptr, &pending);
  explicit_bzero(&pw, sizeof pw);
  if (rc != kPkwOk || pending != 0) {
    Wipe(random);
    return false;
  }
  // 2. The session key from the IV and the random data.
  std::vector<unsigned char> material = m_iv;
  material.insert(material.end(), random.begin(), random.begin() + produced);
  Wipe(random);
  rc = pkwcrypt_init(DataAlgorithm(), m_iv.data(), static_cast<unsigned>(m_iv.size()), material.data(),
                     static_cast<unsigned>(material.size()), kPkwDecrypt, &m_ctx);
  Wipe(material);
  if (rc != kPkwOk) return false;
  // 3. The validation data ends with the CRC-32 of the bytes before it.
  std::vector<unsigned char> check = m_validation;
  produced = static_cast<unsigned int>(check.size());
  rc = pkwcrypt_update(&m_ctx, 0, check.data(), &produced);
  if (rc != kPkwOk || produced < 4) return false;
  uint32_t stored = uint32_t(check[produced - 4]) | uint32_t(check[produced - 3]) << 8 |
                    uint32_t(check[produced - 2]) << 16 | uint32_t(check[produced - 1]) << 24;
  return QvLib::QvCrc32Update(0, check.data(), produced - 4) == stored;
}

void QvPkwDecrypt::operator()() {
  BindInput(kUnit, __LINE__);
  if (!m_passwordOK) {
    _qvlib_assert(kUnit, __LINE__);
    m_Out.FinalizeNoThrow();
    throw QvLib::QvSevereError(kErrDecrypt);
  }
  m_passwordOK = false;  // the chain moves on with the data: one run per validation
  try {
    long long remaining = DataSize();
    while (remaining > 0) {
      unsigned char* p;
      unsigned long want = static_cast<unsigned long>(std::min<long long>(remaining, 0x7FFFFFFF));
      unsigned long n = m_In.ReadQueue(p, want, 0);
      if (n == 0) break;
      // Partial blocks carry over to the next read inside the stream context.
      unsigned int produced = static_cast<unsigned int>(n);
      bool last = static_cast<long long>(n) == remaining;
      if (pkwcrypt_update(&m_ctx, last ? 1 : 0, p, &produced) != kPkwOk) throw QvLib::QvSevereError(kErrDecrypt);
      if (produced != 0) m_Out.WriteBytes(p, produced);
      m_i64BytesOut += produced;
      m_In.ReadSkip(n);
      remaining -= static_cast<long long>(n);
    }
    unsigned int pending = 0;
    if (pkwcrypt_final(&m_ctx, nullptr, &pending) != kPkwOk) throw QvLib::QvSevereError(kErrDecrypt);
    explicit_bzero(&m_ctx, sizeof m_ctx);
    m_Out.Finalize();
  } catch (...) {
    explicit_bzero(&m_ctx, sizeof m_ctx);
    m_Out.FinalizeNoThrow();
    throw;
  }
}

}  // namespace QvPipeLib
