// Digest values as hex text (see QvDigestValue.h).
#include "QvLib/QvDigestValue.h"
#include "QvLib/QvString.h"

namespace QvLib {

// Turns a digest record into text by looking up each value byte's high half, then its low half, in
// a digit table.
QvString DigestValueToHexString(const QvDigestValue& v) {
  if (v.type < kQvDigestCrc32 || v.type > kQvDigestMd5) return QvString("");
  static const char kDigits[] = "0123456789ABCDEF";
  // Fits the longest value, 32 bytes as 64 digits, plus the terminator.
  char text[65];
  unsigned int n = QvDigestLength(v.type);
  for (unsigned int i = 0; i < n; ++i) {
    text[2 * i] = kDigits[v.value[i] >> 4];
    text[2 * i + 1] = kDigits[v.value[i] & 15];
  }
  text[2 * n] = 0;
  return QvString(text);
}

}  // namespace QvLib
