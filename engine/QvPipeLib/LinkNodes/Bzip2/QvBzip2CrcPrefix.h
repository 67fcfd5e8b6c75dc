// A made-up first block that lets libbz2 go on decoding a stream from one of its later blocks.
//
// When the block-by-block decode has to hand over to the sequential one in the middle of a stream,
// libbz2 is given a new stream: "BZh" and the block-size digit, one small block of our own, then the
// original bits from the handover block on, unshifted. libbz2 folds each block CRC into a combined CRC
// (rotate left by one, then exclusive or) and checks it against the stored one at the stream's end; the
// stored one covers the blocks already written too. A first block whose CRC equals the combined CRC of
// those blocks puts libbz2's running value exactly where the original decode would have it, so every
// later check, the final one included, gives the same answer as decoding from the stream's start.
//
// The block's data is a few bytes whose last four are solved so that its CRC is the wanted value; the
// leading bytes are varied until the compressed block ends at the bit phase of the handover block, so
// that the original bytes follow without shifting. Its decoded bytes are dropped by the caller.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace QvPipeLib {

struct QvBzip2CrcPrefix {
  // The prefix bits, packed from the first byte; its length in bits is 8 * bytes.size() - (8 - phase)
  // when phase != 0 (the last byte then still has to be merged with the original byte).
  std::vector<uint8_t> bytes;
  size_t dataBytes = 0;  // decoded bytes of the made-up block
};

// Builds the prefix for a stream of the given block-size digit (1..9) whose blocks so far have the
// combined CRC `combined`, to be followed by original bits starting at bit `phase` (0..7) of a byte.
// Answers false when no such block was found (the caller then cannot hand over).
bool QvBzip2MakeCrcPrefix(int level, uint32_t combined, unsigned phase, QvBzip2CrcPrefix& prefix);

// The four bytes that, appended to data, make its bzip2 CRC equal `want`.
void QvBzip2SolveCrc(const uint8_t* data, size_t n, uint32_t want, uint8_t out[4]);

}  // namespace QvPipeLib
