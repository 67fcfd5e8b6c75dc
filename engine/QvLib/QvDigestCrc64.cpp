// CRC-64/XZ by slicing-by-8: eight tables built at compile time, table k giving a byte's contribution
// followed by k zero bytes, so eight input bytes fold into the register with eight lookups.
#include "QvLib/QvDigestCrc64.h"

#include <array>
#include <cstring>

namespace QvLib {
namespace {

using Tables = std::array<std::array<uint64_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables t{};
  for (uint64_t i = 0; i < 256; ++i) {
    uint64_t c = i;
    // Bits are processed lowest first: each step shifts right and applies the polynomial if the
    // bit shifted out was 1.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xC96C5795D7870F42ull : c >> 1;
    t[0][i] = c;
  }
  // Each table advances the previous one by one zero byte, so table k - 1 must be complete before
  // table k.
  for (int k = 1; k < 8; ++k)
    for (int i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr Tables kTables = MakeTables();

}  // namespace

uint64_t QvCrc64Update(uint64_t crc, const void* data, size_t n) {
  if (n == 0 || data == nullptr) return crc;
  const auto* p = static_cast<const uint8_t*>(data);
  const auto& t = kTables;
  // The register is inverted on entry and again on return. The two cancel between calls, so
  // passing one result as the next crc equals a single pass over the joined data.
  uint64_t reg = ~crc;
  while (n >= 8) {
    uint64_t w = 0;
    // Building the word byte by byte makes the result independent of alignment and host byte
    // order.
    for (int i = 0; i < 8; ++i) w |= uint64_t(p[i]) << (8 * i);
    w ^= reg;
    // The first input byte is in the lowest position with seven more behind it, so it uses t[7];
    // the last uses t[0].
    reg = t[7][w & 0xFF] ^ t[6][(w >> 8) & 0xFF] ^ t[5][(w >> 16) & 0xFF] ^ t[4][(w >> 24) & 0xFF] ^
          t[3][(w >> 32) & 0xFF] ^ t[2][(w >> 40) & 0xFF] ^ t[1][(w >> 48) & 0xFF] ^ t[0][w >> 56];
    p += 8;
    n -= 8;
  }
  while (n--) reg = (reg >> 8) ^ t[0][(reg ^ *p++) & 0xFF];
  return ~reg;
}

QvDigestCrc64::QvDigestCrc64() : QvDigestFunction(kQvDigestCrc64) {}

void QvDigestCrc64::Reset() {
  m_value.type = kQvDigestCrc64;
  std::memset(m_value.value, 0, sizeof m_value.value);
}

uint64_t QvDigestCrc64::Value() const {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= uint64_t(m_value.value[i]) << (8 * i);
  return v;
}

void QvDigestCrc64::Update(const void* data, unsigned long n) {
  // Null or empty data returns the CRC unchanged, so the same bytes are stored again.
  uint64_t crc = QvCrc64Update(Value(), data, n);
  for (int i = 0; i < 8; ++i) m_value.value[i] = static_cast<uint8_t>(crc >> (8 * i));
}

void QvDigestCrc64::Update(unsigned short v) { FeedLittleEndian(v, 2); }

}  // namespace QvLib
