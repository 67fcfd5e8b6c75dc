// The MP3 engine's arithmetic coder: construction, the end of the code and the byte blocks; the coding
// steps are inline in QvMp3Aricoder.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

namespace qvmp3 {

namespace {
constexpr size_t kBlock = 65536;
constexpr uint64_t kLookaheadBits = 4 * 8;  // the decoder may read 4 bytes past its input
}  // namespace

aricoder::aricoder(iostream* stream, int mode) : sptr_(stream), mode_(mode) {
  buf_.resize(kBlock);
  if (mode_ == 0) ccode_ = get_bits(31);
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

void aricoder::fill() {
  // whole bytes at once while the block has them
  if (bufpos_ + 8 <= buflen_) {
    const int bytes = (64 - winbits_) / 8;
    for (int i = 0; i < bytes; i++) win_ = (win_ << 8) | buf_[bufpos_ + static_cast<size_t>(i)];
    bufpos_ += static_cast<size_t>(bytes);
    winbits_ += 8 * bytes;
    realbits_ += 8 * static_cast<uint64_t>(bytes);
    fetched_ += 8 * static_cast<uint64_t>(bytes);
    return;
  }
  while (winbits_ <= 56) {
    if (bufpos_ >= buflen_ && !inend_) {
      int n = sptr_->read(buf_.data(), 1, static_cast<int>(buf_.size()));
      bufpos_ = 0;
      buflen_ = n > 0 ? static_cast<size_t>(n) : 0;
      if (buflen_ == 0) inend_ = true;
    }
    unsigned char byte = 0;
    if (bufpos_ < buflen_) {
      byte = buf_[bufpos_++];
      realbits_ += 8;
    } else {
      pastend_ = true;
    }
    win_ = (win_ << 8) | byte;
    winbits_ += 8;
    fetched_ += 8;
  }
}

void aricoder::check_lookahead() {
  if (fetched_ - static_cast<uint64_t>(winbits_) > realbits_ + kLookaheadBits) throw errorinfo{kTruncated, 2};
}

}  // namespace qvmp3
