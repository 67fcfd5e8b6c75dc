// Memory-block LZMA; see QvLzmaMem.h.
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaMem.h"

#include <lzma.h>

#include <cstdint>

#include "QvPipeLib/LinkNodes/Lzma/QvLzmaAlloc.h"

namespace QvPipeLib {
namespace {

// Compresses and expands memory blocks in single liblzma calls, with no properties stored beside
// the data. Both directions set the same fixed lc, lp and pb and get the dictionary from this
// function, so a change made on one side alone would break decoding of existing blocks.
uint32_t MemDict(int length) {
  // A length of 5000 rounds up to 5120; 700000 is capped at 524288; 1000 gives 1024, which the
  // last line raises to liblzma's minimum of 4096.
  uint64_t d = (static_cast<uint64_t>(length < 0 ? 0 : length) + 511) / 512 * 512;
  if (d > 0x80000) d = 0x80000;
  if (d <= 1024) d = 1024;
  return static_cast<uint32_t>(d < LZMA_DICT_SIZE_MIN ? LZMA_DICT_SIZE_MIN : d);
}

// Folds liblzma's results into the small set of return codes; a code not listed, such as a wrong
// use of the library, becomes 11.
int Code(lzma_ret ret) {
  switch (ret) {
    case LZMA_OK:
    case LZMA_STREAM_END:
      return 0;
    case LZMA_DATA_ERROR:
    case LZMA_FORMAT_ERROR:
    case LZMA_OPTIONS_ERROR:
      return 1;
    case LZMA_MEM_ERROR:
      return 2;
    case LZMA_BUF_ERROR:
      return 5;
    default:
      return 11;
  }
}

}  // namespace

int QvLzmaMemCompress(const unsigned char* src, int srcLen, unsigned char* dest, int destCapacity,
                      int* destLen) {
  // Cleared before the checks, so an early return also leaves a defined length.
  if (destLen != nullptr) *destLen = 0;
  if (srcLen < 0 || destCapacity < 0) return 5;
  lzma_options_lzma options;
  lzma_lzma_preset(&options, 6);
  options.dict_size = MemDict(srcLen);
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  options.nice_len = 64;
  options.ext_flags = 0;
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  size_t pos = 0;
  lzma_ret ret = lzma_raw_buffer_encode(filters, &QvLzmaAlloc, src, static_cast<size_t>(srcLen), dest,
                                        &pos, static_cast<size_t>(destCapacity));
  // liblzma advances pos only when the encoding succeeds, so after a failure the reported length
  // is still 0.
  if (destLen != nullptr) *destLen = static_cast<int>(pos);
  return Code(ret);
}

int QvLzmaMemDecompress(const unsigned char* src, int srcLen, unsigned char* dest, int destLen) {
  if (srcLen < 0 || destLen < 0) return 5;
  lzma_options_lzma options{};
  options.dict_size = MemDict(destLen);
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  options.ext_flags = 0;
  // No end marker was written, so this length is what tells the decoder where to stop.
  lzma_set_ext_size(options, static_cast<uint64_t>(destLen));
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  size_t inPos = 0, outPos = 0;
  unsigned char none = 0;  // liblzma refuses a null output even of length 0
  lzma_ret ret = lzma_raw_buffer_decode(filters, &QvLzmaAlloc, src, &inPos, static_cast<size_t>(srcLen),
                                        dest != nullptr ? dest : &none, &outPos, static_cast<size_t>(destLen));
  // A block that decodes without an error but to another length is reported as bad data.
  if (ret == LZMA_OK && outPos != static_cast<size_t>(destLen)) return 1;
  return Code(ret);
}

}  // namespace QvPipeLib
