// QvString's out-of-line operations: the joins into new strings, the null-ordering comparisons, the
// instance handle of the resource strings, the tokenizer, and the UTF converter built from a string.
#include "QvLib/QvString.h"

#include <cwchar>

#include "QvLib/FidString.h"
#include "QvLib/QvCharFunctions.h"
#include "QvLib/QvCrt.h"

namespace QvLib {

void* QvString::s_hInstance = nullptr;

// A null handle means none was set, so SetInstanceHandle(nullptr) brings back the default lookup.
void* QvString::GetInstanceHandle() { return s_hInstance ? s_hInstance : QvGetModuleHandle(nullptr); }
void QvString::SetInstanceHandle(void* module) { s_hInstance = module; }
void* QvStringInstanceHandle() { return QvString::GetInstanceHandle(); }

QvString::QvString(const FidString& other) : QvStringBase(new QvGutz(other.Gutz())) {}

QvString& QvString::operator=(const FidString& o) {
  *g_ = o.Gutz();
  return *this;
}

QvString& QvString::Sprintf(const QvLocale& locale, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // va_end has to run on the throwing path too, so the exception is caught, the list closed and
  // the same exception passed on.
  try {
    g_->Sprintf(locale, format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  return *this;
}

QvString operator+(const QvString& a, const QvString& b) { return QvString(new QvGutz(a.Gutz() + b.Gutz())); }
QvString operator+(const QvString& a, const wchar_t* b) { return QvString(new QvGutz(a.Gutz() + b)); }
QvString operator+(const QvString& a, wchar_t b) { return QvString(new QvGutz(a.Gutz() + b)); }
QvString operator+(const QvString& a, const char* b) { return QvString(new QvGutz(a.Gutz() + b)); }
QvString operator+(const QvString& a, char b) { return QvString(new QvGutz(a.Gutz() + b)); }
QvString operator+(const wchar_t* a, const QvString& b) { return QvString(new QvGutz(a + b.Gutz())); }
QvString operator+(wchar_t a, const QvString& b) { return QvString(new QvGutz(a + b.Gutz())); }
QvString operator+(const char* a, const QvString& b) { return QvString(new QvGutz(a + b.Gutz())); }
QvString operator+(char a, const QvString& b) { return QvString(new QvGutz(a + b.Gutz())); }

QvString operator*(const QvString& a, const QvString& b) { return QvString(new QvGutz(a.Gutz() * b.Gutz())); }
// A null text is reported and leaves the result equal to the other operand, without a blank.
// Otherwise the joined body is built in one step from both texts and their lengths.
QvString operator*(const QvString& a, const wchar_t* b) {
  if (b == nullptr) {
    _qvlib_assert(L"src/QvLib/Src/QvString", 4724);
    return a;
  }
  return QvString(new QvGutz(
      QvGutz::BlankConcatNew(a.Ucode(), a.Length(), b, static_cast<unsigned long>(std::wcslen(b)))));
}
QvString operator*(const QvString& a, const char* b) {
  if (b == nullptr) {
    _qvlib_assert(L"src/QvLib/Src/QvString", 4699);
    return a;
  }
  // The length is taken from the converted text, since a narrow text can have more bytes than it
  // has wide characters.
  std::wstring w = QvToWstring(b);
  return QvString(
      new QvGutz(QvGutz::BlankConcatNew(a.Ucode(), a.Length(), w.data(), static_cast<unsigned long>(w.size()))));
}
QvString operator*(const wchar_t* a, const QvString& b) {
  if (a == nullptr) {
    _qvlib_assert(L"src/QvLib/Src/QvString", 4724);
    return b;
  }
  return QvString(new QvGutz(
      QvGutz::BlankConcatNew(a, static_cast<unsigned long>(std::wcslen(a)), b.Ucode(), b.Length())));
}

namespace {
// The callback runs only when both strings are initialized, so it never has to deal with a null
// string. An initialized empty string therefore sorts after a null one: "" against null gives 1.
template <class F>
int NullOrdered(const QvString& a, const QvString& b, F compare) {
  if (a.IsInitialized() && b.IsInitialized()) return compare(a.Ucode(), b.Ucode());
  if (a.IsInitialized()) return 1;
  if (b.IsInitialized()) return -1;
  return 0;
}
}  // namespace

// wcscmp stops at the first NUL, so characters behind an embedded NUL do not take part.
int wstrcmp(const QvString& a, const QvString& b) {
  return NullOrdered(a, b, [](const wchar_t* x, const wchar_t* y) { return std::wcscmp(x, y); });
}
// With n = 0 two initialized strings compare equal, but a null one still differs from an
// initialized one.
int wstrncmp(const QvString& a, const QvString& b, unsigned long n) {
  return NullOrdered(a, b, [n](const wchar_t* x, const wchar_t* y) { return std::wcsncmp(x, y, n); });
}
int wstricmp(const QvString& a, const QvString& b) {
  return NullOrdered(a, b, [](const wchar_t* x, const wchar_t* y) { return _wcsicmp(x, y); });
}
int wstrnicmp(const QvString& a, const QvString& b, unsigned long n) {
  return NullOrdered(a, b, [n](const wchar_t* x, const wchar_t* y) { return _wcsnicmp(x, y, n); });
}

// Anything but exactly one converted character is reported and replaced by a question mark, so the
// caller always gets a usable character.
wchar_t ToUnicode(char c, CharSet cs) {
  wchar_t w = 0;
  if (QvMultiByteToWideChar(cs == kCharSetUtf8 ? 1 : 0, 1, &c, 1, &w, 1) != 1) {
    _qvlib_interpret_api_failure(L"src/QvLib/Src/QvString", 1290);
    return L'?';
  }
  return w;
}

void QvStringToTokens::Reset(const QvString& text, const QvString& delimiters) {
  text_ = text;
  DelimitersToSet(delimiters);
}

// The old set is cleared first, so this replaces the delimiters. Called between two tokens, it
// affects only the text not yet split.
void QvStringToTokens::DelimitersToSet(const QvString& delimiters) {
  delimiters_.clear();
  for (unsigned long i = 0; i < delimiters.Length(); ++i) delimiters_.insert(delimiters[i]);
}

// text_ holds what is still to be split. With ",a,,b" and a comma as delimiter, the first call
// returns "a" and keeps ",,b", the second returns "b", and the third returns false.
bool QvStringToTokens::GetNextToken(QvString& token) {
  if (text_.Length() == 0) {
    token.MakeEmpty();
    return false;
  }
  const wchar_t* s = text_.Ucode();
  unsigned long n = text_.Length(), b = 0;
  while (b < n && IsDelimiter(s[b])) ++b;
  // Only delimiters were left; emptying text_ lets later calls end at the first test.
  if (b == n) {
    token.MakeEmpty();
    text_.MakeEmpty();
    return false;
  }
  unsigned long e = b;
  while (e < n && !IsDelimiter(s[e])) ++e;
  // s points into text_, so the token must be built before text_ is replaced.
  token = QvString(s + b, e - b);
  // The delimiter that ended the token stays at the front of the rest and is skipped by the next
  // call.
  text_ = text_.Substr(e);
  return true;
}

}  // namespace QvLib

// The converter built from a string: its wide field is the text, and it has text even when empty.
QvLib::QvUTFConverter::QvUTFConverter(const QvString& text)
    : wide_(text.Ucode() ? text.Ucode() : L""), has_text_(true) {}
