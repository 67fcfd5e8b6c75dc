// Length-limited Huffman codes for the Deflate encoder.
//
// Optimal code lengths come from the in-place minimum-redundancy algorithm over the symbols sorted by
// frequency; lengths above the limit are clamped and the Kraft sum is repaired by lengthening the
// longest codes still below the limit, then filled back to exactly one by shortening, so every code
// handed out is complete (decoders reject incomplete literal/length codes). Canonical codes are then
// assigned per RFC 1951 and handed out bit-reversed, ready for a least-significant-bit-first writer.
#pragma once

#include <cstdint>

namespace QvPipeLib {

// Lengths (0 for unused symbols) of a complete code of at most maxLen bits over n <= 320 symbols. A
// single used symbol gets length 1.
void QvHuffmanLengths(const uint32_t* freq, unsigned n, unsigned maxLen, uint8_t* lengths);

// Canonical codes for the lengths, bit-reversed (first bit in bit 0).
void QvHuffmanCodes(const uint8_t* lengths, unsigned n, uint16_t* codes);

}  // namespace QvPipeLib
