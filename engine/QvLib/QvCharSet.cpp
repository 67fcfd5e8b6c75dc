// The converted-text value types. An index outside the text is reported and reads as 0.
#include "QvLib/QvCharSet.h"

#include "QvLib/QvHooks.h"

namespace QvLib {
namespace {

// Builds small text objects by converting or copying their input once, in the constructor. UTF-8
// conversions go through QvUTFConverter and other character sets through the string helpers; the
// path types copy the text and then turn backslashes into slashes. All the index operators share
// At, whose line argument tells the report which operator was used.
constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvCharSet";

// The index just past the end reads as the terminator without a report. For "abc", 3 gives 0
// silently, while 4 and -1 are reported.
template <class S>
typename S::value_type At(const S& s, int i, int line) {
  if (i < 0 || size_t(i) > s.size()) {
    _qvlib_assert(kUnit, line);
    return 0;
  }
  return size_t(i) == s.size() ? 0 : s[size_t(i)];
}

}  // namespace

// A null text leaves the object empty without a report, unlike the wchar_t constructor of
// CharString.
UniString::UniString(const char* text, CharSet cs) {
  if (text == nullptr) return;
  if (cs == kCharSetUtf8)
    text_ = QvUTFConverter(text).Wchar();
  else
    text_ = QvStringToWstring(text, -1, cs);
}

wchar_t UniString::operator[](int i) const { return At(text_, i, 153); }

CharString::CharString(const wchar_t* text, CharSet cs) {
  if (text == nullptr) {
    _qvlib_assert(kUnit, 200);
    return;
  }
  text_ = cs == kCharSetUtf8 ? QvUTFConverter(text).Utf8() : QvWstringToString(text, -1, cs);
}

// Another character set is reported, but the text is still converted to UTF-8.
CharString::CharString(const char16_t* text, CharSet cs) {
  if (cs != kCharSetUtf8) _qvlib_assert(kUnit, 210);
  if (text != nullptr) text_ = QvUTFConverter(text).Utf8();
}

CharString::CharString(const char32_t* text, CharSet cs) {
  if (cs != kCharSetUtf8) _qvlib_assert(kUnit, 220);
  if (text != nullptr) text_ = QvUTFConverter(text).Utf8();
}

char CharString::operator[](int i) const { return At(text_, i, 239); }

QvPortWString::QvPortWString(const wchar_t* text) : text_(text ? text : L"") { ConvertToPreferredStyle(); }

void QvPortWString::ConvertToPreferredStyle() {
  for (wchar_t& c : text_)
    if (c == L'\\') c = L'/';
}

wchar_t QvPortWString::operator[](int i) const { return At(text_, i, 278); }

QvPortString::QvPortString(const char* text) : text_(text ? text : "") { ConvertToPreferredStyle(); }

void QvPortString::ConvertToPreferredStyle() {
  for (char& c : text_)
    if (c == '\\') c = '/';
}

char QvPortString::operator[](int i) const { return At(text_, i, 330); }

}  // namespace QvLib
