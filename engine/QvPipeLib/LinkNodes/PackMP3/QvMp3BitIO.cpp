// The MP3 engine's bit and byte buffers; see QvMp3BitIO.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3BitIO.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace qvmp3 {

// Moves bits and bytes between flat memory and a cursor made of a byte index and, for bits, the
// count of bits left in that byte, 8 down to 1. The bit reader and writer split a value at byte
// borders, taking its highest bits first. Readers borrow their data and keep the cursor within it;
// writers own a block from this realloc wrapper, enlarge it before it fills, and give up ownership
// in getptr, after which the destructor no longer frees it.
void* frealloc(void* p, int size) {
  void* q = std::realloc(p, size < 1 ? 1 : static_cast<size_t>(size));
  if (q == nullptr) throw std::bad_alloc();
  return q;
}

// --- abitreader ---

abitreader::abitreader(const unsigned char* data, int size) : data_(data), lbyte_(size < 0 ? 0 : size) {
  // Null or empty data starts at the end, so no read touches data_.
  if (data_ == nullptr || lbyte_ == 0) eof_ = true;
}

unsigned int abitreader::read(int nbits) {
  unsigned int val = 0;
  if (eof_) {
    overread_ += nbits;
    return 0;
  }
  // Takes the rest of the current byte as long as the request covers it. With 3 bits left and 5
  // wanted, the low 3 bits go in shifted up by 2, and the code below adds the top 2 bits of the
  // next byte.
  while (nbits >= cbit_) {
    nbits -= cbit_;
    val |= static_cast<unsigned int>(data_[cbyte_] & ((1u << cbit_) - 1)) << nbits;
    cbit_ = 8;
    if (++cbyte_ >= lbyte_) {
      eof_ = true;
      // What is left of nbits is the missing part; its places in val stay 0.
      overread_ = nbits;
      return val;
    }
  }
  if (nbits > 0) {
    val |= (static_cast<unsigned int>(data_[cbyte_]) >> (cbit_ - nbits)) & ((1u << nbits) - 1);
    cbit_ -= nbits;
  }
  return val;
}

unsigned char abitreader::read_bit() {
  if (eof_) {
    overread_++;
    return 0;
  }
  unsigned char bit = (data_[cbyte_] >> (--cbit_)) & 1;
  if (cbit_ == 0) {
    cbit_ = 8;
    if (++cbyte_ >= lbyte_) eof_ = true;
  }
  return bit;
}

unsigned char abitreader::unpad(unsigned char fillbit) {
  // On a byte border there is no padding to read, so the caller's own fill bit is the answer.
  if (cbit_ == 8 || eof_) return fillbit;
  unsigned char bit = read_bit();
  // The first padding bit stands for all and the rest are skipped. If it was the last bit of its
  // byte, read_bit has already moved on and cbit_ is 8 again.
  if (cbit_ < 8) {
    cbit_ = 8;
    if (++cbyte_ >= lbyte_) eof_ = true;
  }
  return bit;
}

void abitreader::setpos(int pbyte, int pbit) {
  if (pbyte >= lbyte_) {
    eof_ = true;
    // Counts the bits from the end of the data to the target: one byte past the end with pbit 6
    // gives 8 - 6 + 8 = 10.
    overread_ = (pbyte - lbyte_) * 8 - pbit + 8;
    cbyte_ = lbyte_;
    cbit_ = 8;
  } else {
    eof_ = false;
    overread_ = 0;
    cbyte_ = pbyte < 0 ? 0 : pbyte;
    cbit_ = (pbit < 1 || pbit > 8) ? 8 : pbit;
  }
}

void abitreader::rewind_bits(int nbits) {
  // position in bits, the over-read ones included; moving back first takes those
  long long pos = static_cast<long long>(cbyte_) * 8 + (8 - cbit_) + (eof_ ? overread_ : 0) - nbits;
  if (pos < 0) pos = 0;
  long long end = static_cast<long long>(lbyte_) * 8;
  if (pos >= end) {
    eof_ = true;
    overread_ = static_cast<int>(pos - end);
    cbyte_ = lbyte_;
    cbit_ = 8;
  } else {
    eof_ = false;
    overread_ = 0;
    // With 2 bytes of data and 5 bits over-read, going back 8 gives 16 + 5 - 8 = 13: byte 1 with 3
    // bits left.
    cbyte_ = static_cast<int>(pos / 8);
    cbit_ = 8 - static_cast<int>(pos % 8);
  }
}

// --- abitwriter ---

abitwriter::abitwriter(int size) {
  dsize_ = size > 0 ? size : 65536;
  data_ = static_cast<unsigned char*>(frealloc(nullptr, dsize_));
  // The write methods only OR bits in, so each byte must be 0 before the cursor reaches it; grow
  // clears its new part for the same reason.
  std::memset(data_, 0, static_cast<size_t>(dsize_));
}

abitwriter::~abitwriter() {
  if (fmem_) std::free(data_);
}

void abitwriter::grow() {
  data_ = static_cast<unsigned char*>(frealloc(data_, dsize_ + adds_));
  std::memset(data_ + dsize_, 0, static_cast<size_t>(adds_));
  dsize_ += adds_;
}

void abitwriter::write(unsigned int val, int nbits) {
  // Keeps spare bytes ahead of the cursor, so the partial byte written after the loop is inside
  // the block too.
  if (cbyte_ > dsize_ - 5) grow();
  while (nbits >= cbit_) {
    nbits -= cbit_;
    data_[cbyte_] |= static_cast<unsigned char>((val >> nbits) & ((1u << cbit_) - 1));
    cbit_ = 8;
    cbyte_++;
    if (cbyte_ > dsize_ - 5) grow();
  }
  if (nbits > 0) {
    data_[cbyte_] |= static_cast<unsigned char>((val & ((1u << nbits) - 1)) << (cbit_ - nbits));
    cbit_ -= nbits;
  }
}

void abitwriter::write_bit(unsigned char bit) {
  --cbit_;
  if (bit) data_[cbyte_] |= static_cast<unsigned char>(1u << cbit_);
  if (cbit_ == 0) {
    cbit_ = 8;
    cbyte_++;
    if (cbyte_ >= dsize_ - 5) grow();
  }
}

void abitwriter::pad(unsigned char fillbit) {
  while (cbit_ < 8) write_bit(fillbit);
}

// Completes the last byte, trims the block to the bytes written and hands it to the caller, who
// releases it with free. This ends the writing, since the spare room is gone.
unsigned char* abitwriter::getptr() {
  if (cbit_ < 8) pad(fillbit_);
  data_ = static_cast<unsigned char*>(frealloc(data_, cbyte_));
  fmem_ = false;
  return data_;
}

// --- abytereader ---

abytereader::abytereader(const unsigned char* data, int size) : data_(data), lbyte_(size < 0 ? 0 : size) {
  if (data_ == nullptr || lbyte_ == 0) eof_ = true;
}

int abytereader::read(unsigned char* byte) {
  // At the end the caller's byte is left untouched. The flag rises on the first read beyond the
  // data, not on the one that takes the last byte.
  if (cbyte_ >= lbyte_) {
    cbyte_ = lbyte_;
    eof_ = true;
    return 0;
  }
  *byte = data_[cbyte_++];
  return 1;
}

int abytereader::read_n(unsigned char* bytes, int n) {
  if (n <= 0) return 0;
  int left = lbyte_ - cbyte_;
  int take = n < left ? n : left;
  if (take > 0) std::memcpy(bytes, data_ + cbyte_, static_cast<size_t>(take));
  cbyte_ += take;
  if (take < n) eof_ = true;
  return take;
}

void abytereader::seek(int pos) {
  if (pos < 0) pos = 0;
  if (pos >= lbyte_) {
    cbyte_ = lbyte_;
    eof_ = true;
  } else {
    cbyte_ = pos;
    eof_ = false;
  }
}

// --- abytewriter ---

abytewriter::abytewriter(int size) {
  dsize_ = size > 0 ? size : 65536;
  data_ = static_cast<unsigned char*>(frealloc(nullptr, dsize_));
}

abytewriter::~abytewriter() {
  if (fmem_) std::free(data_);
}

void abytewriter::write(unsigned char byte) {
  if (cbyte_ >= dsize_ - 2) {
    data_ = static_cast<unsigned char*>(frealloc(data_, dsize_ + adds_));
    dsize_ += adds_;
  }
  data_[cbyte_++] = byte;
}

void abytewriter::write_n(const unsigned char* bytes, int n) {
  if (n <= 0) return;
  // A loop, because n may be larger than one growth step.
  while (cbyte_ + n >= dsize_ - 2) {
    data_ = static_cast<unsigned char*>(frealloc(data_, dsize_ + adds_));
    dsize_ += adds_;
  }
  std::memcpy(data_ + cbyte_, bytes, static_cast<size_t>(n));
  cbyte_ += n;
}

unsigned char* abytewriter::getptr() {
  data_ = static_cast<unsigned char*>(frealloc(data_, cbyte_));
  fmem_ = false;
  return data_;
}

}  // namespace qvmp3
