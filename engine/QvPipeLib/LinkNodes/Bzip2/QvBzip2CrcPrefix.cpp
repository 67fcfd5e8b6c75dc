// The made-up first block for a handover; see QvBzip2CrcPrefix.h.
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2CrcPrefix.h"

#include <bzlib.h>

#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Bits.h"

namespace QvPipeLib {

void QvBzip2SolveCrc(const uint8_t* data, size_t n, uint32_t want, uint8_t out[4]) {
  // Run the register back from the wanted final value over four zero bytes; the difference to the
  // register after `data` is then the four bytes to feed (the CRC is linear in its register).
  const uint32_t* t = QvBzip2Crc::Table();
  uint32_t r = ~want;
  for (int step = 0; step < 4; ++step) {
    uint32_t idx = 0;
    while (idx < 255 && (t[idx] & 0xFF) != (r & 0xFF)) ++idx;  // the low bytes of the table are all different
    r = ((r ^ t[idx]) >> 8) | (uint32_t{idx} << 24);
  }
  const uint32_t reg = QvBzip2Crc::Update(0xFFFFFFFFu, data, n);
  const uint32_t m = r ^ reg;
  out[0] = static_cast<uint8_t>(m >> 24);
  out[1] = static_cast<uint8_t>(m >> 16);
  out[2] = static_cast<uint8_t>(m >> 8);
  out[3] = static_cast<uint8_t>(m);
}

bool QvBzip2MakeCrcPrefix(int level, uint32_t combined, unsigned phase, QvBzip2CrcPrefix& prefix) {
  uint32_t seed = 0x9E3779B9u;
  for (unsigned attempt = 0; attempt < 4096; ++attempt) {
    uint8_t data[16];
    const size_t lead = 1 + attempt % 12;
    for (size_t i = 0; i < lead; ++i) {
      seed = seed * 1103515245u + 12345u;
      data[i] = static_cast<uint8_t>(seed >> 24);
    }
    QvBzip2SolveCrc(data, lead, combined, data + lead);
    const size_t n = lead + 4;
    if (QvBzip2Crc::Of(data, n) != combined) return false;
    char z[256];
    unsigned zlen = sizeof z;
    if (BZ2_bzBuffToBuffCompress(z, &zlen, reinterpret_cast<char*>(data), static_cast<unsigned>(n), level, 0, 0) != BZ_OK)
      continue;
    const uint8_t* zb = reinterpret_cast<const uint8_t*>(z);
    // The stream is the header, the block, the end magic, the CRC and up to 7 zero bits.
    for (unsigned pad = 0; pad < 8; ++pad) {
      const uint64_t total = uint64_t{8} * zlen;
      if (total < 32 + 48 + 80 + pad) break;
      const uint64_t endAt = total - pad - 80;
      if (QvBzip2ReadBits(zb, zlen, endAt, 48) != kQvBzip2EndMagic) continue;
      if (QvBzip2ReadBits(zb, zlen, endAt + 48, 32) != combined) continue;
      if ((endAt & 7) != phase) break;
      prefix.bytes.assign((endAt + 7) / 8, 0);
      QvBzip2CopyBits(prefix.bytes.data(), zb, 0, endAt);
      prefix.dataBytes = n;
      return true;
    }
  }
  return false;
}

}  // namespace QvPipeLib
