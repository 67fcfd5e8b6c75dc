// Block buffering shared by the 64-byte-block hashes (SHA-1, SHA-256, MD5): whole blocks are compressed
// straight from the caller's data, only a partial block is copied into the object's buffer, and the
// final padding appends 0x80, zeros and the bit length (big- or little-endian by algorithm).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace QvLib::detail {

template <class Compress>
void BlockUpdate(uint8_t (&buf)[64], uint64_t& count, const uint8_t* p, size_t n, Compress compress) {
  size_t used = static_cast<size_t>(count & 63);
  count += n;
  if (used != 0) {
    size_t take = 64 - used < n ? 64 - used : n;
    std::memcpy(buf + used, p, take);
    p += take;
    n -= take;
    if (used + take < 64) return;
    compress(buf, 1);
  }
  if (n >= 64) {
    compress(p, n / 64);
    p += n & ~size_t(63);
    n &= 63;
  }
  if (n != 0) std::memcpy(buf, p, n);
}

template <class Compress>
void BlockFinal(uint8_t (&buf)[64], uint64_t count, bool bigEndianLength, Compress compress) {
  size_t used = static_cast<size_t>(count & 63);
  buf[used++] = 0x80;
  if (used > 56) {
    std::memset(buf + used, 0, 64 - used);
    compress(buf, 1);
    used = 0;
  }
  std::memset(buf + used, 0, 56 - used);
  uint64_t bits = count << 3;
  for (int i = 0; i < 8; ++i)
    buf[56 + i] = static_cast<uint8_t>(bigEndianLength ? bits >> (56 - 8 * i) : bits >> (8 * i));
  compress(buf, 1);
}

}  // namespace QvLib::detail
