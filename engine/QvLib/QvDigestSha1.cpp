// SHA-1 digest object over the block compression of QvShaCore.
#include "QvLib/QvDigestSha1.h"

#include "QvLib/QvDigestBlock.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvShaCore.h"

namespace QvLib {

QvDigestSha1::QvDigestSha1() : QvDigestFunction(kQvDigestSha1) { Reset(); }

void QvDigestSha1::Reset() {
  m_value.type = kQvDigestSha1;
  m_h[0] = 0x67452301;
  m_h[1] = 0xEFCDAB89;
  m_h[2] = 0x98BADCFE;
  m_h[3] = 0x10325476;
  m_h[4] = 0xC3D2E1F0;
  m_count = 0;
  std::memset(m_block, 0, sizeof m_block);
  m_finished = false;
}

void QvDigestSha1::Update(const void* data, unsigned long n) {
  if (n == 0 || m_finished || data == nullptr) return;
  // A single call is meant to pass less than 4 GiB; larger ones are reported and still hashed whole.
  if (n > 0xFFFFFFFFul) _qvlib_assert(L"src/QvLib/Src/QvDigest", 663);
  detail::BlockUpdate(m_block, m_count, static_cast<const uint8_t*>(data), n,
                      [this](const uint8_t* p, size_t b) { QvSha1Blocks(m_h, p, b); });
}

void QvDigestSha1::Final() {
  if (m_finished) return;
  detail::BlockFinal(m_block, m_count, true, [this](const uint8_t* p, size_t b) { QvSha1Blocks(m_h, p, b); });
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) m_value.value[4 * i + j] = static_cast<uint8_t>(m_h[i] >> (24 - 8 * j));
  m_finished = true;
}

bool QvDigestSha1::Get(QvDigestValue& out) const {
  out = m_value;
  return true;
}

}  // namespace QvLib
