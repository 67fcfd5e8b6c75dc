// QvString: the engine's general wide-text string (messages, comments, option values, numbers as
// text). A shared, reference-counted, copy-on-write handle over one QvGutz body, with a null state
// distinct from empty; comparisons are exact (case and separators count). Also here: the comparison
// functions that order null strings, the tokenizer and the hex-text helpers.
#pragma once

#include <set>

#include "QvLib/QvError.h"
#include "QvLib/QvLocale.h"
#include "QvLib/QvStringBase.h"

namespace QvLib {

class FidString;
struct NullQvString {};

class QvString : public QvStringBase<QvString> {
 public:
  QvString() = default;
  QvString(const QvString&) = default;
  QvString(QvString&&) noexcept = default;
  QvString(NullQvString) : QvStringBase(new QvGutz(QvGutz::NullQvGutz{})) {}  // NOLINT
  QvString(const char* text, CharSet cs = kCharSetUtf8) : QvStringBase(new QvGutz(text, cs)) {}  // NOLINT
  QvString(const char* text, unsigned long n, CharSet cs) : QvStringBase(new QvGutz(text, n, cs)) {}
  QvString(char c, unsigned long n, CharSet cs = kCharSetUtf8) : QvStringBase(new QvGutz(c, n, cs)) {}
  QvString(const wchar_t* text) : QvStringBase(new QvGutz(text)) {}  // NOLINT
  QvString(const wchar_t* text, unsigned long n) : QvStringBase(new QvGutz(text, n)) {}
  QvString(wchar_t c, unsigned long n) : QvStringBase(new QvGutz(c, n)) {}
  QvString(const char16_t* text) : QvStringBase(new QvGutz(text)) {}  // NOLINT
  QvString(const char16_t* text, unsigned long n) : QvStringBase(new QvGutz(text, n)) {}
  QvString(const char32_t* text) : QvStringBase(new QvGutz(text)) {}  // NOLINT
  QvString(const char32_t* text, unsigned long n) : QvStringBase(new QvGutz(text, n)) {}
  QvString(char16_t c, unsigned long n) : QvStringBase(new QvGutz(c, n)) {}
  QvString(char32_t c, unsigned long n) : QvStringBase(new QvGutz(c, n)) {}
  QvString(const std::wstring& text) : QvString(text.c_str(), static_cast<unsigned long>(text.size())) {}  // NOLINT
  explicit QvString(QvGutz* body) : QvStringBase(body) {}
  QvString(const FidString& other);  // NOLINT: a file name is a string
  // Resource string by id.
  explicit QvString(int id) : QvStringBase(new QvGutz(GetInstanceHandle(), id)) {}
  explicit QvString(unsigned int id) : QvStringBase(new QvGutz(GetInstanceHandle(), id)) {}
  // A number written in a radix.
  QvString(int v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  QvString(unsigned int v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  QvString(long v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  QvString(unsigned long v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  QvString(long long v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  QvString(unsigned long long v, int radix) : QvStringBase(new QvGutz(v, radix)) {}

  QvString& operator=(const QvString& o) {
    AssignFrom(o);
    return *this;
  }
  QvString& operator=(QvString&& o) noexcept {
    MoveFrom(std::move(o));
    return *this;
  }
  QvString& operator=(NullQvString) {
    g_->MakeUninitialized();
    return *this;
  }
  QvString& operator=(const char* text) {
    *g_ = text;
    return *this;
  }
  QvString& operator=(const wchar_t* text) {
    *g_ = text;
    return *this;
  }
  QvString& operator=(const FidString& o);

  // Exact comparison; null equals only null and sorts first.
  bool operator==(const QvString& o) const { return *g_ == *o.g_; }
  bool operator==(const wchar_t* t) const { return *g_ == t; }
  bool operator==(const char* t) const { return *g_ == t; }
  bool operator!=(const QvString& o) const { return !(*this == o); }
  bool operator!=(const wchar_t* t) const { return !(*this == t); }
  bool operator!=(const char* t) const { return !(*this == t); }
  bool operator<(const QvString& o) const { return *g_ < *o.g_; }
  bool operator<(const wchar_t* t) const { return *g_ < t; }
  bool operator<(const char* t) const { return *g_ < t; }
  bool operator>(const QvString& o) const { return *g_ > *o.g_; }
  bool operator>(const wchar_t* t) const { return *g_ > t; }
  bool operator>(const char* t) const { return *g_ > t; }
  bool operator<=(const QvString& o) const { return !(*this > o); }
  bool operator<=(const wchar_t* t) const { return !(*this > t); }
  bool operator<=(const char* t) const { return !(*this > t); }
  bool operator>=(const QvString& o) const { return !(*this < o); }
  bool operator>=(const wchar_t* t) const { return !(*this < t); }
  bool operator>=(const char* t) const { return !(*this < t); }

  bool Contains(const QvStringHandle& p, Location where) const { return g_->Contains(p.Gutz(), where); }

  // Joining with exactly one blank, also when a side is empty.
  QvString& operator*=(const QvStringHandle& s) { g_->BlankConcat(s.Gutz()); return *this; }
  QvString& operator*=(const wchar_t* t) { *g_ *= t; return *this; }
  QvString& operator*=(const char* t) { *g_ *= t; return *this; }
  QvString& operator*=(wchar_t c) { *g_ *= c; return *this; }
  QvString& BlankConcat(const QvStringHandle& s) { g_->BlankConcat(s.Gutz()); return *this; }
  QvString& BlankConcat(const wchar_t* t) { g_->BlankConcat(t); return *this; }
  QvString& BlankConcat(const char* t, CharSet cs = kCharSetUtf8) { g_->BlankConcat(t, cs); return *this; }

  using QvStringBase::Sprintf;
  QvString& Sprintf(const QvLocale& locale, const wchar_t* format, ...);
  QvString& Sprintf(const QvLocale& locale, const wchar_t* format, va_list args) {
    g_->Sprintf(locale, format, args);
    return *this;
  }

  bool IsValidQvString() const { return g_ != nullptr && g_->IsValidQvGutz(); }

  static void* GetInstanceHandle();
  static void SetInstanceHandle(void* module);

 private:
  static void* s_hInstance;
};

QvString operator+(const QvString& a, const QvString& b);
QvString operator+(const QvString& a, const wchar_t* b);
QvString operator+(const QvString& a, wchar_t b);
QvString operator+(const QvString& a, const char* b);
QvString operator+(const QvString& a, char b);
QvString operator+(const wchar_t* a, const QvString& b);
QvString operator+(wchar_t a, const QvString& b);
QvString operator+(const char* a, const QvString& b);
QvString operator+(char a, const QvString& b);
QvString operator*(const QvString& a, const QvString& b);
QvString operator*(const QvString& a, const wchar_t* b);
QvString operator*(const QvString& a, const char* b);
QvString operator*(const wchar_t* a, const QvString& b);
inline bool operator==(const wchar_t* a, const QvString& b) { return b == a; }
inline bool operator!=(const wchar_t* a, const QvString& b) { return b != a; }
inline bool operator==(const char* a, const QvString& b) { return b == a; }
inline bool operator!=(const char* a, const QvString& b) { return b != a; }
inline bool operator<(const wchar_t* a, const QvString& b) { return b > a; }
inline bool operator>(const wchar_t* a, const QvString& b) { return b < a; }

// Three-way comparisons that order null strings: both set, the text order; exactly one set, 1 when it
// is the left one, else -1; neither, 0.
int wstrcmp(const QvString& a, const QvString& b);
int wstrncmp(const QvString& a, const QvString& b, unsigned long n);
int wstricmp(const QvString& a, const QvString& b);
int wstrnicmp(const QvString& a, const QvString& b, unsigned long n);

wchar_t ToUnicode(char c, CharSet cs);

// Splits a text at any of a set of delimiter characters; runs of delimiters never give empty tokens.
class QvStringToTokens {
 public:
  QvStringToTokens() = default;
  QvStringToTokens(const QvString& text, const QvString& delimiters) { Reset(text, delimiters); }
  void Reset(const QvString& text, const QvString& delimiters);
  void DelimitersToSet(const QvString& delimiters);
  bool IsDelimiter(wchar_t c) const { return delimiters_.count(c) != 0; }
  // The next token (true), or an empty token and false when none is left.
  bool GetNextToken(QvString& token);

 private:
  QvString text_;
  std::set<wchar_t> delimiters_;
};

}  // namespace QvLib
