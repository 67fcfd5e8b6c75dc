// The level table and the dictionary rule; see QvLzmaLevels.h.
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaLevels.h"

#include "QvLib/QvHooks.h"

namespace QvPipeLib {

// Turns a compression level and a stream size into liblzma options. The level picks a row of this
// table, the size may shrink the row's dictionary, and the result is raised to what liblzma
// accepts. Rows whose lc + lp is too large are only reported; the caller chooses between fitting
// them and refusing.
const QvLzmaLevel lvlTable[kQvLzmaMaxLevel + 1] = {
    {0, 0, 0, 0, 0, 0},   {3, 0, 2, 32, 20, 0}, {3, 0, 2, 32, 20, 0}, {3, 0, 2, 32, 20, 0},
    {4, 0, 2, 32, 20, 0}, {3, 0, 2, 64, 24, 1}, {4, 0, 2, 64, 24, 1}, {3, 0, 2, 64, 25, 1},
    {4, 0, 2, 64, 25, 1}, {4, 0, 2, 64, 26, 1}, {8, 4, 4, 64, 24, 1}, {8, 0, 1, 64, 24, 1},
    {0, 0, 0, 64, 24, 1}, {4, 0, 0, 64, 24, 1}, {8, 0, 0, 64, 24, 1}, {8, 0, 2, 64, 24, 1},
    {4, 0, 1, 64, 24, 1},
};

uint32_t QvLzmaGetNormalDict(int64_t size, int level) {
  if (level < 0 || level > kQvLzmaMaxLevel) level = 5;
  const uint64_t d = uint64_t{1} << lvlTable[level].dictLog2;
  if (size < 0 || static_cast<uint64_t>(size) >= d) return static_cast<uint32_t>(d);
  // Row 0 has a dictionary of 2^0 = 1 byte, so only an empty stream gets here and the answer is 0;
  // QvLzmaEncProps_Init later raises it to the minimum.
  if (level == 0) return static_cast<uint32_t>(size);
  // 4096, 6144, 8192, 12288, ...: the first that is not below the size.
  for (int k = 12; k < 32; ++k) {
    // A size of 5000 is above 4096 but fits 6144; 7000 passes both and gets 8192. The result can't
    // exceed the level's own dictionary, because that is a power of two above the size.
    const uint64_t pow = uint64_t{1} << k;
    if (pow >= static_cast<uint64_t>(size)) return static_cast<uint32_t>(pow);
    if (pow + pow / 2 >= static_cast<uint64_t>(size)) return static_cast<uint32_t>(pow + pow / 2);
  }
  return static_cast<uint32_t>(d);
}

bool QvLzmaEncProps_Init(lzma_options_lzma& options, int64_t size, int level) {
  if (level < 0 || level > kQvLzmaMaxLevel) {
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/Lzma/QvLzmaLevels", __LINE__);
    level = 5;
  }
  const QvLzmaLevel& row = lvlTable[level];
  // The preset gives every option a valid start value; the lines below replace those that depend
  // on the row.
  lzma_lzma_preset(&options, 6);
  uint32_t dict = QvLzmaGetNormalDict(size, level);
  options.dict_size = dict < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : dict;
  options.lc = row.lc;
  options.lp = row.lp;
  options.pb = row.pb;
  options.nice_len = row.fastBytes < 5 ? 5 : row.fastBytes;
  options.mode = row.algorithm == 0 ? LZMA_MODE_FAST : LZMA_MODE_NORMAL;
  options.mf = row.algorithm == 0 ? LZMA_MF_HC4 : LZMA_MF_BT4;
  // Depth 0 lets liblzma derive the search depth from the match finder and nice_len.
  options.depth = 0;
  return row.lc + row.lp <= LZMA_LCLP_MAX;
}

void QvLzmaFitLcLp(lzma_options_lzma& options) {
  // lp is capped first so that the subtraction can't go below zero. Row 10 (lc 8, lp 4) becomes lc
  // 0, lp 4; row 11 (lc 8, lp 0) becomes lc 4.
  if (options.lp > LZMA_LCLP_MAX) options.lp = LZMA_LCLP_MAX;
  if (options.lc + options.lp > LZMA_LCLP_MAX) options.lc = LZMA_LCLP_MAX - options.lp;
}

uint8_t QvLzmaDictByte(uint32_t dictSize) {
  for (uint8_t b = 0; b < 40; ++b) {
    // Codes alternate between 2^k and 3 x 2^k: 0 is 4096, 1 is 6144, 2 is 8192. A 1 MiB dictionary
    // gets 16, and anything above 3 GiB falls through to 40.
    const uint64_t size = (uint64_t{2} | (b & 1)) << (b / 2 + 11);
    if (size >= dictSize) return b;
  }
  return 40;
}

}  // namespace QvPipeLib
