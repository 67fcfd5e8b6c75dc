// FidString's out-of-line operations: narrow-text comparisons, the joins into new strings, the
// null-ordering file-name comparisons and the UTF converter built from a file name.
#include "QvLib/FidString.h"

#include <cwchar>

namespace QvLib {

bool FidString::operator==(const char* t) const {
  if (t == nullptr) return !IsInitialized();
  std::wstring w = QvToWstring(t);
  return g_->FidStringEqual(w.c_str());
}
bool FidString::operator<(const char* t) const {
  if (t == nullptr) return false;
  std::wstring w = QvToWstring(t);
  return g_->FidStringLessThan(w.c_str());
}
bool FidString::operator>(const char* t) const {
  if (t == nullptr) return IsInitialized();
  std::wstring w = QvToWstring(t);
  return g_->FidStringGreaterThan(w.c_str());
}

FidString operator+(const FidString& a, const FidString& b) { return FidString(new QvGutz(a.Gutz() + b.Gutz())); }
FidString operator+(const FidString& a, const wchar_t* b) { return FidString(new QvGutz(a.Gutz() + b)); }
FidString operator+(const FidString& a, wchar_t b) { return FidString(new QvGutz(a.Gutz() + b)); }
FidString operator+(const FidString& a, const char* b) { return FidString(new QvGutz(a.Gutz() + b)); }
FidString operator+(const FidString& a, char b) { return FidString(new QvGutz(a.Gutz() + b)); }
FidString operator+(const wchar_t* a, const FidString& b) { return FidString(new QvGutz(a + b.Gutz())); }
FidString operator+(wchar_t a, const FidString& b) { return FidString(new QvGutz(a + b.Gutz())); }
FidString operator+(const char* a, const FidString& b) { return FidString(new QvGutz(a + b.Gutz())); }
FidString operator+(char a, const FidString& b) { return FidString(new QvGutz(a + b.Gutz())); }

FidString operator/(const FidString& a, const FidString& b) { return FidString(new QvGutz(a.Gutz() / b.Gutz())); }
FidString operator/(const FidString& a, const wchar_t* b) {
  if (b == nullptr) {
    _qvlib_assert(L"src/QvLib/Src/Fileid", 4996);
    return a;
  }
  return FidString(new QvGutz(
      QvGutz::PathConcatNew(a.Ucode(), a.Length(), b, static_cast<unsigned long>(std::wcslen(b)))));
}
FidString operator/(const FidString& a, const char* b) {
  if (b == nullptr) {
    _qvlib_assert(L"src/QvLib/Src/Fileid", 4971);
    return a;
  }
  std::wstring w = QvToWstring(b);
  return FidString(
      new QvGutz(QvGutz::PathConcatNew(a.Ucode(), a.Length(), w.data(), static_cast<unsigned long>(w.size()))));
}
FidString operator/(const wchar_t* a, const FidString& b) {
  if (a == nullptr) {
    _qvlib_assert(L"src/QvLib/Src/Fileid", 4996);
    return b;
  }
  return FidString(new QvGutz(
      QvGutz::PathConcatNew(a, static_cast<unsigned long>(std::wcslen(a)), b.Ucode(), b.Length())));
}
FidString operator/(const char* a, const FidString& b) {
  if (a == nullptr) {
    _qvlib_assert(L"src/QvLib/Src/Fileid", 4971);
    return b;
  }
  std::wstring w = QvToWstring(a);
  return FidString(
      new QvGutz(QvGutz::PathConcatNew(w.data(), static_cast<unsigned long>(w.size()), b.Ucode(), b.Length())));
}

int fstrcmp(const FidString& a, const FidString& b) {
  if (a.IsInitialized() && b.IsInitialized()) return fstr_wcscmp(a.Ucode(), b.Ucode());
  if (!a.IsInitialized() && !b.IsInitialized()) return 0;
  return a.IsInitialized() ? 1 : -1;
}

int fstrncmp(const FidString& a, const FidString& b, unsigned long n) {
  if (n > QvGutz::kMaxCount) {
    _qvlib_assert(L"src/QvLib/Src/Fileid", 6845);
    n = QvGutz::kMaxCount;
  }
  if (a.IsInitialized() && b.IsInitialized()) return fstr_wcsncmp(a.Ucode(), b.Ucode(), n);
  if (!a.IsInitialized() && !b.IsInitialized()) return 0;
  return a.IsInitialized() ? 1 : -1;
}

FidString VLPathPrefix(const FidString& path) { return path; }

}  // namespace QvLib

QvLib::QvUTFConverter::QvUTFConverter(const FidString& text)
    : wide_(text.Ucode() ? text.Ucode() : L""), has_text_(true) {}
