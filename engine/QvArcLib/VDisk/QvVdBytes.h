// Bounded readers of the little- and big-endian fields of image records.
//
// A record is parsed from a span of the bytes that were read; every field read goes through At, which
// fails with code 1 (a short record) rather than reading past the span, so no parser does pointer
// arithmetic of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "QvArcLib/VDisk/QvVDiskErrors.h"

namespace VDiskLib {

class QvVdBytes {
 public:
  explicit QvVdBytes(std::span<const uint8_t> bytes) : b_(bytes) {}
  QvVdBytes(const void* p, size_t n) : b_(static_cast<const uint8_t*>(p), n) {}

  size_t Size() const { return b_.size(); }
  const uint8_t* At(size_t offset, size_t n) const {
    QvVDiskFailIf(offset > b_.size() || n > b_.size() - offset, kVdShortRecord);
    return b_.data() + offset;
  }
  uint8_t U8(size_t o) const { return *At(o, 1); }
  uint16_t Le16(size_t o) const { const uint8_t* p = At(o, 2); return uint16_t(p[0] | (p[1] << 8)); }
  uint32_t Le32(size_t o) const { return Le(o, 4); }
  uint64_t Le64(size_t o) const { return Le(o, 8); }
  uint32_t Be32(size_t o) const { return uint32_t(Be(o, 4)); }
  uint64_t Be64(size_t o) const { return Be(o, 8); }
  bool Equals(size_t o, const char* text, size_t n) const { return std::memcmp(At(o, n), text, n) == 0; }

 private:
  uint64_t Le(size_t o, size_t n) const {
    const uint8_t* p = At(o, n);
    uint64_t v = 0;
    for (size_t i = n; i-- > 0;) v = (v << 8) | p[i];
    return v;
  }
  uint64_t Be(size_t o, size_t n) const {
    const uint8_t* p = At(o, n);
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
  }
  std::span<const uint8_t> b_;
};

}  // namespace VDiskLib
