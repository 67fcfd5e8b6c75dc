// The binary arithmetic coder of the packed MP3 stream: a 31-bit interval coder with pending underflow
// bits, fed with {low, high, scale} counts by the adaptive models (QvMp3Models.h). The encoder gathers its
// bits into bytes and writes them to the engine stream in blocks; finish() ends the code (the bits 0 and 1
// and the pending bits when low is below a quarter, else 1 and the pending bits, then zero padding). The
// decoder reads bytes in blocks, supplies 0 bits past the end of its input, and refuses (code 26) to go
// more than its 4 bytes of lookahead beyond it: a stream cut short cannot run the decoder on forever.
//
// Speed: the hot calls are inline. The two renormalisation loops of the classic coder (shift out the
// bits low and high share; then remove the underflow bits, where low is 01... and high 10...) each run
// once per bit; here each is one step, the count of bits from a leading-zero or leading-one count, and
// the decoder takes its code bits from a 64-bit window. Every value, the code value's too, comes out as
// the loops would give it, modulo 2^32 even for a damaged stream.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Stream.h"

namespace qvmp3 {

struct symbol {
  uint32_t low_count;
  uint32_t high_count;
  uint32_t scale;
};

// floor(2^64 / d) + 1 for the small scales: floor(r / d) is then the high half of r times it, exactly,
// for every r below 2^32 (the error, under r d / 2^64, stays below 1 / d).
inline constexpr int kReciprocals = 2048;
inline constexpr std::array<uint64_t, kReciprocals> kReciprocal = [] {
  std::array<uint64_t, kReciprocals> a{};
  for (int d = 2; d < kReciprocals; d++) a[d] = UINT64_MAX / static_cast<uint64_t>(d) + 1;
  return a;
}();

class aricoder {
 public:
  // mode 0 decodes, 1 encodes.
  aricoder(iostream* stream, int mode);
  ~aricoder();
  aricoder(const aricoder&) = delete;
  aricoder& operator=(const aricoder&) = delete;

  void encode(const symbol* s) {
    cstep_ = divide(chigh_ - clow_ + 1, s->scale);
    chigh_ = clow_ + cstep_ * s->high_count - 1;
    clow_ = clow_ + cstep_ * s->low_count;
    // bits low and high share
    int n = shared_bits();
    if (n > 0) {
      uint32_t top = clow_ >> (31 - n);  // the n bits, first one highest
      uint32_t first = top >> (n - 1);
      put_bits(first, 1);
      put_repeated(first ^ 1, nrbits_);
      nrbits_ = 0;
      put_bits(top & ((1u << (n - 1)) - 1), n - 1);
      shift_out(n);
    }
    // underflow
    int m = underflow_bits();
    if (m > 0) {
      nrbits_ += m;
      shift_underflow(m);
    }
  }

  unsigned int decode_count(const symbol* s) {
    cstep_ = divide(chigh_ - clow_ + 1, s->scale);
    uint32_t count = (ccode_ - clow_) / cstep_;
    // a damaged stream can put the code beyond the interval
    if (count >= s->scale) count = s->scale - 1;
    return count;
  }

  // decode_count without the second division: sets the step for the scale and answers the code's
  // offset in the interval, held below step × scale, so that a count v is at most what decode_count
  // would answer exactly when v × step() is at most the offset.
  uint32_t decode_offset(uint32_t scale) {
    cstep_ = divide(chigh_ - clow_ + 1, scale);
    const uint32_t x = ccode_ - clow_, limit = cstep_ * scale - 1;
    return x < limit ? x : limit;
  }
  uint32_t step() const { return cstep_; }

  void decode(const symbol* s) { decode_interval(s->low_count, s->high_count); }
  // decode for the interval [low_count, high_count) of the current scale.
  [[gnu::always_inline]] void decode_range(uint32_t low_count, uint32_t high_count) {
    decode_interval(low_count, high_count);
  }

  // A binary event, bit 0 taking [0, count0) of scale: the bit that decode_count answers when compared
  // with count0, found by a multiplication instead of the second division, and then decoded; no
  // branch depends on the bit.
  int decode_bit(uint32_t count0, uint32_t scale) {
    cstep_ = divide(chigh_ - clow_ + 1, scale);
    const int bit = ccode_ - clow_ >= cstep_ * count0;
    const uint32_t mask = 0u - static_cast<uint32_t>(bit);
    decode_interval(count0 & mask, count0 + ((scale - count0) & mask));
    return bit;
  }

  // Encoder: writes the final bits and flushes (the destructor does it when not called).
  void finish();

 private:
  [[gnu::always_inline]] void decode_interval(uint32_t low_count, uint32_t high_count) {
    chigh_ = clow_ + cstep_ * high_count - 1;
    clow_ = clow_ + cstep_ * low_count;
    // no branches: with a count of 0 each step below leaves the values as they are
    const int n = shared_bits();
    // each step takes half from low, high and code where low's top bit is set, then shifts: modulo
    // 2^32 only the last step's half survives, as bit 31
    const uint32_t lastbit = (clow_ >> (31 - n)) & 1;
    shift_out(n);
    const int m = underflow_bits();
    shift_underflow(m);
    // each underflow step takes a quarter off the code before it shifts: (2^m - 1) halves in all.
    // The n + m code bits (at most 31: the m steps follow the n shared bits within the 31) come in
    // one read; shifted on by m, the half of the shared bits' last step leaves the 32 bits.
    const int nm = n + m;
    const uint64_t wide = (static_cast<uint64_t>(ccode_) << nm) | get_bits(nm);
    ccode_ = static_cast<uint32_t>(wide ^ (static_cast<uint64_t>(lastbit) << (31 + m))) - ((kHalf << m) - kHalf);
  }

  // The step of an event: a multiplication for the small scales, which the binary models always have.
  static uint32_t divide(uint32_t range, uint32_t scale) {
    if (scale - 2u < static_cast<uint32_t>(kReciprocals - 2))
      return static_cast<uint32_t>((static_cast<unsigned __int128>(range) * kReciprocal[scale]) >> 64);
    return range / scale;
  }

  static constexpr uint32_t kQuarter = 0x20000000u;
  static constexpr uint32_t kHalf = 0x40000000u;
  static constexpr uint32_t kMask = 0x7FFFFFFFu;

  // Leading bits (of 31) that low and high have in common.
  int shared_bits() const {
    uint32_t x = (clow_ ^ chigh_) << 1;
    return x == 0 ? 31 : std::countl_zero(x);
  }
  void shift_out(int n) {
    clow_ = (clow_ << n) & kMask;
    chigh_ = ((chigh_ << n) | ((1u << n) - 1)) & kMask;
  }
  // Steps while low is 01... and high 10... (low below, high above the half).
  int underflow_bits() const { return std::countl_one((clow_ & ~chigh_) << 2); }
  void shift_underflow(int m) {
    clow_ = (clow_ << m) & (kHalf - 1);
    chigh_ = ((chigh_ << m) & (kHalf - 1)) | kHalf | ((1u << m) - 1);
  }

  // Encoder bits, most significant first; n up to 31.
  void put_bits(uint32_t v, int n) {
    acc_ = (acc_ << n) | v;
    accbits_ += n;
    while (accbits_ >= 8) {
      accbits_ -= 8;
      buf_[bufpos_++] = static_cast<unsigned char>(acc_ >> accbits_);
      if (bufpos_ == buf_.size()) flush_bytes();
    }
  }
  void put_repeated(uint32_t bit, int n) {
    for (; n >= 24; n -= 24) put_bits(bit ? 0xFFFFFFu : 0u, 24);
    if (n > 0) put_bits(bit ? (1u << n) - 1 : 0u, n);
  }
  void flush_bytes();

  // Decoder bits; n from 0 to 31.
  uint32_t get_bits(int n) {
    if (winbits_ < n) fill();
    winbits_ -= n;
    uint32_t v = static_cast<uint32_t>(win_ >> winbits_) & ((1u << n) - 1);
    if (pastend_) check_lookahead();
    return v;
  }
  void fill();
  void check_lookahead();

  iostream* sptr_;
  int mode_;
  uint32_t ccode_ = 0;
  uint32_t clow_ = 0;
  uint32_t chigh_ = 0x7FFFFFFF;
  uint32_t cstep_ = 0;
  int nrbits_ = 0;
  bool finished_ = false;
  uint64_t acc_ = 0;    // encoder: bits not yet in a byte (the lowest accbits_)
  int accbits_ = 0;
  uint64_t win_ = 0;    // decoder: the lowest winbits_ bits are the next ones
  int winbits_ = 0;
  std::vector<unsigned char> buf_;
  size_t bufpos_ = 0, buflen_ = 0;
  bool inend_ = false;
  bool pastend_ = false;     // zero bytes past the end are in the window
  uint64_t fetched_ = 0;     // bits put into the window
  uint64_t realbits_ = 0;    // of them, bits of the input
};

}  // namespace qvmp3
