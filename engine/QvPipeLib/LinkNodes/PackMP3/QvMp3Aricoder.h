// The binary arithmetic coder of the packed MP3 stream: a 31-bit interval coder with pending underflow
// bits, fed with {low, high, scale} counts by the adaptive models (QvMp3Models.h). The encoder gathers its
// bits into bytes and writes them to the engine stream in blocks; finish() ends the code (the bits 0 and 1
// and the pending bits when low is below a quarter, else 1 and the pending bits, then zero padding). The decoder reads bytes in blocks, supplies 0
// bits past the end of its input, and refuses (code 26) to go more than its 4 bytes of lookahead beyond
// it: a stream cut short cannot run the decoder on forever.
#pragma once

#include <cstdint>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Stream.h"

namespace qvmp3 {

struct symbol {
  uint32_t low_count;
  uint32_t high_count;
  uint32_t scale;
};

class aricoder {
 public:
  // mode 0 decodes, 1 encodes.
  aricoder(iostream* stream, int mode);
  ~aricoder();
  aricoder(const aricoder&) = delete;
  aricoder& operator=(const aricoder&) = delete;

  void encode(const symbol* s);
  unsigned int decode_count(const symbol* s);
  void decode(const symbol* s);
  // Encoder: writes the final bits and flushes (the destructor does it when not called).
  void finish();

 private:
  void write_bit(unsigned char bit);
  void flush_bytes();
  unsigned char read_bit();
  void refill();

  static constexpr uint32_t kQuarter = 0x20000000u;
  static constexpr uint32_t kHalf = 0x40000000u;
  static constexpr uint32_t kThreeQuarters = 0x60000000u;

  iostream* sptr_;
  int mode_;
  unsigned char bbyte_ = 0;
  unsigned char cbit_ = 0;
  uint32_t ccode_ = 0;
  uint32_t clow_ = 0;
  uint32_t chigh_ = 0x7FFFFFFF;
  uint32_t cstep_ = 0;
  int nrbits_ = 0;
  bool finished_ = false;
  std::vector<unsigned char> buf_;
  size_t bufpos_ = 0, buflen_ = 0;
  bool inend_ = false;
  int pastend_ = 0;
};

}  // namespace qvmp3
