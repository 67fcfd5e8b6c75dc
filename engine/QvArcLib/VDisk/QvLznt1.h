// LZNT1, NTFS's compression: a compression unit's data is a run of chunks, each a 16-bit header (data
// length − 1 in bits 0–11, signature 3 in bits 12–14, bit 15 set when compressed) and up to 4096 bytes
// of output. A compressed chunk is groups of a flag byte and eight items, least significant flag
// first: a literal byte, or a 16-bit back-reference whose displacement and length fields split by how
// much the chunk has produced so far. Every chunk stands for 4096 bytes of the unit (a short one is
// padded with zeros), and a unit whose chunks end early (a zero header, or a single byte left) is
// zero-filled to its size, as NTFS reads it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NtfsLib {

// Decodes one compressed chunk's data into out (at most cap bytes): the bytes produced, or -1 for a
// back-reference before the chunk's start, an item cut off by the end of the data, or output past cap.
int64_t QvLznt1DecodeChunk(const uint8_t* in, size_t n, uint8_t* out, size_t cap);
// Decodes a unit's chunks into exactly out_size bytes: false for a bad signature, a chunk past the
// end of the input or a malformed chunk.
bool QvLznt1DecodeUnit(const uint8_t* in, size_t n, uint8_t* out, size_t out_size);

}  // namespace NtfsLib
