// UTF-8 encoding of a password's wide characters (see QvNarrowPassword.h). Characters that are not
// Unicode scalar values (surrogates, values above U+10FFFF) become U+FFFD.
#include "QvPipeLib/LinkNodes/AESCrypt/QvNarrowPassword.h"

#include "QvLib/QvString.h"

namespace QvPipeLib {

QvNarrowPassword::QvNarrowPassword(const QvLib::QvString& password) {
  m_hasValue = password.HasValue();
  if (!m_hasValue) return;
  const wchar_t* w = password.Ucode();
  unsigned long n = w != nullptr ? password.Length() : 0;
  m_bytes.Resize(n * 4 + 1, QvLib::kQvDataDontCare);
  unsigned char* out = m_bytes.Data();
  unsigned long len = 0;
  for (unsigned long i = 0; i < n; ++i) {
    uint32_t c = static_cast<uint32_t>(w[i]);
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x80) {
      out[len++] = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      out[len++] = static_cast<unsigned char>(0xC0 | (c >> 6));
      out[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out[len++] = static_cast<unsigned char>(0xE0 | (c >> 12));
      out[len++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      out[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
      out[len++] = static_cast<unsigned char>(0xF0 | (c >> 18));
      out[len++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      out[len++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      out[len++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
  }
  m_bytes.Resize(len, QvLib::kQvDataKeep);  // never reallocates: the block only shrinks in use
}

}  // namespace QvPipeLib
