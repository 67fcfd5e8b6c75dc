// The one place where Zip input is rejected. Every length, offset and count read from an archive passes
// QvZipRejectIf or the bounded reader QvZipBytes before it is used, so a grep for those two names finds
// every check of hostile input. A rejection throws QvLib::QvFatalError with the Zip error code the
// caller names (203 for a bad central record, 205 for a bad local header, 18 for a short read ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "QvLib/QvError.h"

namespace QvArcLib {

// Throws QvFatalError(code) when the condition holds.
inline void QvZipRejectIf(bool bad, int code) {
  if (bad) throw QvLib::QvFatalError(code);
}

// Little-endian loads from a buffer the caller has checked.
inline uint16_t QvZipLoad16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t QvZipLoad32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t QvZipLoad64(const uint8_t* p) {
  return static_cast<uint64_t>(QvZipLoad32(p)) | (static_cast<uint64_t>(QvZipLoad32(p + 4)) << 32);
}

// A cursor over a byte span that never reads past its end: every take checks the bytes left first and
// rejects with the reader's code.
class QvZipBytes {
 public:
  QvZipBytes(const void* data, size_t size, int code)
      : p_(static_cast<const uint8_t*>(data)), left_(data ? size : 0), code_(code) {}

  size_t Left() const { return left_; }
  bool Has(size_t n) const { return n <= left_; }
  const uint8_t* Cursor() const { return p_; }

  const uint8_t* Take(size_t n) {
    QvZipRejectIf(n > left_, code_);
    const uint8_t* at = p_;
    p_ += n;
    left_ -= n;
    return at;
  }
  void Skip(size_t n) { Take(n); }
  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return QvZipLoad16(Take(2)); }
  uint32_t U32() { return QvZipLoad32(Take(4)); }
  uint64_t U64() { return QvZipLoad64(Take(8)); }

 private:
  const uint8_t* p_;
  size_t left_;
  int code_;
};

}  // namespace QvArcLib
