// The Zip LZMA decoder (method 14) over liblzma, in steps.
//
// The first 9 input bytes are the header: two version bytes (ignored), the properties size (must be
// 5: else 7015) and the 5 LZMA properties. The raw LZMA1 stream follows and is decoded with liblzma's
// extended LZMA1 filter: with a known size the stream ends after that many bytes, with or without an
// end marker, and whatever input follows is left alone; with an unknown size (-1) it must end with the
// end marker.
//
// Hostile headers: a dictionary larger than a known size is cut to that size (LZMA distances never
// reach further back than the data decoded so far, so nothing valid is lost), and the decoder's memory
// need is checked against a limit before anything is allocated. Properties with lc + lp above 4 are
// valid LZMA but liblzma cannot decode them: 7016.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/Lzma/QvLzmaCoder.h"

namespace QvPipeLib {

class QvLzmaDecCore {
 public:
  using Result = QvLzmaCoder::Result;

  explicit QvLzmaDecCore(int64_t size);
  void Reset(int64_t size);

  // Limit on the decoder's memory (dictionary and state); above it the member fails with 7001.
  void SetMemLimit(uint64_t bytes) { memLimit_ = bytes; }

  // ret is LZMA_STREAM_END once the stream has ended; later calls consume nothing. With finish set and
  // the stream unfinished, throws 7006 inside the header and 7010 after it.
  Result Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish);

  bool Ended() const { return ended_; }
  // The dictionary the decoder allocated (after the cut), 0 before the header is read.
  uint32_t DictSize() const { return dictSize_; }
  uint64_t TotalIn() const { return headerFill_ + coder_.TotalIn(); }
  uint64_t TotalOut() const { return coder_.TotalOut(); }

 private:
  void Start();

  QvLzmaCoder coder_;
  int64_t size_ = -1;
  uint64_t memLimit_ = UINT64_MAX;
  uint8_t header_[9] = {};
  size_t headerFill_ = 0;
  bool started_ = false;
  bool ended_ = false;
  uint32_t dictSize_ = 0;
};

}  // namespace QvPipeLib
