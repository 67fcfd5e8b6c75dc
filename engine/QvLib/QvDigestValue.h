// Digest types and the plain digest value record that every digest, CRC node and checksum node answers.
//
// A QvDigestValue is a type and 32 value bytes of which the first QvDigestLength(type) count: the two
// CRCs little-endian (least significant byte first), the hashes in their standard byte order.
#pragma once

#include <cstdint>

namespace QvLib {

class QvString;

enum QvDigestType : int32_t {
  kQvDigestNone = 0,
  kQvDigestCrc32 = 1,
  kQvDigestCrc64 = 2,
  kQvDigestSha1 = 3,
  kQvDigestSha256 = 4,
  kQvDigestMd5 = 5,
};

struct QvDigestValue {
  QvDigestType type = kQvDigestNone;
  uint8_t value[32] = {};
};

// Value length in bytes of a type: 0, 4, 8, 20, 32, 16; 0 for an unknown type.
unsigned int QvDigestLength(QvDigestType type);

// False when the types differ; true for two values of type 0; for types 1 to 5 true when the counting
// bytes are equal; false for any other type.
bool DigestValuesAreEqual(const QvDigestValue& a, const QvDigestValue& b);

// Two upper-case hex digits per counting byte, in value-byte order, for types 1 to 5 (so a CRC-32 of
// 0xCBF43926 prints as 2639F4CB); an empty string for any other type.
QvString DigestValueToHexString(const QvDigestValue& v);

}  // namespace QvLib
