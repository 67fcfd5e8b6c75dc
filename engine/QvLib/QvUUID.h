// A 16-byte universally unique identifier in GUID field order.
//
// New() draws a random (version 4, RFC 4122 variant) identifier from getrandom(2) in the standard
// byte order b0..b15, and stores Data1 = b0..b3, Data2 = b4 b5 and Data3 = b6 b7 read big-endian, Data4
// = b8..b15; the record lies in memory little-endian, so its stored bytes show Data1 to Data3 least
// significant byte first. Compare and ToString work on the stored bytes, in order.
#pragma once

#include <cstdint>

namespace QvLib {

class QvString;

class QvUUID {
 public:
  struct UUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
  };
  static const UUID NilUUID;

  QvUUID() { SetNil(); }
  explicit QvUUID(const UUID& u) : uuid_(u) {}

  // A fresh random identifier; false (and nil) only when no random bytes could be read.
  bool New();
  // Stores the standard-order bytes b0..b15 as New() does.
  void SetFromStandardBytes(const uint8_t bytes[16]);
  void SetNil();
  bool IsNil() const;
  // -1, 0 or 1 by the 16 stored bytes, the first most significant.
  int Compare(const UUID& a, const UUID& b) const;
  // 36 characters and a NUL into buf; null (nothing written) when size < 37.
  char* ToString(char* buf, unsigned long size) const;
  QvString ToString() const;

  const UUID& Get() const { return uuid_; }
  // The 16 stored bytes.
  void StoredBytes(uint8_t out[16]) const;

 private:
  UUID uuid_;
};

}  // namespace QvLib
