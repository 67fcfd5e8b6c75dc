// The Layer III Huffman reader and writer; see QvMp3Huffman.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Huffman.h"

#include <cstddef>
#include <utility>

namespace qvmp3 {

namespace {
// The four magnitudes of a count1 index, most significant bit first.
inline void quad_values(int index, unsigned char* out) {
  out[0] = static_cast<unsigned char>((index >> 3) & 1);
  out[1] = static_cast<unsigned char>((index >> 2) & 1);
  out[2] = static_cast<unsigned char>((index >> 1) & 1);
  out[3] = static_cast<unsigned char>(index & 1);
}
}  // namespace

huffman_reader::huffman_reader(const unsigned char* data, int size) : data_(data), size_(size < 0 ? 0 : size) {}

// Five bytes are enough: 32 bits starting at most 7 bits into a byte span 39 bits. The final shift
// drops the 8 - shift surplus low bits.
uint32_t huffman_reader::peek32_end(int64_t byte, int shift) const {
  uint64_t w = 0;
  for (int i = 0; i < 5; i++) {
    int64_t b = byte + i;
    w = (w << 8) | (b < size_ ? data_[b] : 0);
  }
  return static_cast<uint32_t>((w >> (8 - shift)) & 0xFFFFFFFFu);
}

void huffman_reader::decode_pair(const huffman_conv_set* table, unsigned char* out) {
  uint32_t w = peek32();
  const huffman_conv_entry* e = &table->entries[w >> (32 - table->bits)];
  if (e->next >= 0) {
    // Drops the first-level bits and keeps the next subbits: with bits 10 and subbits 3, this is
    // (w << 10) >> 29.
    uint32_t sub = (w << table->bits) >> (32 - e->subbits);
    e = &table->entries[e->next + static_cast<int32_t>(sub)];
  }
  // len is the whole code's length over both levels, so bits peeked beyond the code stay unread.
  pos_ += e->len;
  count_ += e->len;
  out[0] = e->x;
  out[1] = e->y;
}

void huffman_reader::decode_quadruple(const huffman_conv_set* table, unsigned char* out) {
  uint32_t w = peek32();
  // One lookup only: next is not tested, so each count1 code must fit the first level.
  const huffman_conv_entry& e = table->entries[w >> (32 - table->bits)];
  pos_ += e.len;
  count_ += e.len;
  quad_values(e.x, out);
}

void huffman_reader::rewind_bits(int n) {
  pos_ -= n;
  if (pos_ < 0) pos_ = 0;
  count_ -= n;
  if (count_ < 0) count_ = 0;
}

huffman_writer::huffman_writer(int size) { data_.reserve(size > 0 ? static_cast<std::size_t>(size) : 5242880u); }

void huffman_writer::grow() {
  // within the reserve a step moves no bytes and zero-fills 64 KiB; beyond it the buffer doubles
  std::size_t n = data_.size() + 65536;
  // With 5242880 bytes in use and no spare capacity, n goes from 5308416 to 10485760.
  if (n > data_.capacity() && n < 2 * data_.size()) n = 2 * data_.size();
  data_.resize(n);
}

const std::vector<unsigned char>& huffman_writer::getptr() {
  // Cuts the zero-filled tail so that push_back continues right after the written bytes.
  data_.resize(used_);
  for (; accbits_ >= 8; accbits_ -= 8) data_.push_back(static_cast<unsigned char>(acc_ >> (accbits_ - 8)));
  // With 13 bits pending, the loop emits 8 and the last 5 move up by 3.
  if (accbits_ > 0) data_.push_back(static_cast<unsigned char>(acc_ << (8 - accbits_)));
  acc_ = 0;
  accbits_ = 0;
  used_ = data_.size();
  return data_;
}

std::vector<unsigned char> huffman_writer::take() {
  getptr();
  // The next put_word must find used_ at 0 to grow the emptied buffer.
  used_ = 0;
  bits_ = 0;
  return std::move(data_);
}

}  // namespace qvmp3
