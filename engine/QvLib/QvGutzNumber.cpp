// Numbers, formatting and resource strings of the string body. Numbers are written by the C-runtime
// conversions (_itow_s and kin) and read only when the text is a plain decimal number; formatting
// goes through the engine's printf dialect (QvFormat). Resource strings do not exist on this platform:
// loading one reports the failure, and the "if exists" forms answer false.
#include <cerrno>
#include <cwchar>
#include <new>

#include "QvLib/QvCharFunctions.h"
#include "QvLib/QvCrt.h"
#include "QvLib/QvFormat.h"
#include "QvLib/QvGutz.h"
#include "QvLib/QvHooks.h"
#include "QvLib/QvLocale.h"

namespace QvLib {
namespace {

constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvGutz";

template <class F>
void FromNumber(QvGutz& g, F convert, int line) {
  wchar_t buf[71];
  int rc = convert(buf);
  if (rc != 0 && rc != kQvTruncate) {
    _qvlib_assert(kUnit, line);
    buf[0] = 0;
  }
  g.CopyWszToGutz(buf);
}

bool PlainNumber(const wchar_t* s, size_t n, size_t maxDigits) {
  if (s == nullptr || n == 0) return false;
  if (n == 1 && s[0] >= L'0' && s[0] <= L'9') return true;
  size_t i = 0;
  if (s[0] == L'+' || s[0] == L'-') i = 1;
  size_t digits = 0;
  while (i < n && s[i] >= L'0' && s[i] <= L'9') {
    ++i;
    ++digits;
  }
  return i == n && digits <= maxDigits;
}

}  // namespace

QvGutz::QvGutz(int v, int radix) { FromNumber(*this, [&](wchar_t* b) { return _itow_s(v, b, 71, radix); }, 1038); }
QvGutz::QvGutz(unsigned int v, int radix) {
  FromNumber(*this, [&](wchar_t* b) { return _ultow_s(v, b, 71, radix); }, 1062);
}
QvGutz::QvGutz(long v, int radix) { FromNumber(*this, [&](wchar_t* b) { return _ltow_s(v, b, 71, radix); }, 1086); }
QvGutz::QvGutz(unsigned long v, int radix) {
  FromNumber(*this, [&](wchar_t* b) { return _ultow_s(v, b, 71, radix); }, 1110);
}
QvGutz::QvGutz(long long v, int radix) {
  FromNumber(*this, [&](wchar_t* b) { return _i64tow_s(v, b, 71, radix); }, 1134);
}
QvGutz::QvGutz(unsigned long long v, int radix) {
  FromNumber(*this, [&](wchar_t* b) { return _ui64tow_s(v, b, 71, radix); }, 1158);
}

bool QvGutz::IsNumber() const { return PlainNumber(chars_, Length(), 9); }
bool QvGutz::IsLargeNumber() const { return PlainNumber(chars_, Length(), 18); }

int QvGutz::GetNumber() const {
  constexpr int kNotANumber = -2147483647 - 1;
  if (!IsNumber()) return kNotANumber;
  errno = 0;
  int v = _wtoi(chars_);
  return errno != 0 ? kNotANumber : v;
}

long long QvGutz::GetLargeNumber() const {
  constexpr long long kNotANumber = -9223372036854775807LL - 1;
  if (!IsLargeNumber()) return kNotANumber;
  errno = 0;
  long long v = _wtoi64(chars_);
  return errno != 0 ? kNotANumber : v;
}

QvGutz& QvGutz::Sprintf(const wchar_t* format, va_list args) {
  std::wstring out;
  if (!QvFormatAppendV(out, format, args, nullptr)) throw std::bad_alloc();
  Assign(out.data(), static_cast<unsigned long>(out.size()));
  return *this;
}

QvGutz& QvGutz::Sprintf(const QvGutz& format, va_list args) {
  QvGutz f(format);  // the format may be this body
  return Sprintf(f.chars_ ? f.chars_ : L"", args);
}

QvGutz& QvGutz::Sprintf(const char* format, va_list args) {
  std::wstring f = QvToWstring(format);
  return Sprintf(f.c_str(), args);
}

QvGutz& QvGutz::Sprintf(const QvLocale& locale, const wchar_t* format, va_list args) {
  std::wstring out;
  if (!QvFormatAppendV(out, format, args, locale.GetCrtLocale())) throw std::bad_alloc();
  Assign(out.data(), static_cast<unsigned long>(out.size()));
  return *this;
}

QvGutz& QvGutz::Sprintf(const QvLocale& locale, const QvGutz& format, va_list args) {
  QvGutz f(format);
  return Sprintf(locale, f.chars_ ? f.chars_ : L"", args);
}

QvGutz QvGutz::GetResourceString(void* module, unsigned int id, bool& continued, bool allowMissing) {
  wchar_t buf[1025];
  continued = false;
  int n = allowMissing ? QvLoadStringIfExists(module, id, buf, 1025) : QvLoadString(module, id, buf, 1025);
  if (n <= 0) {
    if (allowMissing) return QvGutz(NullQvGutz{});
    _qvlib_interpret_api_failure(kUnit, 4007);
    return QvGutz();
  }
  buf[1024] = 0;
  if (buf[0] == L'!') {
    continued = true;
    return QvGutz(buf + 1);
  }
  return QvGutz(buf);
}

QvGutz& QvGutz::LoadResourceString(void* module, unsigned int id) {
  bool continued = false;
  QvGutz text = GetResourceString(module, id, continued, false);
  while (continued) text.Concat(GetResourceString(module, ++id, continued, false));
  Swap(text);
  return *this;
}

bool QvGutz::LoadResourceStringIfExists(void* module, unsigned int id) {
  bool continued = false;
  QvGutz text = GetResourceString(module, id, continued, true);
  if (!text.IsInitialized()) return false;
  while (continued) text.Concat(GetResourceString(module, ++id, continued, false));
  Swap(text);
  return true;
}

QvGutz::QvGutz(void* module, int id) : chars_(inline_) {
  inline_[0] = 0;
  if (id < 0) {
    _qvlib_assert(kUnit, 976);
    return;
  }
  LoadResourceString(module, static_cast<unsigned int>(id));
}

QvGutz::QvGutz(void* module, unsigned int id) : chars_(inline_) {
  inline_[0] = 0;
  LoadResourceString(module, id);
}

}  // namespace QvLib
