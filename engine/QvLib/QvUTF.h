// UTF-8, UTF-16 and UTF-32 conversion, and the narrow/wide entry points the string bodies call.
//
// The engine holds text as 32-bit wide characters and every narrow text is UTF-8. The six directional
// conversions append to their destination and stop at the first unit they cannot take: a cut-off
// sequence answers kSourceExhausted, an ill-formed one kSourceIllegal (ill-formed UTF-8 ends the
// conversion in both modes; bad UTF-16 and UTF-32 units become U+FFFD in the lenient mode). They never
// read past the end of the source. QvUTFConverter keeps one text and builds its renditions on demand.
#pragma once

#include <string>

namespace QvLib {

// The narrow character set of a conversion; on this platform every narrow set is UTF-8.
enum CharSet : int {
  kCharSetOem = 0,
  kCharSetAnsi = 1,
  kCharSetUtf8 = 3,
};

class QvString;
class FidString;

}  // namespace QvLib

namespace UTFConvert {

enum ConversionResult : int { conversionOK = 0, sourceExhausted = 1, sourceIllegal = 2 };
enum ConvFlags : int { strictConversion = 0, lenientConversion = 1 };

ConversionResult QvUTFConvert(const std::u32string& src, std::u16string& dst, ConvFlags flags);
ConversionResult QvUTFConvert(const std::u16string& src, std::u32string& dst, ConvFlags flags);
ConversionResult QvUTFConvert(const std::u32string& src, std::string& dst, ConvFlags flags);
ConversionResult QvUTFConvert(const std::string& src, std::u32string& dst, ConvFlags flags);
ConversionResult QvUTFConvert(const std::string& src, std::u16string& dst, ConvFlags flags);
// Also drops U+FEFF, U+FFFE and U+FFFF and turns control characters other than NUL, tab, LF and CR
// into "?".
ConversionResult QvUTFConvert(const std::u16string& src, std::string& dst, ConvFlags flags);

// True when the whole string is one well-formed UTF-8 sequence of 1 to 4 bytes.
bool QvIsLegalUTF8Sequence(const std::string& s);

// Pointer-range forms used by the string code (no temporaries). Append to dst.
ConversionResult Utf8ToWide(const char* src, size_t n, std::wstring& dst, ConvFlags flags);
void WideToUtf8(const wchar_t* src, size_t n, std::string& dst);  // lenient, never fails
size_t WideUtf8Length(const wchar_t* src, size_t n);              // bytes of the lenient UTF-8 form

}  // namespace UTFConvert

// Well-formedness of one UTF-8 sequence whose length is the string's length.
bool isLegalUTF8(const std::string& s);

namespace QvLib {

class QvUTFConverter {
 public:
  QvUTFConverter() = default;
  QvUTFConverter(const char* text);  // NOLINT: conversions are the point of this class
  QvUTFConverter(const std::string& text);
  QvUTFConverter(const char16_t* text);
  QvUTFConverter(const std::u16string& text);
  QvUTFConverter(const char32_t* text);
  QvUTFConverter(const std::u32string& text);
  QvUTFConverter(const wchar_t* text);
  QvUTFConverter(const std::wstring& text);
  QvUTFConverter(const QvString& text);
  QvUTFConverter(const FidString& text);

  QvUTFConverter& operator=(const std::string& text);
  QvUTFConverter& operator=(const std::u16string& text);
  QvUTFConverter& operator=(const std::u32string& text);
  QvUTFConverter& operator=(const std::wstring& text);

  const std::string& Utf8();
  const std::u16string& Utf16();
  const std::u32string& Utf32();
  const std::wstring& Wchar() const { return wide_; }
  size_t Utf8Length() { return Utf8().size(); }
  size_t Utf16Length() { return Utf16().size(); }
  size_t Utf32Length() { return Utf32().size(); }
  size_t WcharLength() const { return wide_.size(); }

  void Swap(QvUTFConverter& other);

 private:
  void FillUtf32FromWide();

  std::string utf8_;
  std::u16string utf16_;
  std::u32string utf32_;
  std::wstring wide_;
  bool has_text_ = false;
};

// UTF-8 of a wide text (lenient; a null text gives "").
std::string QvToUtf8(const wchar_t* text);
std::string QvToUtf8(const std::wstring& text);
// Wide text of a UTF-8 text, up to the first ill-formed or cut-off sequence (a null text gives "").
std::wstring QvToWstring(const char* text);
std::wstring QvToWstring(const std::string& text);

// UTF-8 of the first n wide characters (all for n < 0); the set must be UTF-8, else a report.
std::string QvWstringToString(const wchar_t* text, int n, CharSet cs);
std::string QvWstringToString(const std::wstring& text, int n, CharSet cs);
// Wide text of the first n bytes (all for n == -1) read as UTF-8; the set is not tested.
std::wstring QvStringToWstring(const char* text, int n, CharSet cs);
std::wstring QvStringToWstring(const std::string& text, int n, CharSet cs);
char WcharToChar(wchar_t c, CharSet cs);
wchar_t CharToWchar(char c, CharSet cs);
int QvCharStringSize(const wchar_t* text, int n, CharSet cs);
int QvCharStringSize(const std::wstring& text, int n, CharSet cs);
int QvWcharStringSize(const char* text, int n, CharSet cs);
int QvWcharStringSize(const std::string& text, int n, CharSet cs);

}  // namespace QvLib
