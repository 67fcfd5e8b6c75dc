// The binary arithmetic coder of the packed MP3 stream: a 31-bit interval coder with pending underflow
// bits, fed with {low, high, scale} counts by the adaptive models (QvMp3Models.h). The encoder gathers its
// bits into bytes and writes them to the engine stream in blocks; finish() ends the code (the bits 0 and 1
// and the pending bits when low is below a quarter, else 1 and the pending bits, then zero padding). The
// decoder reads bytes in blocks, supplies 0 bits past the end of its input, and refuses (code 26) to go
// more than its 4 bytes of lookahead beyond it: a stream cut short cannot run the decoder on forever.
//
// Speed: the hot calls are inline. The two renormalisation loops of the classic coder (shift out the
// bits low and high share; then remove the underflow bits, where low is 01... and high 10...) each run
// once per bit; in the encoder each is one step, the count of bits from a leading-zero or leading-one
// count, and the decoder takes both in one count and its code bits from a 64-bit window. The decoder
// follows low, the range and the code's offset from low instead of high and the code: every value comes
// out as the loops would give it, modulo 2^32 even for a damaged stream. Its working values (the
// interval, the code, the window and the rest of the input block) sit in a `decoder_core` of their own,
// so that a hot loop can hold a copy in locals: the compiler keeps a copy whose address is never taken
// in registers, where the members of an object that the loop's byte stores might reach are stored and
// loaded again at every event. The slow paths take a copy of their own for that reason.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Stream.h"

namespace qvmp3 {

struct symbol {
  uint32_t low_count;
  uint32_t high_count;
  uint32_t scale;
};

// floor(2^64 / d) + 1 for the scales below 8192 (those of every alphabet up to 16 symbols, whose counts
// stay below 512): floor(r / d) is then the high half of r times it, exactly, for every r below 2^32
// (the error, under r d / 2^64, stays below 1 / d).
inline constexpr int kReciprocals = 8192;
inline constexpr std::array<uint64_t, kReciprocals> kReciprocal = [] {
  std::array<uint64_t, kReciprocals> a{};
  for (int d = 2; d < kReciprocals; d++) a[d] = UINT64_MAX / static_cast<uint64_t>(d) + 1;
  return a;
}();

class aricoder;

// The decoder's working values and its inline steps; see the top of the file. A loop copies them out
// of the coder (`decoder_core d = coder.core();`), decodes with the copy and puts it back.
struct decoder_core {
  uint32_t x = 0;  // the code's offset from low, code - low modulo 2^32
  uint32_t low = 0;
  uint32_t range = 0x80000000u;  // high - low + 1
  uint32_t step = 0;
  uint64_t win = 0;  // the highest winbits bits are the next ones, first one highest
  int winbits = 0;
  int zeros = 0;  // zero bits put into the window past the end of the input, at most the lookahead
  const unsigned char* next = nullptr;  // the bytes of the input block not yet in the window
  const unsigned char* end = nullptr;
  aricoder* owner = nullptr;  // refills the block

  unsigned int decode_count(const symbol* s) {
    step = divide(range, s->scale);
    uint32_t count = x / step;
    // a damaged stream can put the code beyond the interval
    if (count >= s->scale) count = s->scale - 1;
    return count;
  }

  // decode_count without the second division: sets the step for the scale and answers the code's
  // offset in the interval, held below step × scale, so that a count v is at most what decode_count
  // would answer exactly when v × step is at most the offset.
  [[gnu::always_inline]] uint32_t decode_offset(uint32_t scale) {
    step = divide(range, scale);
    const uint32_t limit = step * scale - 1;
    return x < limit ? x : limit;
  }

  // decode_offset for the hot searches: the offset is the code's own, and only a code beyond the
  // scale (a damaged stream) takes a call out of line for the clamp. The limit's product and
  // comparison thus stay off the chain from the step to the symbol: a search that mispredicts
  // resolves that much sooner.
  [[gnu::always_inline]] uint32_t decode_offset_unclamped(uint32_t scale) {
    step = divide(range, scale);
    const uint32_t limit = step * scale;
    if (__builtin_expect(x >= limit, 0)) return clamp_offset(limit);
    return x;
  }

  void decode(const symbol* s) { decode_range(s->low_count, s->high_count); }

  // A binary event, bit 0 taking [0, count0) of scale: the bit that decode_count answers when compared
  // with count0, found by a multiplication instead of the second division, and then decoded; no
  // branch depends on the bit.
  [[gnu::always_inline]] int decode_bit(uint32_t count0, uint32_t scale) {
    const int bit = decode_bit_counted(count0, scale);
    decode_bit_step(count0, scale, bit);
    return bit;
  }
  // decode_bit in two halves: the bit (setting the step), then the step past it.
  [[gnu::always_inline]] int decode_bit_counted(uint32_t count0, uint32_t scale) {
    step = divide_small(range, scale);
    return x >= step * count0;
  }
  [[gnu::always_inline]] void decode_bit_step(uint32_t count0, uint32_t scale, int bit) {
    const uint32_t mask = 0u - static_cast<uint32_t>(bit);
    decode_range(count0 & mask, count0 + ((scale - count0) & mask));
  }

  // Decodes the interval [low_count, high_count) of the current step. The classic loops shift out
  // the n bits that low and high share, then take the m underflow steps (low 01..., high 10...); every
  // step maps low, high and code alike (v to 2v, 2v - half or 2v - half/2) and reads one code bit, so
  // that the code's offset from low and the range just double, and the offset takes the bit. All
  // n + m steps are one here.
  [[gnu::always_inline]] void decode_range(uint32_t low_count, uint32_t high_count) {
    decode_scaled(step * low_count, step * (high_count - low_count));
  }
  // decode_range given step × low_count and step × (high_count - low_count).
  [[gnu::always_inline]] void decode_scaled(uint32_t below, uint32_t width) {
    range = width;
    low += below;
    x -= below;
    // low and high as 32 bits, highest first: n shared, then the first that differs (0 in low), then
    // m where low has 1 and high 0. So n + m counts up to the first bit that differs and is not
    // followed by such an underflow bit; the lowest bit, 0 in both, stops the count at 31.
    const uint32_t l = low << 1, h = (low + range - 1) << 1;
    const int nm = std::countl_zero(((l ^ h) & ~((l & ~h) << 1)) | 1u);
    // after the n steps low's top bit is 0; the m steps keep it so
    low = (low << nm) & (kHalf - 1);
    range <<= nm;
    x = (x << nm) | get_bits(nm);
  }

  // The next n bits, n from 0 to 31.
  [[gnu::always_inline]] uint32_t get_bits(int n) {
    if (winbits < n) {
      if (end - next >= 8) {
        // the next 8 bytes of the block below the bits in the window; the whole ones count, the
        // part of the last one is read again the same by the next fill
        uint64_t w;
        std::memcpy(&w, next, 8);
        if constexpr (std::endian::native == std::endian::little) w = __builtin_bswap64(w);
        win |= w >> winbits;
        next += (63 - winbits) >> 3;
        winbits |= 56;
      } else {
        decoder_core c = *this;
        refill(c, n);
        *this = c;
      }
    }
    // the top n bits rotated to the bottom and taken off there: win << n, with the bits in hand
    const uint64_t r = std::rotl(win, n);
    const uint64_t v = r & ((uint64_t{1} << n) - 1);
    win = r ^ v;
    winbits -= n;
    return static_cast<uint32_t>(v);
  }

  // The step of an event: a multiplication for the small scales, which the binary models always have;
  // the scale 1 (a table not yet used, where only the escape can be coded) needs no division either.
  static uint32_t divide(uint32_t range, uint32_t scale) {
    if (scale - 2u < static_cast<uint32_t>(kReciprocals - 2))
      return static_cast<uint32_t>((static_cast<unsigned __int128>(range) * kReciprocal[scale]) >> 64);
    if (scale == 1) return range;
    return range / scale;
  }
  // divide for a scale from 2 to kReciprocals - 1.
  static uint32_t divide_small(uint32_t range, uint32_t scale) {
    return static_cast<uint32_t>((static_cast<unsigned __int128>(range) * kReciprocal[scale]) >> 64);
  }
  // divide_small for a scale below kReciprocals, answering 0 for the scales 0 and 1.
  static uint32_t divide_small_or_zero(uint32_t range, uint32_t scale) {
    static_assert(kReciprocal[0] == 0 && kReciprocal[1] == 0);
    return divide_small(range, scale);
  }

  static constexpr uint32_t kQuarter = 0x20000000u;
  static constexpr uint32_t kHalf = 0x40000000u;
  static constexpr uint32_t kMask = 0x7FFFFFFFu;
  static constexpr int kLookaheadBits = 4 * 8;  // the decoder may read 4 bytes past its input

 private:
  // decode_offset_unclamped's clamp for a code at or beyond the limit (the step times the scale).
  [[gnu::noinline, gnu::cold]] static uint32_t clamp_offset(uint32_t limit) { return limit - 1; }
  // The window of c filled from the next block and past the end with zeros as far as the lookahead,
  // which holds at least n bits or refuses (code 26); called on a copy (see the top of the file).
  static void refill(decoder_core& c, int n);
};

class aricoder {
 public:
  // mode 0 decodes, 1 encodes.
  aricoder(iostream* stream, int mode);
  ~aricoder();
  aricoder(const aricoder&) = delete;
  aricoder& operator=(const aricoder&) = delete;

  void encode(const symbol* s) {
    cstep_ = decoder_core::divide(chigh_ - clow_ + 1, s->scale);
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

  // The decoder's steps (decoder_core's, on the coder's own values).
  unsigned int decode_count(const symbol* s) { return core_.decode_count(s); }
  uint32_t decode_offset(uint32_t scale) { return core_.decode_offset(scale); }
  uint32_t step() const { return core_.step; }
  void decode(const symbol* s) { core_.decode(s); }
  void decode_range(uint32_t low_count, uint32_t high_count) { core_.decode_range(low_count, high_count); }
  int decode_bit(uint32_t count0, uint32_t scale) { return core_.decode_bit(count0, scale); }
  // The decoder's working values, to copy into a loop's locals and back.
  decoder_core& core() { return core_; }

  // Encoder: writes the final bits and flushes (the destructor does it when not called).
  void finish();

 private:
  friend struct decoder_core;
  // decoder_core::refill: the next block once this one is used up, zero bytes past the end.
  void refill(decoder_core& c, int n);

  static constexpr uint32_t kQuarter = decoder_core::kQuarter;
  static constexpr uint32_t kHalf = decoder_core::kHalf;
  static constexpr uint32_t kMask = decoder_core::kMask;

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

  iostream* sptr_;
  int mode_;
  // encoder
  uint32_t clow_ = 0;
  uint32_t chigh_ = 0x7FFFFFFF;
  uint32_t cstep_ = 0;
  int nrbits_ = 0;
  bool finished_ = false;
  uint64_t acc_ = 0;    // bits not yet in a byte (the lowest accbits_)
  int accbits_ = 0;
  size_t bufpos_ = 0;
  // decoder
  decoder_core core_;
  bool inend_ = false;
  std::vector<unsigned char> buf_;
};

}  // namespace qvmp3
