// The digest interface and its type-0 ("none") behaviour, plus the value-record helpers.
#include "QvLib/QvDigestFunction.h"

#include <cstring>

namespace QvLib {

// Supplies the length table and comparison for plain digest records, and a base class whose
// compare and raw copy operations work through the virtual Type() and Len(). A derived digest that
// overrides those two gets them for its own value, which lives in the shared m_value. The integer
// Update forms pass through FeedLittleEndian into the virtual byte Update. With the base's own
// length of 0, comparisons reduce to the type and raw copies move nothing.
unsigned int QvDigestLength(QvDigestType type) {
  switch (type) {
    case kQvDigestNone: return 0;
    case kQvDigestCrc32: return 4;
    case kQvDigestCrc64: return 8;
    case kQvDigestSha1: return 20;
    case kQvDigestSha256: return 32;
    case kQvDigestMd5: return 16;
  }
  return 0;
}

bool DigestValuesAreEqual(const QvDigestValue& a, const QvDigestValue& b) {
  if (a.type != b.type) return false;
  if (a.type == kQvDigestNone) return true;
  // Without this range test an unknown type would get length 0, and a memcmp of 0 bytes reports
  // equality.
  if (a.type < kQvDigestCrc32 || a.type > kQvDigestMd5) return false;
  return std::memcmp(a.value, b.value, QvDigestLength(a.type)) == 0;
}

QvDigestFunction::QvDigestFunction() : QvDigestFunction(kQvDigestNone) {}
QvDigestFunction::QvDigestFunction(QvDigestType type) { m_value.type = type; }
QvDigestFunction::~QvDigestFunction() = default;

QvDigestType QvDigestFunction::Type() const { return kQvDigestNone; }
unsigned int QvDigestFunction::Len() const { return 0; }

void QvDigestFunction::Reset() {
  m_value.type = kQvDigestNone;
  std::memset(m_value.value, 0, sizeof m_value.value);
}

void QvDigestFunction::Final() {}

bool QvDigestFunction::Compare(const QvDigestFunction& other) const {
  return other.Type() == Type() && std::memcmp(other.m_value.value, m_value.value, Len()) == 0;
}

bool QvDigestFunction::Compare(const QvDigestValue& other) const {
  return other.type == Type() && std::memcmp(other.value, m_value.value, Len()) == 0;
}

bool QvDigestFunction::Compare(const void* bytes) const {
  unsigned int n = Len();
  // A digest of length 0 matches even a null pointer; with a real length, null is a mismatch.
  return n == 0 || (bytes != nullptr && std::memcmp(bytes, m_value.value, n) == 0);
}

bool QvDigestFunction::Get(QvDigestValue& out) {
  out = m_value;
  return true;
}

unsigned int QvDigestFunction::Get(void* out) const {
  unsigned int n = Len();
  if (n != 0 && out != nullptr) std::memcpy(out, m_value.value, n);
  return n;
}

bool QvDigestFunction::Set(const QvDigestValue& in) {
  if (in.type != Type()) return false;
  m_value = in;
  return true;
}

unsigned int QvDigestFunction::Set(const void* in) {
  unsigned int n = Len();
  if (n != 0 && in != nullptr) std::memcpy(m_value.value, in, n);
  return n;
}

void QvDigestFunction::Update(const void*, unsigned long) {}

// The bytes go out in one call to the virtual Update: v = 0x1234 with bytes = 4 feeds 34 12 00 00.
// The count must not exceed 8, the size of b.
void QvDigestFunction::FeedLittleEndian(unsigned long long v, int bytes) {
  unsigned char b[8];
  for (int i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
  Update(b, static_cast<unsigned long>(bytes));
}

void QvDigestFunction::Update(unsigned char v) { FeedLittleEndian(v, 1); }
void QvDigestFunction::Update(unsigned int v) { FeedLittleEndian(v, 4); }
void QvDigestFunction::Update(unsigned long long v) { FeedLittleEndian(v, 8); }

}  // namespace QvLib
