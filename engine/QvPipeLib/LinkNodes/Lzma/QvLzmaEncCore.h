// The Zip LZMA encoder (method 14) over liblzma, in steps.
//
// Output: the 4-byte header 09 14 05 00 (version 9.20, properties size 5), the 5 properties bytes
// ((pb x 5 + lp) x 9 + lc, then the dictionary size), then the raw LZMA1 stream. liblzma's extended
// LZMA1 filter writes the end marker only when the size was unknown (negative) at Reset, as Zip's flag
// bit 1 then says. The level's row chooses lc, lp, pb, the fast bytes, the dictionary and the mode; rows
// that need lc + lp above 4 get lc lowered to fit, since liblzma codes no more. The thread count of the
// Zip format is not used: liblzma's LZMA1 encoder runs on the calling thread.
#pragma once

#include <lzma.h>

#include <cstdint>

#include "QvPipeLib/LinkNodes/Lzma/QvLzmaCoder.h"

namespace QvPipeLib {

class QvLzmaEncCore {
 public:
  using Result = QvLzmaCoder::Result;

  QvLzmaEncCore(int64_t size, int level);
  void Reset(int64_t size, int level);

  // Takes input and fills output; pass finish once the input has ended. ret is LZMA_STREAM_END when
  // the whole stream has been written. Failures throw (7001, 7011, 7030).
  Result Step(const uint8_t* in, size_t inLen, uint8_t* out, size_t outCap, bool finish);

  const lzma_options_lzma& Options() const { return options_; }

 private:
  void Start();

  QvLzmaCoder coder_;
  lzma_options_lzma options_{};
  int64_t size_ = -1;
  bool started_ = false;
  uint8_t header_[9] = {};
  size_t headerSent_ = 0;
};

}  // namespace QvPipeLib
