// One-call LZMA compression of a memory block, without any stored header.
//
// The stream is bare LZMA1 (no properties, no end marker); both sides derive the properties from the
// uncompressed length alone: lc 3, lp 0, pb 2 and a dictionary of the length rounded up to 512 bytes,
// between 1 KiB and 512 KiB (liblzma raises anything below 4 KiB to 4 KiB, which decodes the same).
// The decompressor must be given exactly the length that was compressed. Both return 0 on success,
// else a liblzma-style code (1 bad data, 2 memory, 5 output full or input ended early).
#pragma once

namespace QvPipeLib {

int QvLzmaMemCompress(const unsigned char* src, int srcLen, unsigned char* dest, int destCapacity,
                      int* destLen);
int QvLzmaMemDecompress(const unsigned char* src, int srcLen, unsigned char* dest, int destLen);

}  // namespace QvPipeLib
