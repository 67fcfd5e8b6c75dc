// SHA-256 digest object over the block compression of QvShaCore.
#include "QvLib/QvDigestSha256.h"

#include "QvLib/QvDigestBlock.h"
#include "QvLib/QvShaCore.h"

namespace QvLib {

QvDigestSha256::QvDigestSha256() : QvDigestFunction(kQvDigestSha256) { Reset(); }

void QvDigestSha256::Reset() {
  static constexpr uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  m_value.type = kQvDigestSha256;
  std::memset(m_value.value, 0, sizeof m_value.value);
  std::memcpy(m_h, kInit, sizeof m_h);
  m_count = 0;
  std::memset(m_block, 0, sizeof m_block);
  m_finished = false;
}

void QvDigestSha256::Update(const void* data, unsigned long n) {
  if (n == 0 || m_finished || data == nullptr) return;
  detail::BlockUpdate(m_block, m_count, static_cast<const uint8_t*>(data), n,
                      [this](const uint8_t* p, size_t b) { QvSha256Blocks(m_h, p, b); });
}

void QvDigestSha256::Final() {
  if (m_finished) return;
  detail::BlockFinal(m_block, m_count, true, [this](const uint8_t* p, size_t b) { QvSha256Blocks(m_h, p, b); });
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) m_value.value[4 * i + j] = static_cast<uint8_t>(m_h[i] >> (24 - 8 * j));
  m_finished = true;
}

bool QvDigestSha256::Get(QvDigestValue& out) const {
  out = m_value;
  return true;
}

}  // namespace QvLib
