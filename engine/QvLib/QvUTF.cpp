// UTF conversions after the Unicode standard's definition of well-formed UTF-8: a first byte announces
// the sequence length, every later byte is a continuation byte, and the second byte is range-checked
// after E0, ED, F0 and F4 so that overlong forms, encoded surrogates and values above U+10FFFF are
// ill-formed. Decoding checks the length against the bytes left before it reads any of them.
#include "QvLib/QvUTF.h"

#include <cstdint>
#include <cstring>
#include <cwchar>

#include "QvLib/QvHooks.h"

namespace UTFConvert {
namespace {

constexpr uint32_t kReplacement = 0xFFFD;
constexpr uint32_t kMaxLegal = 0x10FFFF;

// Extra bytes a first byte announces: 0 up to 0xBF, 1 for C0..DF, 2 for E0..EF, 3 for F0..F7, 4 and 5
// for F8 and above.
inline int TrailingBytes(unsigned char b) {
  if (b < 0xC0) return 0;
  if (b < 0xE0) return 1;
  if (b < 0xF0) return 2;
  if (b < 0xF8) return 3;
  if (b < 0xFC) return 4;
  return 5;
}

// Indexed by the number of extra bytes: the sum of the marker bits that DecodeUtf8 shifts in with
// the data. For two bytes that is (0xC0 << 6) + 0x80 = 0x3080.
constexpr uint32_t kOffsetsFromUtf8[6] = {0x00000000UL, 0x00003080UL, 0x000E2080UL,
                                          0x03C82080UL, 0xFA082080UL, 0x82082080UL};
// Indexed by the sequence length: 2, 3 and 4 bytes start with C0, E0 and F0.
constexpr unsigned char kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

// Checks from the last byte back to the first through the fallthroughs. The length must be the one
// the first byte announces; DecodeUtf8 takes it from TrailingBytes. Lengths 0 and above 4 are
// refused, which rules out first bytes from F8 up.
bool LegalUtf8(const unsigned char* source, size_t length) {
  unsigned char a;
  const unsigned char* p = source + length;
  switch (length) {
    default:
      return false;
    case 4:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      [[fallthrough]];
    case 3:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      [[fallthrough]];
    case 2:
      // Every continuation byte lies in 80..BF, the second one too after ED and F4.
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      // At this point a is the second byte. ED A0 80, an encoded U+D800, passes the continuation
      // checks but fails here because A0 is above 9F.
      switch (*source) {
        case 0xE0: if (a < 0xA0) return false; break;
        case 0xED: if (a > 0x9F) return false; break;
        case 0xF0: if (a < 0x90) return false; break;
        case 0xF4: if (a > 0x8F) return false; break;
        default: break;
      }
      [[fallthrough]];
    case 1:
      // Refuses a stray continuation byte as well as C0 and C1, which could only begin overlong
      // forms.
      if (*source >= 0x80 && *source < 0xC2) return false;
  }
  return *source <= 0xF4;
}

inline bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Calls out(code point) for each character; the source is never read past n.
template <class Out>
ConversionResult DecodeUtf8(const unsigned char* s, size_t n, ConvFlags flags, Out&& out) {
  size_t i = 0;
  while (i < n) {
    unsigned char b = s[i];
    if (b < 0x80) {
      // Runs through a stretch of ASCII without the sequence checks; b holds the first non-ASCII
      // byte when the loop ends.
      do {
        out(uint32_t(b));
        if (++i == n) return conversionOK;
        b = s[i];
      } while (b < 0x80);
      continue;
    }
    size_t extra = size_t(TrailingBytes(b));
    // n - i includes the first byte, so equality already means that one byte is missing: E2 82 at
    // the end has extra 2 and 2 bytes left. This test precedes the legality check, so a final FF
    // is reported as exhausted, not illegal.
    if (extra >= n - i) return sourceExhausted;
    if (!LegalUtf8(s + i, extra + 1)) return sourceIllegal;
    uint32_t ch = 0;
    // Adds the raw bytes, marker bits included, and subtracts the markers in one step afterwards.
    // E2 82 AC sums to 0xE412C; less 0xE2080 that is 0x20AC, the euro sign.
    for (size_t k = 0; k <= extra; ++k) {
      ch += s[i + k];
      if (k < extra) ch <<= 6;
    }
    ch -= kOffsetsFromUtf8[extra];
    i += extra + 1;
    if (IsSurrogate(ch) || ch > kMaxLegal) {
      if (flags == strictConversion) return sourceIllegal;
      ch = kReplacement;
    }
    out(ch);
  }
  return conversionOK;
}

// UTF-16 decoding; bad units are U+FFFD in the lenient mode. A high surrogate as the last unit answers
// sourceExhausted in both modes.
template <class Out>
ConversionResult DecodeUtf16(const char16_t* s, size_t n, ConvFlags flags, Out&& out) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t ch = s[i];
    if (ch >= 0xD800 && ch <= 0xDBFF) {
      if (i + 1 == n) return sourceExhausted;
      uint32_t ch2 = s[i + 1];
      if (ch2 >= 0xDC00 && ch2 <= 0xDFFF) {
        // D83D DE00 gives (0x3D << 10) + 0x200 + 0x10000 = 0x1F600. The extra increment skips the
        // low surrogate just used.
        ch = ((ch - 0xD800) << 10) + (ch2 - 0xDC00) + 0x10000;
        ++i;
      } else {
        if (flags == strictConversion) return sourceIllegal;
        // Only the high surrogate is replaced; i stays on it, so the next unit is decoded by
        // itself. D800 0041 gives U+FFFD and then "A".
        ch = kReplacement;
      }
    } else if (ch >= 0xDC00 && ch <= 0xDFFF) {
      if (flags == strictConversion) return sourceIllegal;
      ch = kReplacement;
    }
    out(ch);
  }
  return conversionOK;
}

// A code point made valid for encoding: false in strict mode when it is not a scalar value.
inline bool Sanitize(uint32_t& ch, ConvFlags flags) {
  if (IsSurrogate(ch) || ch > kMaxLegal) {
    if (flags == strictConversion) return false;
    ch = kReplacement;
  }
  return true;
}

// Expects a value already passed by Sanitize or a decoder, since it makes no range check: above
// U+10FFFF the first byte would be wrong.
inline void AppendUtf8(std::string& dst, uint32_t ch) {
  if (ch < 0x80) {
    dst.push_back(char(ch));
    return;
  }
  int bytes = ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
  char buf[4];
  // Fills from the back, six bits at a time; the mask sets bit 7 and clears bit 6. U+20AC yields
  // AC, then 82, and the remaining 2 joins the mark E0 as E2.
  for (int k = bytes - 1; k > 0; --k) {
    buf[k] = char((ch | 0x80) & 0xBF);
    ch >>= 6;
  }
  buf[0] = char(ch | kFirstByteMark[bytes]);
  dst.append(buf, size_t(bytes));
}

// The limits must match the branches in WideToUtf8, which writes into a buffer sized by this
// count.
inline size_t Utf8Bytes(uint32_t ch) { return ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4; }

// U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00. A surrogate
// passed in would be written unchanged, so callers filter first.
inline void AppendUtf16(std::u16string& dst, uint32_t ch) {
  if (ch < 0x10000) {
    dst.push_back(char16_t(ch));
  } else {
    ch -= 0x10000;
    dst.push_back(char16_t(0xD800 + (ch >> 10)));
    dst.push_back(char16_t(0xDC00 + (ch & 0x3FF)));
  }
}

// Used both for measuring and for writing, so that a bad value counts as the three bytes of U+FFFD
// in both passes.
inline uint32_t WideValue(wchar_t c) {
  uint32_t v = uint32_t(c);
  return (IsSurrogate(v) || v > kMaxLegal) ? kReplacement : v;
}

}  // namespace

// Appends as it goes: after sourceIllegal, dst keeps its old content plus the characters before
// the bad one.
ConversionResult QvUTFConvert(const std::u32string& src, std::u16string& dst, ConvFlags flags) {
  for (char32_t c : src) {
    uint32_t ch = c;
    if (!Sanitize(ch, flags)) return sourceIllegal;
    AppendUtf16(dst, ch);
  }
  return conversionOK;
}

ConversionResult QvUTFConvert(const std::u16string& src, std::u32string& dst, ConvFlags flags) {
  return DecodeUtf16(src.data(), src.size(), flags, [&](uint32_t ch) { dst.push_back(char32_t(ch)); });
}

ConversionResult QvUTFConvert(const std::u32string& src, std::string& dst, ConvFlags flags) {
  for (char32_t c : src) {
    uint32_t ch = c;
    if (!Sanitize(ch, flags)) return sourceIllegal;
    AppendUtf8(dst, ch);
  }
  return conversionOK;
}

ConversionResult QvUTFConvert(const std::string& src, std::u32string& dst, ConvFlags flags) {
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(src.data()), src.size(), flags,
                    [&](uint32_t ch) { dst.push_back(char32_t(ch)); });
}

// Goes straight from decoder to encoder, without a UTF-32 copy in between.
ConversionResult QvUTFConvert(const std::string& src, std::u16string& dst, ConvFlags flags) {
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(src.data()), src.size(), flags,
                    [&](uint32_t ch) { AppendUtf16(dst, ch); });
}

ConversionResult QvUTFConvert(const std::u16string& src, std::string& dst, ConvFlags flags) {
  return DecodeUtf16(src.data(), src.size(), flags, [&](uint32_t ch) {
    // Applies at every position, not just to a leading byte order mark. The route through UTF-32
    // has no such filter, so the two can give different UTF-8 for the same UTF-16 text.
    if (ch == 0xFEFF || ch == 0xFFFE || ch == 0xFFFF) return;
    if (ch < 0x20 && ch != 0 && ch != 9 && ch != 10 && ch != 13) ch = '?';
    AppendUtf8(dst, ch);
  });
}

// Tests the announced length before the bytes: E2 82 has two bytes where three are announced and
// fails, while C3 A9 passes.
bool QvIsLegalUTF8Sequence(const std::string& s) {
  if (s.empty()) return false;
  size_t length = size_t(TrailingBytes(static_cast<unsigned char>(s[0]))) + 1;
  if (s.size() < length) return false;
  return isLegalUTF8(s);
}

ConversionResult Utf8ToWide(const char* src, size_t n, std::wstring& dst, ConvFlags flags) {
  // At most one character a byte: write into the final storage, then trim.
  size_t start = dst.size();
  // The pointer is taken after this resize, which may move the storage. Five bytes of "a€b"
  // reserve five places, use three, and the final resize drops two. That resize runs after an
  // error too, so the decoded beginning is kept.
  dst.resize(start + n);
  wchar_t* out = dst.data() + start;
  size_t o = 0;
  ConversionResult r = DecodeUtf8(reinterpret_cast<const unsigned char*>(src), n, flags,
                                  [&](uint32_t ch) { out[o++] = wchar_t(ch); });
  dst.resize(start + o);
  return r;
}

// Two passes: the first measures, the second writes through a raw pointer without bounds checks.
// Any change to the encoding here must be made in Utf8Bytes too.
void WideToUtf8(const wchar_t* src, size_t n, std::string& dst) {
  size_t start = dst.size();
  dst.resize(start + WideUtf8Length(src, n));
  unsigned char* out = reinterpret_cast<unsigned char*>(dst.data() + start);
  for (size_t i = 0; i < n; ++i) {
    uint32_t ch = WideValue(src[i]);
    if (ch < 0x80) {
      *out++ = static_cast<unsigned char>(ch);
    } else if (ch < 0x800) {
      *out++ = static_cast<unsigned char>(0xC0 | (ch >> 6));
      *out++ = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
      *out++ = static_cast<unsigned char>(0xE0 | (ch >> 12));
      *out++ = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    } else {
      *out++ = static_cast<unsigned char>(0xF0 | (ch >> 18));
      *out++ = static_cast<unsigned char>(0x80 | ((ch >> 12) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    }
  }
}

size_t WideUtf8Length(const wchar_t* src, size_t n) {
  size_t bytes = 0;
  for (size_t i = 0; i < n; ++i) bytes += Utf8Bytes(WideValue(src[i]));
  return bytes;
}

}  // namespace UTFConvert

bool isLegalUTF8(const std::string& s) {
  if (s.empty() || s.size() > 4) return false;
  return UTFConvert::LegalUtf8(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

namespace QvLib {
namespace {

// Passed to QvAssertFailed with a number that differs from one report to the next.
constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvUTFConverter";

// Stops at the first NUL while the UTF-32 text keeps everything: for "a", NUL, "b" Wchar() has one
// character and Utf32() three.
std::wstring WideUpToNul(const std::u32string& s) {
  std::wstring w;
  w.reserve(s.size());
  for (char32_t c : s) {
    if (c == 0) break;
    w.push_back(wchar_t(c));
  }
  return w;
}

}  // namespace

QvUTFConverter::QvUTFConverter(const char* text) : QvUTFConverter(std::string(text ? text : "")) {}

// The UTF-32 and wide forms are built at once. Ill-formed UTF-8 ends the decoding, so they hold
// only the part before it, while utf8_ keeps the given bytes. has_text_ stays false when the wide
// form is empty, and the getters then build nothing.
QvUTFConverter::QvUTFConverter(const std::string& text) : utf8_(text) {
  UTFConvert::QvUTFConvert(utf8_, utf32_, UTFConvert::lenientConversion);
  wide_ = WideUpToNul(utf32_);
  has_text_ = !wide_.empty();
}

QvUTFConverter::QvUTFConverter(const char16_t* text)
    : QvUTFConverter(text ? std::u16string(text) : std::u16string()) {}

QvUTFConverter::QvUTFConverter(const std::u16string& text) : utf16_(text) {
  UTFConvert::QvUTFConvert(utf16_, utf32_, UTFConvert::lenientConversion);
  wide_ = WideUpToNul(utf32_);
  has_text_ = !wide_.empty();
}

QvUTFConverter::QvUTFConverter(const char32_t* text)
    : QvUTFConverter(text ? std::u32string(text) : std::u32string()) {}

QvUTFConverter::QvUTFConverter(const std::u32string& text) : utf32_(text) {
  wide_ = WideUpToNul(utf32_);
  has_text_ = !wide_.empty();
}

// Only the wide form is stored; the others are made on first request. has_text_ is true even for
// an empty text, in which case the getters convert nothing and return empty strings.
QvUTFConverter::QvUTFConverter(const wchar_t* text) : wide_(text ? text : L""), has_text_(true) {}

QvUTFConverter::QvUTFConverter(const std::wstring& text) : wide_(text), has_text_(true) {}

// Building a new object and swapping replaces all renditions together, so none of the old text
// stays cached. The text is copied before the swap, so an object can be assigned its own Utf8().
QvUTFConverter& QvUTFConverter::operator=(const std::string& text) {
  QvUTFConverter t(text);
  Swap(t);
  return *this;
}
QvUTFConverter& QvUTFConverter::operator=(const std::u16string& text) {
  QvUTFConverter t(text);
  Swap(t);
  return *this;
}
QvUTFConverter& QvUTFConverter::operator=(const std::u32string& text) {
  QvUTFConverter t(text);
  Swap(t);
  return *this;
}
QvUTFConverter& QvUTFConverter::operator=(const std::wstring& text) {
  QvUTFConverter t(text);
  Swap(t);
  return *this;
}

// Must cover every data member, as the assignments rely on it; a rendition left out would keep the
// old text.
void QvUTFConverter::Swap(QvUTFConverter& other) {
  utf8_.swap(other.utf8_);
  utf16_.swap(other.utf16_);
  utf32_.swap(other.utf32_);
  wide_.swap(other.wide_);
  std::swap(has_text_, other.has_text_);
}

// An existing UTF-32 form is kept, since for narrow sources it is the decoded original. Values
// from wide_ are copied unchecked; the conversions in Utf8() and Utf16() replace bad ones by
// U+FFFD.
void QvUTFConverter::FillUtf32FromWide() {
  if (!utf32_.empty()) return;
  for (wchar_t c : wide_) {
    if (c == 0) break;
    utf32_.push_back(char32_t(c));
  }
}

// A non-empty member means the rendition is already built. The call may modify the object, so
// threads sharing one need a lock even for reading. The reference shows new content after an
// assignment or Swap.
const std::string& QvUTFConverter::Utf8() {
  if (!has_text_ || !utf8_.empty()) return utf8_;
  FillUtf32FromWide();
  UTFConvert::QvUTFConvert(utf32_, utf8_, UTFConvert::lenientConversion);
  return utf8_;
}

// For an object made from UTF-8 this encodes the already decoded utf32_, so it ends where that
// decoding stopped.
const std::u16string& QvUTFConverter::Utf16() {
  if (!has_text_ || !utf16_.empty()) return utf16_;
  FillUtf32FromWide();
  UTFConvert::QvUTFConvert(utf32_, utf16_, UTFConvert::lenientConversion);
  return utf16_;
}

const std::u32string& QvUTFConverter::Utf32() {
  if (!has_text_ || !utf32_.empty()) return utf32_;
  FillUtf32FromWide();
  return utf32_;
}

std::string QvToUtf8(const wchar_t* text) {
  std::string out;
  if (text != nullptr) UTFConvert::WideToUtf8(text, std::wcslen(text), out);
  return out;
}

// Goes through c_str(), so a text with an embedded NUL is converted only up to it.
std::string QvToUtf8(const std::wstring& text) { return QvToUtf8(text.c_str()); }

std::wstring QvToWstring(const char* text) {
  std::wstring out;
  if (text != nullptr) UTFConvert::Utf8ToWide(text, std::strlen(text), out, UTFConvert::lenientConversion);
  return out;
}

std::wstring QvToWstring(const std::string& text) { return QvToWstring(text.c_str()); }

// n counts wide characters, not bytes: n = 1 on "€" returns three bytes. wcsnlen stops at a NUL or
// after n characters, so the text needs no terminator within that range.
std::string QvWstringToString(const wchar_t* text, int n, CharSet cs) {
  if (cs != kCharSetUtf8) QvAssertFailed(kUnit, 310);
  std::string out;
  if (text == nullptr) return out;
  size_t len = n < 0 ? std::wcslen(text) : wcsnlen(text, size_t(n));
  UTFConvert::WideToUtf8(text, len, out);
  return out;
}

std::string QvWstringToString(const std::wstring& text, int n, CharSet cs) {
  return QvWstringToString(text.c_str(), n, cs);
}

std::wstring QvStringToWstring(const char* text, int n, CharSet) {
  std::wstring out;
  if (text == nullptr) return out;
  // Of the negative values only -1 means the whole text; others give an empty result. n counts
  // bytes, so n = 2 on "€" cuts the sequence and nothing is produced.
  size_t len = n == -1 ? std::strlen(text) : n < 0 ? 0 : strnlen(text, size_t(n));
  UTFConvert::Utf8ToWide(text, len, out, UTFConvert::lenientConversion);
  return out;
}

std::wstring QvStringToWstring(const std::string& text, int n, CharSet cs) {
  std::wstring out;
  // Any negative n becomes a huge size_t and selects the whole text, unlike in the pointer form.
  // Since data() and a length are used, embedded NULs are converted too.
  size_t len = n == -1 || size_t(n) > text.size() ? text.size() : size_t(n);
  (void)cs;
  UTFConvert::Utf8ToWide(text.data(), len, out, UTFConvert::lenientConversion);
  return out;
}

char WcharToChar(wchar_t c, CharSet cs) {
  if (cs != kCharSetUtf8) QvAssertFailed(kUnit, 385);
  std::string s;
  UTFConvert::WideToUtf8(&c, 1, s);
  // Only ASCII fits one byte; U+00E9 takes two and is reported. One input character produces at
  // least one byte, so s[0] exists.
  if (s.size() != 1) QvAssertFailed(kUnit, 392);
  return s[0];
}

wchar_t CharToWchar(char c, CharSet cs) {
  if (cs != kCharSetUtf8) QvAssertFailed(kUnit, 405);
  // A byte from 0x80 up is just a part of a UTF-8 sequence and has no character of its own. The
  // cast is needed because plain char may be signed.
  if (static_cast<unsigned char>(c) >= 0x80) {
    QvAssertFailed(kUnit, 410);
    return 0;
  }
  return wchar_t(static_cast<unsigned char>(c));
}

// Gives the byte count that QvWstringToString would produce for the same arguments, without a
// terminator, capped at the largest int. A null text or n = 0 returns before the set is tested.
int QvCharStringSize(const wchar_t* text, int n, CharSet cs) {
  if (text == nullptr || n == 0) return 0;
  if (cs != kCharSetUtf8) QvAssertFailed(kUnit, 430);
  size_t len = n < 0 ? std::wcslen(text) : wcsnlen(text, size_t(n));
  size_t bytes = UTFConvert::WideUtf8Length(text, len);
  return bytes > 0x7FFFFFFF ? 0x7FFFFFFF : int(bytes);
}

int QvCharStringSize(const std::wstring& text, int n, CharSet cs) { return QvCharStringSize(text.c_str(), n, cs); }

// Returns a byte count as an upper bound on the characters, since each takes at least one byte:
// "é" with n = -1 gives 2. A positive n comes back as it is, without a look at the text.
int QvWcharStringSize(const char* text, int n, CharSet cs) {
  if (text == nullptr || n == 0) return 0;
  if (cs != kCharSetUtf8) QvAssertFailed(kUnit, 450);
  if (n > 0) return n;
  size_t len = std::strlen(text);
  return len > 0x7FFFFFFF ? 0x7FFFFFFF : int(len);
}

int QvWcharStringSize(const std::string& text, int n, CharSet cs) { return QvWcharStringSize(text.c_str(), n, cs); }

}  // namespace QvLib
