// A bounded cursor over one header's bytes: every read checks what is left and, past the end, marks the
// cursor failed and yields zeros. QvRarBadIf is the one place where the RAR readers reject input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "QvArcLib/Rar/QvRarHeaders.h"

namespace QvArcLib {

class QvRarCursor {
 public:
  QvRarCursor(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  uint8_t U8() { return Need(1) ? p_[off_++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Le(2)); }
  uint32_t U32() { return static_cast<uint32_t>(Le(4)); }
  uint64_t U64() { return Le(8); }
  // RAR 5 variable-length integer: 7 bits a byte, low first, at most 10 bytes.
  uint64_t VInt() {
    uint64_t v = 0;
    for (int shift = 0; shift < 70; shift += 7) {
      if (!Need(1)) return 0;
      const uint8_t b = p_[off_++];
      if (shift == 63 && (b & 0x7E) != 0) return Fail();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    return Fail();
  }
  std::string Bytes(size_t n) {
    if (!Need(n)) return std::string();
    std::string s(reinterpret_cast<const char*>(p_ + off_), n);
    off_ += n;
    return s;
  }
  void Skip(size_t n) {
    if (Need(n)) off_ += n;
  }
  void Seek(size_t off) {
    if (off > n_) {
      failed_ = true;
      off_ = n_;
    } else {
      off_ = off;
    }
  }
  size_t Offset() const { return off_; }
  size_t Left() const { return n_ - off_; }
  bool AtEnd() const { return off_ >= n_; }
  bool Failed() const { return failed_; }

 private:
  bool Need(size_t n) {
    if (failed_ || n > n_ - off_) {
      failed_ = true;
      return false;
    }
    return true;
  }
  uint64_t Le(size_t n) {
    if (!Need(n)) return 0;
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p_[off_ + i]) << (8 * i);
    off_ += n;
    return v;
  }
  uint64_t Fail() {
    failed_ = true;
    return 0;
  }
  const uint8_t* p_;
  size_t n_;
  size_t off_ = 0;
  bool failed_ = false;
};

// Records the error on the volume and answers true when cond holds.
inline bool QvRarBadIf(bool cond, QvRarVolumeInfo& info, int error) {
  if (cond && info.error == 0) info.error = error;
  return cond;
}

}  // namespace QvArcLib
