// Finds the 48-bit block magic and end-of-stream magic of bzip2 at any bit offset of a byte buffer.
//
// Every pattern start at bit k of byte i fixes the whole bytes i+1 .. i+4, so the byte pairs at i+1,
// i+2 and i+3 are each one of 48 known values (2 magics x 8 shifts x 3 places). The scanner looks up
// the 16-bit value at every third byte in an 8 KiB bit table and checks the bits in full only on a hit;
// every third byte meets exactly one of the three pairs of each pattern, so each is found once. A mark
// is only a candidate: the same bits can occur inside compressed data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QvPipeLib {

struct QvBzip2Mark {
  uint64_t bit = 0;  // bit offset of the first magic bit
  bool end = false;  // the end-of-stream magic (else a block magic)
};

class QvBzip2BlockScanner {
 public:
  // Appends, in order, the marks of data[0..len) whose first bit b has fromBit <= b < toBit and whose
  // 48 bits lie inside the buffer; each offset is given relative to data plus baseBit.
  static void Scan(const uint8_t* data, size_t len, uint64_t fromBit, uint64_t toBit, uint64_t baseBit,
                   std::vector<QvBzip2Mark>& out);
};

}  // namespace QvPipeLib
