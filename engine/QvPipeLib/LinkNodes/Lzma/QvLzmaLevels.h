// Compression levels 0 to 16 of the LZMA and xz coders, and the dictionary-size rule.
//
// Each level is one row of lvlTable: lc, lp, pb, fast bytes, log2 of the dictionary and the algorithm
// (0 fast, 1 normal). The dictionary a stream gets is the level's, made smaller for a small stream of
// known size (the next 2^k or 3 x 2^k from 4 KiB that holds the stream). QvLzmaEncProps_Init turns a
// level and a size into liblzma's LZMA options: the fast algorithm uses liblzma's fast mode with the
// HC4 match finder, the normal one its normal mode with BT4.
//
// liblzma keeps lc + lp <= 4, and four rows (10, 11, 14, 15) ask for more. QvLzmaEncProps_Init reports
// such a row with false; the Zip LZMA encoder then lowers lc to fit (QvLzmaFitLcLp), the xz encoder
// refuses the level.
#pragma once

#include <lzma.h>

#include <cstdint>

namespace QvPipeLib {

struct QvLzmaLevel {
  uint8_t lc, lp, pb, fastBytes, dictLog2, algorithm;
};

constexpr int kQvLzmaMaxLevel = 16;
extern const QvLzmaLevel lvlTable[kQvLzmaMaxLevel + 1];

// Dictionary for a stream of `size` bytes (negative: unknown) at `level` (0 to 16).
uint32_t QvLzmaGetNormalDict(int64_t size, int level);

// Fills LZMA options for the level and size. A level outside 0 to 16 is reported as a failed check
// and level 5 is used. Returns false when the row needs lc + lp above 4 (the options then hold the
// row's values unchanged and liblzma would refuse them).
bool QvLzmaEncProps_Init(lzma_options_lzma& options, int64_t size, int level);

// Lowers lc so that lc + lp <= 4: the nearest options liblzma accepts.
void QvLzmaFitLcLp(lzma_options_lzma& options);

// The xz/LZMA2 dictionary property byte of a dictionary size (the smallest code that holds it).
uint8_t QvLzmaDictByte(uint32_t dictSize);

}  // namespace QvPipeLib
