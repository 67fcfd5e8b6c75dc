// The MP3 engine's arithmetic coder; see QvMp3Aricoder.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

namespace qvmp3 {

namespace {
constexpr size_t kBlock = 65536;
constexpr int kLookahead = 4;  // bytes the decoder may read past its input
}  // namespace

aricoder::aricoder(iostream* stream, int mode) : sptr_(stream), mode_(mode) {
  buf_.resize(kBlock);
  if (mode_ == 0) {
    for (int i = 0; i < 31; i++) ccode_ = (ccode_ << 1) | read_bit();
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

void aricoder::encode(const symbol* s) {
  cstep_ = (chigh_ - clow_ + 1) / s->scale;
  chigh_ = clow_ + cstep_ * s->high_count - 1;
  clow_ = clow_ + cstep_ * s->low_count;
  while (clow_ >= kHalf || chigh_ < kHalf) {
    if (chigh_ < kHalf) {
      write_bit(0);
      for (; nrbits_ > 0; nrbits_--) write_bit(1);
    } else {
      write_bit(1);
      for (; nrbits_ > 0; nrbits_--) write_bit(0);
      clow_ -= kHalf;
      chigh_ -= kHalf;
    }
    clow_ <<= 1;
    chigh_ = (chigh_ << 1) | 1;
  }
  while (clow_ >= kQuarter && chigh_ < kThreeQuarters) {
    nrbits_++;
    clow_ = (clow_ - kQuarter) << 1;
    chigh_ = ((chigh_ - kQuarter) << 1) | 1;
  }
}

unsigned int aricoder::decode_count(const symbol* s) {
  cstep_ = (chigh_ - clow_ + 1) / s->scale;
  uint32_t count = (ccode_ - clow_) / cstep_;
  // a damaged stream can put the code beyond the interval
  if (count >= s->scale) count = s->scale - 1;
  return count;
}

void aricoder::decode(const symbol* s) {
  chigh_ = clow_ + cstep_ * s->high_count - 1;
  clow_ = clow_ + cstep_ * s->low_count;
  while (clow_ >= kHalf || chigh_ < kHalf) {
    if (clow_ >= kHalf) {
      clow_ -= kHalf;
      chigh_ -= kHalf;
      ccode_ -= kHalf;
    }
    clow_ <<= 1;
    chigh_ = (chigh_ << 1) | 1;
    ccode_ = (ccode_ << 1) | read_bit();
  }
  while (clow_ >= kQuarter && chigh_ < kThreeQuarters) {
    clow_ = (clow_ - kQuarter) << 1;
    chigh_ = ((chigh_ - kQuarter) << 1) | 1;
    ccode_ = ((ccode_ - kQuarter) << 1) | read_bit();
  }
}

void aricoder::finish() {
  if (mode_ != 1 || finished_) return;
  finished_ = true;
  if (clow_ < kQuarter) {
    write_bit(0);
    write_bit(1);
    for (; nrbits_ > 0; nrbits_--) write_bit(1);
  } else {
    // the pending bits are 0s, which a decoder also reads past the end; written out, they keep the
    // decoder's reads within its lookahead of the end
    write_bit(1);
    for (; nrbits_ > 0; nrbits_--) write_bit(0);
  }
  while (cbit_ > 0) write_bit(0);
  flush_bytes();
}

void aricoder::write_bit(unsigned char bit) {
  bbyte_ = static_cast<unsigned char>((bbyte_ << 1) | bit);
  if (++cbit_ == 8) {
    buf_[bufpos_++] = bbyte_;
    if (bufpos_ == buf_.size()) flush_bytes();
    bbyte_ = 0;
    cbit_ = 0;
  }
}

void aricoder::flush_bytes() {
  if (bufpos_ > 0) sptr_->write(buf_.data(), 1, static_cast<int>(bufpos_));
  bufpos_ = 0;
}

void aricoder::refill() {
  bufpos_ = 0;
  buflen_ = 0;
  if (!inend_) {
    int n = sptr_->read(buf_.data(), 1, static_cast<int>(buf_.size()));
    buflen_ = n > 0 ? static_cast<size_t>(n) : 0;
    if (buflen_ == 0) inend_ = true;
  }
}

unsigned char aricoder::read_bit() {
  if (cbit_ == 0) {
    if (bufpos_ >= buflen_) refill();
    if (bufpos_ < buflen_) {
      bbyte_ = buf_[bufpos_++];
    } else {
      if (++pastend_ > kLookahead) throw errorinfo{kTruncated, 2};
      bbyte_ = 0;
    }
    cbit_ = 8;
  }
  cbit_--;
  return (bbyte_ >> cbit_) & 1;
}

}  // namespace qvmp3
