// Bit input and output of the LHA coders, most significant bit first.
//
// Input keeps 16 bits ready in bitbuf_ and refills from a read-ahead buffer that never reaches past the
// member's compressed size; past it a byte reads as zero only for the look-ahead of the bit register
// (at most 3 bytes), and a stream that takes a code from those bits, or a file that ends before the
// compressed size, is cut or damaged and ends with a read error. Output collects bytes and drops any byte
// that would make the compressed data as long as the input, setting the unpackable flag instead, so an
// incompressible member costs no more than its own size before the caller stores it.
#include <algorithm>

#include "QvArcLib/Lha/CLha.h"

namespace QvArcLib {

int CLha::getbyte() {
  if (compsize_ == 0) {
    if (++overrun_ > max_overrun_) fatal_error(14);
    return 0;
  }
  if (inpos_ == inend_) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(compsize_, inbuf_.size()));
    size_t got = infile_->Read(inbuf_.data(), want);
    if (got < want) fatal_error(14);  // the file ends inside the member's data
    inpos_ = 0;
    inend_ = want;
  }
  --compsize_;
  return inbuf_[inpos_++];
}

void CLha::fillbuf(int n) {
  while (n > bitcount_) {
    n -= bitcount_;
    bitbuf_ = static_cast<uint16_t>((bitbuf_ << bitcount_) + (subbitbuf_ >> (8 - bitcount_)));
    subbitbuf_ = static_cast<uint8_t>(getbyte());
    bitcount_ = 8;
  }
  bitcount_ -= n;
  bitbuf_ = static_cast<uint16_t>((bitbuf_ << n) + (subbitbuf_ >> (8 - n)));
  subbitbuf_ = static_cast<uint8_t>(subbitbuf_ << n);
}

uint16_t CLha::getbits(int n) {
  if (n == 0) return 0;
  uint16_t x = static_cast<uint16_t>(bitbuf_ >> (16 - n));
  fillbuf(n);
  return x;
}

void CLha::init_getbits() {
  bitbuf_ = 0;
  subbitbuf_ = 0;
  bitcount_ = 0;
  fillbuf(16);
}

void CLha::init_putbits() {
  bitcount_ = 8;
  subbitbuf_ = 0;
}

void CLha::flush_output() {
  if (outlen_ == 0) return;
  if (outfile_->Write(outbuf_.data(), outlen_) != outlen_) fatal_error(11);
  outlen_ = 0;
}

void CLha::putcode(int n, uint16_t x) {
  unsigned v = x;
  while (n >= bitcount_) {
    n -= bitcount_;
    subbitbuf_ = static_cast<uint8_t>(subbitbuf_ + (v >> (16 - bitcount_)));
    v = (v << bitcount_) & 0xFFFF;
    if (compsize_ < origsize_) {
      outbuf_[outlen_++] = subbitbuf_;
      if (outlen_ == outbuf_.size()) flush_output();
      ++compsize_;
    } else {
      unpackable_ = true;
    }
    subbitbuf_ = 0;
    bitcount_ = 8;
  }
  subbitbuf_ = static_cast<uint8_t>(subbitbuf_ + (v >> (16 - bitcount_)));
  bitcount_ -= n;
}

void CLha::putbits(int n, uint16_t x) {
  if (n == 0) return;
  putcode(n, static_cast<uint16_t>(x << (16 - n)));
}

}  // namespace QvArcLib
