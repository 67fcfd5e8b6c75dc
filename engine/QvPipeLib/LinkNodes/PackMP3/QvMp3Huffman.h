// Reads the Huffman-coded spectral data of Layer III granules into values and writes values back into
// exactly the same bits. The reader walks the main-data bytes with a 32-bit window (0 bits past the end),
// can move back (a pair that would pass a granule's length is undone) and counts the bits it consumes;
// the writer appends codes, linbits and signs to a growing buffer and counts what it writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3HuffmanTables.h"

namespace qvmp3 {

class huffman_reader {
 public:
  huffman_reader(const unsigned char* data, int size);
  // The pair (x, y) of a big-value code (magnitudes 0 to 15).
  void decode_pair(const huffman_conv_set* table, unsigned char* out);
  // The four magnitudes (v, w, x, y) of a count1 code.
  void decode_quadruple(const huffman_conv_set* table, unsigned char* out);
  // n from 0 to 32.
  unsigned int read_bits(int n) {
    if (n <= 0) return 0;
    uint32_t w = peek32();
    pos_ += n;
    count_ += n;
    return n >= 32 ? w : (w >> (32 - n));
  }
  unsigned char read_bit() { return static_cast<unsigned char>(read_bits(1)); }
  void rewind_bits(int n);
  void reset_counter() { count_ = 0; }
  int get_count() const { return count_; }
  void setpos(int pbyte, int pbit) { pos_ = static_cast<int64_t>(pbyte) * 8 + (8 - pbit); }
  int64_t getbitpos() const { return pos_; }
  int getpos() const { return static_cast<int>(pos_ / 8); }

 private:
  // The next 32 bits; an 8-byte load where the data has them, else byte by byte.
  uint32_t peek32() const {
    const int64_t byte = pos_ >> 3;
    const int shift = static_cast<int>(pos_ & 7);
    if (byte + 8 <= size_) {
      uint64_t w = 0;
      for (int i = 0; i < 8; i++) w = (w << 8) | data_[byte + i];  // one load and a byte swap
      return static_cast<uint32_t>((w << shift) >> 32);
    }
    return peek32_end(byte, shift);
  }
  uint32_t peek32_end(int64_t byte, int shift) const;
  const unsigned char* data_;
  int64_t size_;
  int64_t pos_ = 0;  // bits consumed
  int count_ = 0;
};

class huffman_writer {
 public:
  explicit huffman_writer(int size);
  void encode_pair(const huffman_pair_table& table, const unsigned char* in) {
    const huffman_code& c = table.codes[in[0] * table.xlen + in[1]];
    write_bits(c.code, c.len);
  }
  void encode_quadruple(const huffman_code* table, const unsigned char* in) {
    const int index = ((in[0] != 0) << 3) | ((in[1] != 0) << 2) | ((in[2] != 0) << 1) | (in[3] != 0);
    write_bits(table[index].code, table[index].len);
  }
  // n from 0 to 32; whole 32-bit words go to the buffer at once.
  void write_bits(unsigned int val, int n) {
    acc_ = (acc_ << n) | (val & ((uint64_t{1} << n) - 1));
    accbits_ += n;
    bits_ += n;
    count_ += n;
    if (accbits_ >= 32) {
      accbits_ -= 32;
      put_word(static_cast<uint32_t>(acc_ >> accbits_));
    }
  }
  void write_bit(unsigned char bit) { write_bits(bit, 1); }
  void reset_counter() { count_ = 0; }
  int get_count() const { return count_; }
  // The bytes written (a partial last byte completed with 0 bits); getpos counts them.
  const std::vector<unsigned char>& getptr();
  // getptr's bytes, handed over; the writer is empty after.
  std::vector<unsigned char> take();
  int getpos() const { return static_cast<int>((bits_ + 7) / 8); }
  int64_t getbitpos() const { return bits_; }

 private:
  // The word's four bytes, highest first, at the end of the bytes written; the buffer grows in steps.
  void put_word(uint32_t w) {
    if (used_ + 4 > data_.size()) grow();
    unsigned char* p = data_.data() + used_;
    p[0] = static_cast<unsigned char>(w >> 24);
    p[1] = static_cast<unsigned char>(w >> 16);
    p[2] = static_cast<unsigned char>(w >> 8);
    p[3] = static_cast<unsigned char>(w);
    used_ += 4;
  }
  void grow();
  std::vector<unsigned char> data_;  // the first used_ bytes are written
  std::size_t used_ = 0;
  uint64_t acc_ = 0;  // the lowest accbits_ bits (under 32) are not yet in data_
  int accbits_ = 0;
  int64_t bits_ = 0;
  int count_ = 0;
};

}  // namespace qvmp3
