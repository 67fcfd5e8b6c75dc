// FidString: the file-name string of every engine interface. The same shared, copy-on-write handle as
// QvString, with the file-name rules: comparisons ignore case and treat "/" and "\" as the same
// character (so "Dir\File.TXT" equals "dir/file.txt"), and the path join inserts "/" unless the left
// side ends in a separator. Null is distinct from empty in every test and comparison, and a null
// string sorts before every other string.
#pragma once

#include "QvLib/QvString.h"

namespace QvLib {

struct NullFidString {};

class FidString : public QvStringBase<FidString> {
 public:
  FidString() = default;
  FidString(const FidString&) = default;
  FidString(FidString&&) noexcept = default;
  FidString(const QvString& s) : QvStringBase(new QvGutz(s.Gutz())) {}  // NOLINT: a string names a file
  FidString(NullFidString) : QvStringBase(new QvGutz(QvGutz::NullQvGutz{})) {}  // NOLINT
  FidString(const char* text, CharSet cs = kCharSetUtf8) : QvStringBase(new QvGutz(text, cs)) {}  // NOLINT
  FidString(const char* text, unsigned long n, CharSet cs) : QvStringBase(new QvGutz(text, n, cs)) {}
  FidString(char c, unsigned long n, CharSet cs = kCharSetUtf8) : QvStringBase(new QvGutz(c, n, cs)) {}
  FidString(const wchar_t* text) : QvStringBase(new QvGutz(text)) {}  // NOLINT
  FidString(const wchar_t* text, unsigned long n) : QvStringBase(new QvGutz(text, n)) {}
  FidString(wchar_t c, unsigned long n) : QvStringBase(new QvGutz(c, n)) {}
  FidString(const char16_t* text) : QvStringBase(new QvGutz(text)) {}  // NOLINT
  FidString(const char16_t* text, unsigned long n) : QvStringBase(new QvGutz(text, n)) {}
  FidString(const char32_t* text) : QvStringBase(new QvGutz(text)) {}  // NOLINT
  FidString(const char32_t* text, unsigned long n) : QvStringBase(new QvGutz(text, n)) {}
  FidString(char16_t c, unsigned long n) : QvStringBase(new QvGutz(c, n)) {}
  FidString(char32_t c, unsigned long n) : QvStringBase(new QvGutz(c, n)) {}
  FidString(const std::wstring& text) : FidString(text.c_str(), static_cast<unsigned long>(text.size())) {}  // NOLINT
  explicit FidString(QvGutz* body) : QvStringBase(body) {}
  explicit FidString(int id) : QvStringBase(new QvGutz(QvString::GetInstanceHandle(), id)) {}
  explicit FidString(unsigned int id) : QvStringBase(new QvGutz(QvString::GetInstanceHandle(), id)) {}
  FidString(int v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  FidString(unsigned int v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  FidString(long v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  FidString(unsigned long v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  FidString(long long v, int radix) : QvStringBase(new QvGutz(v, radix)) {}
  FidString(unsigned long long v, int radix) : QvStringBase(new QvGutz(v, radix)) {}

  FidString& operator=(const FidString& o) {
    AssignFrom(o);
    return *this;
  }
  FidString& operator=(FidString&& o) noexcept {
    MoveFrom(std::move(o));
    return *this;
  }
  FidString& operator=(const QvString& o) {
    *g_ = o.Gutz();
    return *this;
  }
  FidString& operator=(NullFidString) {
    g_->MakeUninitialized();
    return *this;
  }
  FidString& operator=(const char* text) {
    *g_ = text;
    return *this;
  }
  FidString& operator=(const wchar_t* text) {
    *g_ = text;
    return *this;
  }

  // File-name comparison.
  bool operator==(const FidString& o) const { return g_->FidStringEqual(*o.g_); }
  bool operator==(const wchar_t* t) const { return g_->FidStringEqual(t); }
  bool operator==(const char* t) const;
  bool operator!=(const FidString& o) const { return !(*this == o); }
  bool operator!=(const wchar_t* t) const { return !(*this == t); }
  bool operator!=(const char* t) const { return !(*this == t); }
  bool operator<(const FidString& o) const { return g_->FidStringLessThan(*o.g_); }
  bool operator<(const wchar_t* t) const { return g_->FidStringLessThan(t); }
  bool operator<(const char* t) const;
  bool operator>(const FidString& o) const { return g_->FidStringGreaterThan(*o.g_); }
  bool operator>(const wchar_t* t) const { return g_->FidStringGreaterThan(t); }
  bool operator>(const char* t) const;
  bool operator<=(const FidString& o) const { return !(*this > o); }
  bool operator<=(const wchar_t* t) const { return !(*this > t); }
  bool operator<=(const char* t) const { return !(*this > t); }
  bool operator>=(const FidString& o) const { return !(*this < o); }
  bool operator>=(const wchar_t* t) const { return !(*this < t); }
  bool operator>=(const char* t) const { return !(*this < t); }

  // A null other text is contained in anything; compared by the file-name rule.
  bool Contains(const QvStringHandle& p, Location where) const { return g_->FidStringContains(p.Gutz(), where); }

  // File-name tests: alphabetic tests also accept ".", "/", ":" and "\".
  bool IsAlphabetic() const { return g_->IsFidStringAlphabetic(); }
  bool IsAlphaNumeric() const { return g_->IsFidStringAlphaNumeric(); }
  bool IsDotOrDotDot() const { return g_->IsDotOrDotDot(); }
  bool IsRootDir() const { return g_->IsRootDir(); }
  bool IsUncName() const { return g_->IsUncName(); }
  bool IsDriveLetter() const { return g_->IsDriveLetter(); }

  // Path edits.
  FidString& AddTrailingDot() { g_->AddTrailingDot(); return *this; }
  FidString& RemoveTrailingDot() { g_->RemoveTrailingDot(); return *this; }
  FidString& AddTrailingBackslash() { g_->AddTrailingBackslash(); return *this; }
  FidString& RemoveTrailingBackslash(const FidString& root = FidString()) {
    g_->RemoveTrailingBackslash(*root.g_);
    return *this;
  }
  FidString& RemoveLastFolder(const FidString& root = FidString()) {
    g_->RemoveLastFolder(*root.g_);
    return *this;
  }
  FidString& ConvertToUnixStyle() { g_->ConvertToUnixStyle(); return *this; }
  FidString& ConvertFromUnixStyle() { g_->ConvertFromUnixStyle(); return *this; }
  int FindLastPathSeparator(unsigned long from = QvGutz::kMaxCount) const { return g_->FindLastPathSeparator(from); }

  // Path join: "/" between the sides unless the left ends in a separator.
  FidString& operator/=(const QvStringHandle& s) { g_->PathConcat(s.Gutz()); return *this; }
  FidString& operator/=(const wchar_t* t) { *g_ /= t; return *this; }
  FidString& operator/=(wchar_t c) { *g_ /= c; return *this; }
  FidString& operator/=(const char* t) { *g_ /= t; return *this; }
  FidString& operator/=(char c) { *g_ /= c; return *this; }
  FidString& PathConcat(const QvStringHandle& s) { g_->PathConcat(s.Gutz()); return *this; }
  FidString& PathConcat(const wchar_t* t) { g_->PathConcat(t); return *this; }
  FidString& PathConcat(const wchar_t* t, unsigned long n) { g_->PathConcat(t, n); return *this; }
  FidString& PathConcat(const char* t, CharSet cs = kCharSetUtf8) { g_->PathConcat(t, cs); return *this; }
  FidString& PathConcat(const char* t, unsigned long n, CharSet cs) { g_->PathConcat(t, n, cs); return *this; }

  bool IsValidFidString() const { return g_ != nullptr && g_->IsValidQvGutz(); }
};

FidString operator+(const FidString& a, const FidString& b);
FidString operator+(const FidString& a, const wchar_t* b);
FidString operator+(const FidString& a, wchar_t b);
FidString operator+(const FidString& a, const char* b);
FidString operator+(const FidString& a, char b);
FidString operator+(const wchar_t* a, const FidString& b);
FidString operator+(wchar_t a, const FidString& b);
FidString operator+(const char* a, const FidString& b);
FidString operator+(char a, const FidString& b);
FidString operator/(const FidString& a, const FidString& b);
FidString operator/(const FidString& a, const wchar_t* b);
FidString operator/(const FidString& a, const char* b);
FidString operator/(const wchar_t* a, const FidString& b);
FidString operator/(const char* a, const FidString& b);

// Mirrored comparisons with the text on the left.
inline bool operator==(const wchar_t* a, const FidString& b) { return b == a; }
inline bool operator!=(const wchar_t* a, const FidString& b) { return b != a; }
inline bool operator<(const wchar_t* a, const FidString& b) { return b > a; }
inline bool operator>(const wchar_t* a, const FidString& b) { return b < a; }
inline bool operator<=(const wchar_t* a, const FidString& b) { return b >= a; }
inline bool operator>=(const wchar_t* a, const FidString& b) { return b <= a; }
inline bool operator==(const char* a, const FidString& b) { return b == a; }
inline bool operator!=(const char* a, const FidString& b) { return b != a; }
inline bool operator<(const char* a, const FidString& b) { return b > a; }
inline bool operator>(const char* a, const FidString& b) { return b < a; }
inline bool operator<=(const char* a, const FidString& b) { return b >= a; }
inline bool operator>=(const char* a, const FidString& b) { return b <= a; }

// The file-name order of two strings: both set, fstr_wcscmp; exactly one null, -1 when it is the left.
int fstrcmp(const FidString& a, const FidString& b);
int fstrncmp(const FidString& a, const FidString& b, unsigned long n);

// There is no long-path prefix on this platform: a copy of the path.
FidString VLPathPrefix(const FidString& path);

}  // namespace QvLib
