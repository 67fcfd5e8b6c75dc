// The bzip2 magic scanner; see QvBzip2BlockScanner.h.
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2BlockScanner.h"

#include <algorithm>

#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Bits.h"

namespace QvPipeLib {
namespace {

// One bit for each 16-bit value: the upper 10 bits choose the word, the lower 6 the bit in it.
struct PairTable {
  uint64_t bits[65536 / 64] = {};
  PairTable() {
    for (uint64_t magic : {kQvBzip2BlockMagic, kQvBzip2EndMagic}) {
      for (unsigned k = 0; k < 8; ++k) {
        // Bytes 0..6 hold the pattern starting at bit k of byte 0.
        const uint64_t w = magic << (8 - k);
        for (unsigned o = 1; o <= 3; ++o) {
          // Takes bytes o and o+1 of the 7-byte pattern. For the block magic at k = 0, o = 1 gives
          // 0x4159.
          const unsigned pair = static_cast<unsigned>(w >> (8 * (5 - o))) & 0xFFFF;
          bits[pair >> 6] |= uint64_t{1} << (pair & 63);
        }
      }
    }
  }
};

}  // namespace

void QvBzip2BlockScanner::Scan(const uint8_t* data, size_t len, uint64_t fromBit, uint64_t toBit, uint64_t baseBit,
                               std::vector<QvBzip2Mark>& out) {
  static const PairTable table;
  if (len < 6 || fromBit >= toBit) return;
  // The length check above keeps this from wrapping; six bytes leave only start 0.
  const uint64_t lastStart = uint64_t{8} * len - 48;  // a pattern must end inside the buffer
  toBit = std::min(toBit, lastStart + 1);
  if (fromBit >= toBit) return;
  const size_t fromByte = static_cast<size_t>(fromBit >> 3);
  // The last start byte i has its pairs at i+1 to i+3, and len - 1 keeps data[j + 1] inside the
  // buffer.
  const size_t jEnd = std::min(len - 1, static_cast<size_t>((toBit - 1) >> 3) + 4);
  for (size_t j = fromByte + 1; j < jEnd; j += 3) {
    const unsigned pair = (unsigned{data[j]} << 8) | data[j + 1];
    if ((table.bits[pair >> 6] >> (pair & 63) & 1) == 0) continue;
    // A hit at j can belong to a pattern starting in any of the three bytes before it. As j moves
    // by three, these ranges never overlap, so marks come out in order without duplicates.
    for (size_t i = j >= 3 ? j - 3 : 0; i < j; ++i) {
      if (i < fromByte) continue;
      for (unsigned k = 0; k < 8; ++k) {
        const uint64_t b = uint64_t{8} * i + k;
        if (b < fromBit || b >= toBit) continue;
        const uint64_t v = QvBzip2ReadBits(data, len, b, 48);
        if (v == kQvBzip2BlockMagic || v == kQvBzip2EndMagic) out.push_back({baseBit + b, v == kQvBzip2EndMagic});
      }
    }
  }
}

}  // namespace QvPipeLib
