// Bit-level helpers for bzip2 streams, which are written most significant bit first: reading a field
// at any bit offset, copying a run of bits to a byte boundary, the two 48-bit magics, the stream CRC
// (CRC-32 with polynomial 0x04C11DB7, not reflected) and the rule that folds block CRCs into the
// combined CRC of a stream (header only).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace QvPipeLib {

constexpr uint64_t kQvBzip2BlockMagic = 0x314159265359ull;
constexpr uint64_t kQvBzip2EndMagic = 0x177245385090ull;
constexpr uint64_t kQvBzip2Mask48 = (uint64_t{1} << 48) - 1;

// n (1..57) bits at bit offset `bit` of data[0..len); bits past the end read as zero.
inline uint64_t QvBzip2ReadBits(const uint8_t* data, size_t len, uint64_t bit, unsigned n) {
  size_t byte = static_cast<size_t>(bit >> 3);
  uint64_t v = 0;
  for (unsigned i = 0; i < 8; ++i) v = (v << 8) | (byte + i < len ? data[byte + i] : 0);
  return (v << (bit & 7)) >> (64 - n);
}

// Appends bits [bit, bit + nbits) of src to dst, which must have room for (nbits + 7) / 8 bytes; the
// unused low bits of the last byte are zero. src must hold every byte the range touches.
inline void QvBzip2CopyBits(uint8_t* dst, const uint8_t* src, uint64_t bit, uint64_t nbits) {
  const uint8_t* s = src + (bit >> 3);
  const unsigned shift = static_cast<unsigned>(bit & 7);
  const size_t whole = static_cast<size_t>(nbits >> 3);
  const unsigned rest = static_cast<unsigned>(nbits & 7);
  if (shift == 0) {
    std::memcpy(dst, s, whole);
    if (rest != 0) dst[whole] = static_cast<uint8_t>(s[whole] & (0xFF00u >> rest));
    return;
  }
  for (size_t i = 0; i < whole; ++i) dst[i] = static_cast<uint8_t>((s[i] << shift) | (s[i + 1] >> (8 - shift)));
  if (rest != 0) {
    unsigned v = static_cast<unsigned>(s[whole] << shift) & 0xFF;
    if (rest > 8 - shift) v |= s[whole + 1] >> (8 - shift);
    dst[whole] = static_cast<uint8_t>(v & (0xFF00u >> rest));
  }
}

// Writes bits into a byte buffer, most significant first.
class QvBzip2BitWriter {
 public:
  explicit QvBzip2BitWriter(uint8_t* out) : out_(out) {}
  void Put(uint64_t value, unsigned n) {
    for (unsigned i = n; i-- > 0;) PutBit(static_cast<unsigned>(value >> i) & 1);
  }
  void PutBit(unsigned b) {
    if ((bits_ & 7) == 0) out_[bits_ >> 3] = 0;
    if (b) out_[bits_ >> 3] = static_cast<uint8_t>(out_[bits_ >> 3] | (0x80u >> (bits_ & 7)));
    ++bits_;
  }
  uint64_t Bits() const { return bits_; }

 private:
  uint8_t* out_;
  uint64_t bits_ = 0;
};

class QvBzip2Crc {
 public:
  static uint32_t Update(uint32_t crc, const uint8_t* p, size_t n) {
    const uint32_t* t = Table();
    for (size_t i = 0; i < n; ++i) crc = (crc << 8) ^ t[(crc >> 24) ^ p[i]];
    return crc;
  }
  // The CRC of data as bzip2 stores it for a block.
  static uint32_t Of(const uint8_t* p, size_t n) { return ~Update(0xFFFFFFFFu, p, n); }
  static uint32_t Combine(uint32_t combined, uint32_t blockCrc) { return ((combined << 1) | (combined >> 31)) ^ blockCrc; }
  static const uint32_t* Table() {
    static const Tab tab;
    return tab.t;
  }

 private:
  struct Tab {
    uint32_t t[256];
    Tab() {
      for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        t[i] = c;
      }
    }
  };
};

}  // namespace QvPipeLib
