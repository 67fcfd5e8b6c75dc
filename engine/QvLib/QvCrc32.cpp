// CRC-32 tables, the portable slicing-by-16 kernel and the run-time kernel choice (see QvCrc32.h).
//
// The sixteen tables are built at compile time from the standard one: table k maps a byte to the CRC
// contribution of that byte followed by k zero bytes, so sixteen input bytes fold into the register
// with sixteen independent lookups.
#include "QvLib/QvCrc32.h"

#include <array>
#include <climits>

#include "QvLib/QvDigestCpu.h"

namespace {

using Tables = std::array<std::array<uint32_t, 256>, 16>;

// Runs each byte through eight single-bit steps of the reflected polynomial. For i = 0x80, seven
// shifts bring the bit down to 1 and the eighth step leaves 0xEDB88320.
constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  // Each row takes the row before it through one more zero byte, so the rows must be built in
  // rising order.
  for (int k = 1; k < 16; ++k)
    for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr Tables kTables = MakeTables();

// Puts the bytes together by shifts, so neither the alignment nor the byte order of the machine
// matters: 01 02 03 04 gives 0x04030201.
inline uint32_t Load32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct Crc32Instance {
  const QvCrc32 crc;
};

const QvCrc32& Instance() {
  static const Crc32Instance instance{};
  return instance.crc;
}

// The kernels load one full block before they look at n, so these limits must not go below 256 and
// 64. A 100-byte buffer can use the 64-byte kernel but never the 256-byte one.
uint32_t RawUpdate(uint32_t reg, const uint8_t* p, size_t n) {
  if (n >= 256 && QvLib::QvCpuHasVpclmul()) return QvLib::detail::Crc32RawVpclmul(reg, p, n);
  if (n >= 64 && QvLib::QvCpuHasClmul()) return QvLib::detail::Crc32RawClmul(reg, p, n);
  return QvLib::detail::Crc32RawSlice16(reg, p, n);
}

}  // namespace

// The macros spell out all 256 entries as constants, so the table is ready before any run-time
// initialization.
const uint32_t QvCrc32::m_aui32CrcTable[256] = {
#define QV_ROW(i) kTables[0][i], kTables[0][i + 1], kTables[0][i + 2], kTables[0][i + 3]
#define QV_ROW16(i) QV_ROW(i), QV_ROW(i + 4), QV_ROW(i + 8), QV_ROW(i + 12)
    QV_ROW16(0),   QV_ROW16(16),  QV_ROW16(32),  QV_ROW16(48),  QV_ROW16(64),  QV_ROW16(80),
    QV_ROW16(96),  QV_ROW16(112), QV_ROW16(128), QV_ROW16(144), QV_ROW16(160), QV_ROW16(176),
    QV_ROW16(192), QV_ROW16(208), QV_ROW16(224), QV_ROW16(240),
#undef QV_ROW16
#undef QV_ROW
};

unsigned int QvCrc32::UpdateCrc32Table(unsigned int crc, unsigned char* data, int n) const {
  if (data == nullptr) return 0;
  // Must come before the cast to size_t, which would turn a negative n into a huge length.
  if (n <= 0) return crc;
  // The inversion on return is undone by the inversion at the start of the next call, so a CRC can
  // be continued piece by piece.
  return ~RawUpdate(~crc, data, static_cast<size_t>(n));
}

namespace QvLib {

namespace detail {

uint32_t Crc32RawSlice16(uint32_t reg, const uint8_t* p, size_t n) {
  const auto& t = kTables;
  while (n >= 16) {
    uint32_t a = Load32(p) ^ reg, b = Load32(p + 4), c = Load32(p + 8), d = Load32(p + 12);
    // A byte's table number is the count of bytes that follow it in the block: the first byte uses
    // t[15], the last t[0]. The old register takes part through the first four bytes. An input of
    // 20 bytes takes one such round and four steps of the byte loop.
    reg = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
          t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
          t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
          t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
    p += 16;
    n -= 16;
  }
  while (n--) reg = (reg >> 8) ^ t[0][(reg ^ *p++) & 0xFF];
  return reg;
}

}  // namespace detail

unsigned int QvUpdateCrc32(unsigned int crc, unsigned char* data, int n) {
  return Instance().UpdateCrc32Table(crc, data, n);
}

const unsigned int* QvCrc32Table() {
  (void)Instance();
  return QvCrc32::m_aui32CrcTable;
}

int QvInitCrc32() {
  (void)Instance();
  return 0;
}

uint32_t QvCrc32Update(uint32_t crc, const void* data, size_t n) {
  // Null data leaves crc unchanged here, whereas UpdateCrc32Table answers 0.
  if (n == 0 || data == nullptr) return crc;
  return ~RawUpdate(~crc, static_cast<const uint8_t*>(data), n);
}

uint32_t QvCrc32UpdatePortable(uint32_t crc, const void* data, size_t n) {
  if (n == 0 || data == nullptr) return crc;
  return ~detail::Crc32RawSlice16(~crc, static_cast<const uint8_t*>(data), n);
}

}  // namespace QvLib
