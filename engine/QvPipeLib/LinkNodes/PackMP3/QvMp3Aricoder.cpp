// The MP3 engine's arithmetic coder: construction, the end of the code and the byte blocks; the coding
// steps are inline in QvMp3Aricoder.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

namespace qvmp3 {

namespace {
constexpr size_t kBlock = 65536;
}  // namespace

aricoder::aricoder(iostream* stream, int mode) : sptr_(stream), mode_(mode) {
  buf_.resize(kBlock);
  if (mode_ == 0) {
    core_.owner = this;
    core_.next = core_.end = buf_.data();
    core_.x = core_.get_bits(31);
  }
}

aricoder::~aricoder() {
  if (mode_ == 1 && !finished_) {
    try {
      finish();
    } catch (...) {
    }
  }
}

void aricoder::finish() {
  if (mode_ != 1 || finished_) return;
  finished_ = true;
  if (clow_ < kQuarter) {
    put_bits(1, 2);  // 0 then 1
    put_repeated(1, nrbits_);
  } else {
    // the pending bits are 0s, which a decoder also reads past the end; written out, they keep the
    // decoder's reads within its lookahead of the end
    put_bits(1, 1);
    put_repeated(0, nrbits_);
  }
  nrbits_ = 0;
  if (accbits_ > 0) put_bits(0, 8 - accbits_);
  flush_bytes();
}

void aricoder::flush_bytes() {
  if (bufpos_ > 0) sptr_->write(buf_.data(), 1, static_cast<int>(bufpos_));
  bufpos_ = 0;
}

void decoder_core::refill(decoder_core& c, int n) { c.owner->refill(c, n); }

void aricoder::refill(decoder_core& c, int n) {
  // below the bits in the window only what this puts there
  c.win = c.winbits == 0 ? 0 : c.win & (~0ull << (64 - c.winbits));
  while (c.winbits <= 56) {
    if (c.next == c.end && !inend_) {
      const int got = sptr_->read(buf_.data(), 1, static_cast<int>(buf_.size()));
      c.next = buf_.data();
      c.end = c.next + (got > 0 ? got : 0);
      if (got <= 0) inend_ = true;
    }
    unsigned char byte = 0;
    if (c.next != c.end)
      byte = *c.next++;
    else if (c.zeros < decoder_core::kLookaheadBits)
      c.zeros += 8;
    else
      break;
    c.win |= static_cast<uint64_t>(byte) << (56 - c.winbits);
    c.winbits += 8;
  }
  // more than the lookahead past the end
  if (c.winbits < n) throw errorinfo{kTruncated, 2};
}

}  // namespace qvmp3
