// Narrow, UTF-16 and UTF-32 construction of the string body and its UTF-8 renditions. Every narrow
// character set is UTF-8 on this platform; single characters and counts in another set are reported and
// handled as UTF-8 all the same. Renditions are written into the body's scratch buffer.
#include <cstring>
#include <cwchar>
#include <new>

#include "QvLib/QvBuffer.h"
#include "QvLib/QvCrt.h"
#include "QvLib/QvGutz.h"
#include "QvLib/QvHooks.h"

namespace QvLib {
namespace {

constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvGutz";
constexpr const wchar_t* kCharSetUnit = L"src/QvLib/Src/QvCharSet";

}  // namespace

int code_page_from_charset(CharSet cs) {
  switch (cs) {
    case kCharSetOem: return 1;
    case kCharSetAnsi: return 0;
    case kCharSetUtf8: return 65001;
    default: _qvlib_assert(kCharSetUnit, 95); return 0;
  }
}

QvGutz::QvGutz(const char* text, CharSet) {
  if (text == nullptr) return;
  std::wstring w = QvToWstring(text);
  std::wmemcpy(Init(w.size()), w.data(), w.size());
}

QvGutz::QvGutz(const char* text, unsigned long n, CharSet) {
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 593);
    if (text != nullptr) _qvlib_assert(kUnit, 599);
    n = kMaxCount;
  }
  if (text == nullptr) return;
  std::wstring w;
  UTFConvert::Utf8ToWide(text, strnlen(text, n), w, UTFConvert::lenientConversion);
  std::wmemcpy(Init(w.size()), w.data(), w.size());
}

QvGutz::QvGutz(char c, unsigned long n, CharSet cs) {
  if (n == 0) return;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 633);
    n = kMaxCount;
  }
  std::wmemset(Init(n), Unicode(c, cs), n);
}

QvGutz::QvGutz(const char16_t* text) {
  if (text == nullptr) return;
  QvUTFConverter conv(text);
  const std::wstring& w = conv.Wchar();
  std::wmemcpy(Init(w.size()), w.data(), w.size());
}

QvGutz::QvGutz(const char16_t* text, unsigned long n) {
  if (text == nullptr) return;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 806);
    n = kMaxCount;
  }
  size_t k = 0;
  while (k < n && text[k] != 0) ++k;
  QvUTFConverter conv(std::u16string(text, k));
  const std::wstring& w = conv.Wchar();
  std::wmemcpy(Init(w.size()), w.data(), w.size());
}

QvGutz::QvGutz(const char32_t* text) {
  if (text == nullptr) return;
  size_t k = 0;
  while (text[k] != 0) ++k;
  wchar_t* p = Init(k);
  for (size_t i = 0; i < k; ++i) p[i] = wchar_t(text[i]);
}

QvGutz::QvGutz(const char32_t* text, unsigned long n) {
  if (text == nullptr) return;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 912);
    n = kMaxCount;
  }
  size_t k = 0;
  while (k < n && text[k] != 0) ++k;
  wchar_t* p = Init(k);
  for (size_t i = 0; i < k; ++i) p[i] = wchar_t(text[i]);
}

QvGutz::QvGutz(char16_t c, unsigned long n) {
  if (n == 0) return;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 836);
    n = kMaxCount;
  }
  if (c >= 0xD800 && c <= 0xDBFF) _qvlib_assert(kUnit, 839);
  if (c >= 0xDC00 && c <= 0xDFFF) _qvlib_assert(kUnit, 840);
  std::wmemset(Init(n), wchar_t(c), n);
}

QvGutz::QvGutz(char32_t c, unsigned long n) : chars_(inline_) {
  inline_[0] = 0;
  if (n == 0) return;
  if (n > kMaxCount) {
    _qvlib_assert(kUnit, 947);
    n = kMaxCount;
  }
  QvUTFConverter conv(std::u32string(1, c));
  wchar_t w = conv.Wchar().empty() ? 0 : conv.Wchar()[0];
  if (w == 0) return;
  std::wmemset(Init(n), w, n);
}

QvGutz& QvGutz::operator=(const char* text) {
  QvGutz t(text, kCharSetUtf8);
  Swap(t);
  return *this;
}

wchar_t QvGutz::Unicode(char c, CharSet cs) {
  if (cs != kCharSetUtf8) _qvlib_assert(kUnit, 5645);
  return CharToWchar(c, kCharSetUtf8);
}

char QvGutz::SingleByteChar(wchar_t c, CharSet cs) { return WcharToChar(c, cs == kCharSetUtf8 ? cs : kCharSetUtf8); }

char QvGutz::FirstChar(CharSet cs) const { return HasValue() ? SingleByteChar(chars_[0], cs) : 0; }
char QvGutz::LastChar(CharSet cs) const { return HasValue() ? SingleByteChar(chars_[length_ - 1], cs) : 0; }

int QvGutz::Utf8Length() const {
  if (chars_ == nullptr) return 0;
  size_t n = UTFConvert::WideUtf8Length(chars_, length_);
  return n > kMaxCount ? int(kMaxCount) : int(n);
}

int QvGutz::AsciizLength(CharSet cs) const {
  if (cs != kCharSetUtf8 && cs != kCharSetAnsi && cs != kCharSetOem) code_page_from_charset(cs);
  return Utf8Length();
}

int QvGutz::MultiByteLength(const char* data, int n, CharSet) const {
  return data != nullptr && n != 0 ? Utf8Length() : 0;
}

void QvGutz::CreateUnicodeChars(wchar_t* out, const char*, int n, CharSet) {
  if (n != 0) return;
  if (out == nullptr) {
    _qvlib_assert(kUnit, 5770);
    return;
  }
  out[0] = 0;
}

const char* QvGutz::Utf8(QvBuffer* buffer) {
  if (buffer == nullptr) {
    scratch_.clear();
    if (chars_ != nullptr) UTFConvert::WideToUtf8(chars_, length_, scratch_);
    return scratch_.c_str();
  }
  std::string bytes;
  if (chars_ != nullptr) UTFConvert::WideToUtf8(chars_, length_, bytes);
  unsigned long need = static_cast<unsigned long>(bytes.size() + 1);
  unsigned long size = need > length_ + 1 ? need : static_cast<unsigned long>(length_ + 1);
  if (!buffer->Resize(size, kQvDataDontCare) || buffer->Size() == 0) {
    _qvlib_assert(kUnit, 5626);
    _qvlib_malloc_failure();
    throw std::bad_alloc();
  }
  std::memcpy(buffer->Data(), bytes.c_str(), bytes.size() + 1);
  return reinterpret_cast<const char*>(buffer->Data());
}

const char* QvGutz::FillBuffer(CharSet cs, QvBuffer& buffer) {
  if (buffer.Size() == 0) {
    _qvlib_assert(kUnit, 5626);
    return "";
  }
  char* out = reinterpret_cast<char*>(buffer.Data());
  if (chars_ == nullptr) {
    out[0] = 0;
    return out;
  }
  convert_wide_char_to_single_byte(out, static_cast<unsigned long>(buffer.Size()), chars_, Length(), cs);
  if (strnlen(out, buffer.Size()) >= buffer.Size()) {
    // The text did not fit and the buffer was left as it was: hand out an empty text, never an
    // unterminated one.
    _qvlib_assert(kUnit, 5634);
    out[0] = 0;
  }
  return out;
}

void convert_wide_char_to_single_byte(char* out, unsigned long outSize, const wchar_t* text, unsigned long n,
                                      CharSet) {
  if (outSize > QvGutz::kMaxCount) outSize = QvGutz::kMaxCount;
  if (n > QvGutz::kMaxCount) n = QvGutz::kMaxCount;
  if (outSize == 0 || outSize - 1 < n) _qvlib_assert(kUnit, 5609);
  std::string bytes;
  if (text != nullptr) UTFConvert::WideToUtf8(text, wcsnlen(text, n), bytes);
  if (strcpy_s(out, outSize, bytes.c_str()) != 0) _qvlib_assert(kUnit, 5613);
}

}  // namespace QvLib
