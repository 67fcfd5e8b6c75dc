// The xz encoder over liblzma, in steps: one .xz stream per member.
//
// The filter chain is the member's filter option (Delta or a branch converter, or none) followed by
// LZMA2 with the level's options (QvLzmaLevels). A member large enough to gain from threads is written
// as one stream of several blocks by liblzma's multi-threaded encoder; any other as one stream of one
// block by the single-threaded encoder. The block size follows the member's size: its share per
// thread, rounded to the nearest multiple of the dictionary, kept between 1 MiB and 128 MiB; the
// threads are fewer when together they would need more than a quarter of the memory. liblzma
// writes the index from the bytes it actually compressed, and keeps a branch converter's short tail
// until the end of the input.
//
// Levels whose row needs lc + lp above 4 (10, 11, 14, 15) fail with 7030 when the run starts.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Lzma/QvLzmaCoder.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzFltOpt.h"

namespace QvPipeLib {

class QvXzEncCore {
 public:
  using Result = QvLzmaCoder::Result;

  // digest: the check of every block (QvXzDigest).
  explicit QvXzEncCore(int digest);
  void Reset(int64_t size, int level, const QvXzFltOpt& filter, int threads);

  // ret is LZMA_STREAM_END once the footer has been written. Failures throw.
  Result Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish);

  // The plan Reset made: the dictionary, the block size and the threads given to liblzma (1: one
  // block, single-threaded). The run may use fewer threads when memory is short.
  uint32_t DictSize() const { return dict_; }
  uint64_t BlockSize() const { return blockSize_; }
  int CoderThreads() const { return coderThreads_; }

 private:
  void Start();

  QvLzmaCoder coder_;
  int check_;
  int level_ = 5;
  QvXzFltOpt filter_;
  int64_t size_ = 0;
  uint32_t dict_ = 0;
  uint64_t blockSize_ = 0;
  int coderThreads_ = 1;
  bool started_ = false;
};

// The block size for a member of `size` bytes over `threads` coders with dictionary `dict`.
uint64_t QvXzBlockSize(int64_t size, int threads, uint32_t dict);

}  // namespace QvPipeLib
