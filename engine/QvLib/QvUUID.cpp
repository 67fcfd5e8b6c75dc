// UUIDs from the kernel's random bytes (QvKernelRandom), printed from their stored bytes.
#include "QvLib/QvUUID.h"

#include <cstring>

#include "QvLib/QvKernelRandom.h"

namespace QvLib {

// Holds one 16-byte identifier and answers nil tests, ordering and text from the bytes as they lie
// in memory. New stamps the version and variant bits on random bytes in standard order, and
// SetFromStandardBytes folds the first eight into the integer fields. When no random bytes come,
// the record turns nil, so a stale identifier never survives a failed New.
const QvUUID::UUID QvUUID::NilUUID = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

static_assert(sizeof(QvUUID::UUID) == 16, "a UUID record is 16 bytes");

bool QvUUID::New() {
  uint8_t b[16];
  if (!QvKernelRandom(b, sizeof b)) {
    SetNil();
    return false;
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  SetFromStandardBytes(b);
  return true;
}

void QvUUID::SetFromStandardBytes(const uint8_t b[16]) {
  uuid_.Data1 = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
  uuid_.Data2 = static_cast<uint16_t>((b[4] << 8) | b[5]);
  uuid_.Data3 = static_cast<uint16_t>((b[6] << 8) | b[7]);
  std::memcpy(uuid_.Data4, b + 8, 8);
}

void QvUUID::SetNil() { uuid_ = NilUUID; }

bool QvUUID::IsNil() const {
  uint8_t s[16];
  StoredBytes(s);
  for (uint8_t c : s)
    if (c) return false;
  return true;
}

void QvUUID::StoredBytes(uint8_t out[16]) const { std::memcpy(out, &uuid_, 16); }

int QvUUID::Compare(const UUID& a, const UUID& b) const {
  // Memory order is not numeric order: Data1 = 1 is stored 01 00 00 00 and ranks above Data1 =
  // 0x100, stored 00 01 00 00.
  int c = std::memcmp(&a, &b, sizeof(UUID));
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

char* QvUUID::ToString(char* buf, unsigned long size) const {
  if (!buf || size < 37) return nullptr;
  static const char kHex[] = "0123456789abcdef";
  uint8_t s[16];
  StoredBytes(s);
  char* p = buf;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) *p++ = '-';
    *p++ = kHex[s[i] >> 4];
    *p++ = kHex[s[i] & 15];
  }
  *p = '\0';
  return buf;
}

}  // namespace QvLib
