// CRC-32 digest object over the shared routine, fed in pieces of at most 2147483647 bytes.
#include "QvLib/QvDigestCrc32.h"

#include <climits>
#include <cstring>

#include "QvLib/QvCrc32.h"

namespace QvLib {

QvDigestCrc32::QvDigestCrc32() : QvDigestFunction(kQvDigestCrc32), m_table(QvCrc32Table()) {}

void QvDigestCrc32::Reset() {
  m_value.type = kQvDigestCrc32;
  std::memset(m_value.value, 0, sizeof m_value.value);
}

// Update takes its starting CRC from these bytes and writes the result back, so consecutive calls
// continue one checksum. A CRC of 0x12345678 is held as 78 56 34 12.
uint32_t QvDigestCrc32::Value() const {
  const uint8_t* v = m_value.value;
  return uint32_t(v[0]) | uint32_t(v[1]) << 8 | uint32_t(v[2]) << 16 | uint32_t(v[3]) << 24;
}

void QvDigestCrc32::Update(const void* data, unsigned long n) {
  if (n == 0 || data == nullptr) return;
  uint32_t crc = Value();
  auto* p = static_cast<unsigned char*>(const_cast<void*>(data));
  while (n > 0) {
    // The shared routine takes an int length. For n = 3000000000 the first piece is 2147483647
    // bytes and the second 852516353, with crc carried from one to the next.
    int piece = n > static_cast<unsigned long>(INT_MAX) ? INT_MAX : static_cast<int>(n);
    crc = QvUpdateCrc32(crc, p, piece);
    p += piece;
    n -= static_cast<unsigned long>(piece);
  }
  for (int i = 0; i < 4; ++i) m_value.value[i] = static_cast<uint8_t>(crc >> (8 * i));
}

void QvDigestCrc32::Update(unsigned short v) { FeedLittleEndian(v, 2); }

}  // namespace QvLib
