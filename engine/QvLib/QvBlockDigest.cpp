// QvBlockDigest: see QvBlockDigest.h.
#include "QvLib/QvBlockDigest.h"

#include <cstring>

#include "QvLib/QvDigestBlock.h"

namespace QvLib {

// Buffers input into 64-byte blocks, runs the table's block function over the state words and has
// Final write them out as bytes. The table is kept by reference, so it must outlive the object.
QvBlockDigest::QvBlockDigest(const Algorithm& algo) : QvDigestFunction(algo.type), m_algo(algo) { Reset(); }

void QvBlockDigest::Reset() {
  m_value.type = m_algo.type;
  std::memcpy(m_h, m_algo.start, 4 * m_algo.words);
  m_count = 0;
  std::memset(m_block, 0, sizeof m_block);
  m_finished = false;
}

void QvBlockDigest::Update(const void* data, unsigned long n) {
  if (n == 0 || m_finished || data == nullptr) return;
  detail::BlockUpdate(m_block, m_count, static_cast<const uint8_t*>(data), n,
                      [this](const uint8_t* p, size_t b) { m_algo.blocks(m_h, p, b); });
}

void QvBlockDigest::Final() {
  if (m_finished) return;
  detail::BlockFinal(m_block, m_count, m_algo.bigEndian, [this](const uint8_t* p, size_t b) { m_algo.blocks(m_h, p, b); });
  // The word 0x01020304 comes out as 01 02 03 04 when big-endian, else as 04 03 02 01.
  for (unsigned int i = 0; i < m_algo.words; ++i)
    for (int j = 0; j < 4; ++j)
      m_value.value[4 * i + j] = static_cast<uint8_t>(m_h[i] >> (m_algo.bigEndian ? 24 - 8 * j : 8 * j));
  m_finished = true;
}

// Does not finish the hash; the bytes are those the last Final wrote.
bool QvBlockDigest::Get(QvDigestValue& out) const {
  out = m_value;
  return true;
}

}  // namespace QvLib
