// C-runtime extensions on POSIX. Bounded copies check everything before they write, so a failing call
// leaves its destination as it was (strncpy_s/wcsncpy_s empty it, as that runtime does).
#include "QvLib/QvCrt.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <new>
#include <strings.h>
#include <string>
#include <vector>

#include "QvLib/QvFormat.h"
#include "QvLib/QvHooks.h"

namespace {

// Provides bounded string, memory, formatting and number calls of the C runtime on top of the
// POSIX and C++ libraries. Narrow and wide functions share the templates in the unnamed namespace,
// where sizes count characters and include room for the terminator. Copy and conversion calls
// return 0 or an error code, while the formatting calls return a length, or -1 when the text
// cannot be rendered. The new handler is the one piece of state this code holds itself; errno
// belongs to the C library.
template <class C>
size_t Len(const C* s) {
  if constexpr (sizeof(C) == 1)
    return std::strlen(reinterpret_cast<const char*>(s));
  else
    return std::wcslen(reinterpret_cast<const wchar_t*>(s));
}

// Never reads past max characters. A result equal to max means that no terminator was found among
// them, which the callers use as their test for unterminated or overlong text.
template <class C>
size_t LenWithin(const C* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

// The source is searched no further than size, so a long text costs no more than the destination
// could hold. "abc" needs size 4; with size 3 the result is ERANGE, as it is for size 0.
template <class C>
int Copy(C* dst, unsigned long size, const C* src) {
  if (dst == nullptr || src == nullptr) return EINVAL;
  size_t n = LenWithin(src, size);
  if (n >= size) return ERANGE;
  std::memcpy(dst, src, n * sizeof(C));
  dst[n] = 0;
  return 0;
}

// Appends at most count characters of src, and src needs no terminator if it has at least count
// characters. With "abc" in a buffer of 8, adding "defgh" needs 3 + 5 + 1 = 9 and gives ERANGE.
template <class C>
int Cat(C* dst, unsigned long size, const C* src, unsigned long count) {
  if (dst == nullptr || src == nullptr) return EINVAL;
  size_t d = LenWithin(dst, size);
  // Without a terminator inside size there is no known end to append to.
  if (d >= size) return EINVAL;
  size_t s = LenWithin(src, count);
  if (size < d + s + 1) return ERANGE;
  std::memcpy(dst + d, src, s * sizeof(C));
  dst[d + s] = 0;
  return 0;
}

// Has two modes. With kQvTruncateCount the text is cut to fit and kQvTruncate reports the cut:
// "hello" into size 4 stores "hel". With any other count, up to count characters must fit together
// with the terminator.
template <class C>
int NCopy(C* dst, unsigned long size, const C* src, unsigned long count) {
  if (size == 0 || dst == nullptr || src == nullptr) return EINVAL;
  if (count == QvLib::kQvTruncateCount) {
    size_t n = LenWithin(src, size);
    bool cut = n >= size;
    if (cut) n = size - 1;
    std::memmove(dst, src, n * sizeof(C));
    dst[n] = 0;
    return cut ? QvLib::kQvTruncate : 0;
  }
  size_t n = LenWithin(src, count);
  if (n + 1 > size) {
    // In this mode a text that does not fit is not cut; the destination becomes empty instead.
    dst[0] = 0;
    return EINVAL;
  }
  std::memmove(dst, src, n * sizeof(C));
  dst[n] = 0;
  return 0;
}

// Writes the digits of magnitude, lowest first, into tmp and then copies them out in reverse. The
// sign comes separately, so the digit loop works on an unsigned value. For -42 in radix 10, tmp
// holds "24" and the buffer gets "-42".
template <class V, class U>
int ToWide(V value, bool negative, U magnitude, wchar_t* buf, unsigned long size, int radix) {
  (void)value;
  if (buf == nullptr || size == 0 || radix < 2 || radix > 36) return EINVAL;
  static const wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  // Holds the longest case, 64 binary digits of a 64-bit value.
  wchar_t tmp[72];
  size_t n = 0;
  // Runs at least once, so that zero gives "0".
  do {
    tmp[n++] = kDigits[magnitude % U(radix)];
    magnitude /= U(radix);
  } while (magnitude != 0);
  size_t need = n + (negative ? 1 : 0) + 1;
  if (need > size) {
    buf[0] = 0;
    return EINVAL;
  }
  size_t o = 0;
  if (negative) buf[o++] = L'-';
  while (n > 0) buf[o++] = tmp[--n];
  buf[o] = 0;
  return 0;
}

// Skips white space, takes one sign and reads decimal digits up to the first other character. Text
// without a digit there gives 0, and a value out of range gives the nearest limit of T.
template <class T>
T WideToInteger(const wchar_t* s) {
  if (s == nullptr) return 0;
  while (*s != 0 && std::iswspace(wint_t(*s))) ++s;
  bool negative = false;
  if (*s == L'+' || *s == L'-') negative = *s++ == L'-';
  if (*s < L'0' || *s > L'9') return 0;
  // Accumulate as a negative number so the smallest value fits.
  T value = 0;
  bool overflow = false;
  for (; *s >= L'0' && *s <= L'9'; ++s) {
    int d = int(*s - L'0');
    // Tests before multiplying, because signed overflow is undefined. For a 32-bit int at
    // -214748364, the digit 8 still fits and gives the minimum, while 9 does not.
    if (value < (std::numeric_limits<T>::min() + d) / 10) {
      overflow = true;
      continue;
    }
    value = value * 10 - d;
  }
  if (overflow) return negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  if (!negative) {
    // A positive 2147483648 reaches the minimum of a 32-bit int without setting overflow, and
    // negating it would overflow, so it is clamped here.
    if (value == std::numeric_limits<T>::min()) return std::numeric_limits<T>::max();
    return -value;
  }
  return value;
}

_PNH g_new_handler = nullptr;

// Adapts a _PNH to the standard handler, which gets no size, so the largest unsigned long is
// passed instead. Returning makes operator new try again; a handler that answers 0 ends the
// attempts with bad_alloc.
void CallNewHandler() {
  _PNH h = g_new_handler;
  if (h == nullptr || h(static_cast<unsigned long>(-1)) == 0) throw std::bad_alloc();
}

// Length of the formatted text; -1 when it cannot be rendered or would not fit the largest scratch
// buffer that runtime tries (limit characters, terminator included).
int Measure(const wchar_t* format, locale_t locale, va_list args, size_t limit) {
  if (format == nullptr) return -1;
  std::wstring out;
  if (!QvLib::QvFormatAppendV(out, format, args, locale)) return -1;
  if (out.size() + 1 > limit) return -1;
  return int(out.size());
}

// The checks of the memory copy functions: EINVAL for a null pointer, ERANGE when n units do not fit
// in size; then the move.
template <class T, class Move>
int CheckedMove(T* dst, unsigned long size, const T* src, unsigned long n, Move move) {
  if (dst == nullptr || src == nullptr) return EINVAL;
  if (size < n) return ERANGE;
  move(dst, src, n);
  return 0;
}

}  // namespace

int strcpy_s(char* dst, unsigned long size, const char* src) { return Copy(dst, size, src); }
int wcscpy_s(wchar_t* dst, unsigned long size, const wchar_t* src) { return Copy(dst, size, src); }
int strcat_s(char* dst, unsigned long size, const char* src) { return Cat(dst, size, src, ULONG_MAX); }
int wcscat_s(wchar_t* dst, unsigned long size, const wchar_t* src) { return Cat(dst, size, src, ULONG_MAX); }
int wcsncat_s(wchar_t* dst, unsigned long size, const wchar_t* src, unsigned long n) { return Cat(dst, size, src, n); }
int strncpy_s(char* dst, unsigned long size, const char* src, unsigned long n) { return NCopy(dst, size, src, n); }
int wcsncpy_s(wchar_t* dst, unsigned long size, const wchar_t* src, unsigned long n) {
  return NCopy(dst, size, src, n);
}

// size and n are bytes here and characters in the wmem versions. The two blocks must not overlap;
// memmove_s is the one for that case.
int memcpy_s(void* dst, unsigned long size, const void* src, unsigned long n) {
  return CheckedMove(dst, size, src, n, [](void* d, const void* s, unsigned long k) { std::memcpy(d, s, k); });
}
int memmove_s(void* dst, unsigned long size, const void* src, unsigned long n) {
  return CheckedMove(dst, size, src, n, [](void* d, const void* s, unsigned long k) { std::memmove(d, s, k); });
}
int wmemcpy_s(wchar_t* dst, unsigned long size, const wchar_t* src, unsigned long n) {
  return CheckedMove(dst, size, src, n, [](wchar_t* d, const wchar_t* s, unsigned long k) { std::wmemcpy(d, s, k); });
}
int wmemmove_s(wchar_t* dst, unsigned long size, const wchar_t* src, unsigned long n) {
  return CheckedMove(dst, size, src, n, [](wchar_t* d, const wchar_t* s, unsigned long k) { std::wmemmove(d, s, k); });
}

int sprintf_s(char* dst, unsigned long size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsprintf_s(dst, size, format, args);
  va_end(args);
  return n;
}

int vsprintf_s(char* dst, unsigned long size, const char* format, va_list args) {
  // As vsnprintf: at most size - 1 bytes and a terminator; the answer is the whole text's length.
  std::string out;
  if (!QvLib::QvFormatNarrowV(out, format, args, nullptr)) {
    // Leaves an empty text, so a caller that ignores the -1 does not print old contents.
    if (dst != nullptr && size > 0) dst[0] = 0;
    return -1;
  }
  if (dst != nullptr && size > 0) {
    // "hello" with size 4 stores "hel" and returns 5, so a result of size or more tells the caller
    // that the text was cut.
    size_t n = out.size() < size - 1 ? out.size() : size - 1;
    std::memcpy(dst, out.data(), n);
    dst[n] = 0;
  }
  return int(out.size());
}

int swprintf_s(wchar_t* dst, unsigned long size, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vswprintf_s(dst, size, format, args);
  va_end(args);
  return n;
}

int vswprintf_s(wchar_t* dst, unsigned long size, const wchar_t* format, va_list args) {
  if (dst == nullptr || format == nullptr || size == 0) return -1;
  int n = QvLib::QvFormatWide(dst, size, format, args, nullptr);
  return n < 0 ? -1 : n;
}

int _vswprintf_s_l(wchar_t* dst, unsigned long size, const wchar_t* format, locale_t, va_list args) {
  return vswprintf_s(dst, size, format, args);
}

int _vscwprintf(const wchar_t* format, va_list args) { return Measure(format, nullptr, args, 131072); }

// The limit counts the terminator: 32767 characters still pass, and 32768 give -1.
int _vscwprintf_l(const wchar_t* format, locale_t locale, va_list args) {
  return Measure(format, locale, args, 32768);
}

int _vsnwprintf_s(wchar_t* dst, unsigned long size, unsigned long maxCount, const wchar_t* format, va_list args) {
  if (maxCount == 0 || size == 0 || dst == nullptr || format == nullptr) {
    errno = EINVAL;
    return -1;
  }
  int length = _vscwprintf(format, args);
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  // Sized from the measured length, with room for the terminator, so the text is rendered whole
  // before any cutting.
  std::vector<wchar_t> scratch(size_t(length) + 2, 0);
  va_list copy;
  va_copy(copy, args);
  int n = QvLib::QvFormatWide(scratch.data(), scratch.size(), format, copy, nullptr);
  va_end(copy);
  if (n < 0) {
    errno = EINVAL;
    return -1;
  }
  size_t take;
  // The truncating mode fills what the buffer can hold: seven characters into size 5 store four.
  // Otherwise maxCount is the limit: with maxCount 3 the same text stores three characters and
  // returns 3.
  if (maxCount == QvLib::kQvTruncateCount) {
    take = size_t(length) < size - 1 ? size_t(length) : size - 1;
  } else {
    take = size_t(length) < maxCount ? size_t(length) : maxCount;
    // A take equal to size would leave no place for the terminator.
    if (take >= size) {
      dst[0] = 0;
      return ERANGE;
    }
  }
  std::wmemcpy(dst, scratch.data(), take);
  dst[take] = 0;
  return int(take);
}

// The huge limit leaves the terminator as the only end of the comparison.
int _wcsicmp(const wchar_t* a, const wchar_t* b) { return _wcsnicmp(a, b, ULONG_MAX); }

// Compares the lower-case forms, which also decides the order: '_' sorts before 'A', because 'A'
// is compared as 'a'. The answer is -1, 0 or 1.
int _wcsnicmp(const wchar_t* a, const wchar_t* b, unsigned long n) {
  for (unsigned long i = 0; i < n; ++i) {
    wint_t ca = std::towlower(wint_t(a[i])), cb = std::towlower(wint_t(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    // Reached only when both characters are equal, so this is the common end of both texts. A
    // shorter text has already differed at its terminator, and neither is read past its end.
    if (ca == 0) return 0;
  }
  return 0;
}

int _memicmp(const void* a, const void* b, unsigned long n) {
  return strncasecmp(static_cast<const char*>(a), static_cast<const char*>(b), n);
}

// The terminator must lie within size, so "abc" needs 4. This is checked before the first change,
// so a text refused with ERANGE stays as it was.
int _wcsupr_s(wchar_t* s, unsigned long size) {
  if (s == nullptr) return EINVAL;
  size_t n = LenWithin(s, size);
  if (n >= size) return ERANGE;
  for (size_t i = 0; i < n; ++i) s[i] = wchar_t(std::towupper(wint_t(s[i])));
  return 0;
}

int _wcslwr_s(wchar_t* s, unsigned long size) {
  if (s == nullptr) return EINVAL;
  size_t n = LenWithin(s, size);
  if (n >= size) return ERANGE;
  for (size_t i = 0; i < n; ++i) s[i] = wchar_t(std::towlower(wint_t(s[i])));
  return 0;
}

int _itow_s(int value, wchar_t* buf, unsigned long size, int radix) {
  // Subtracting in unsigned arithmetic gives the right magnitude even for the smallest int, whose
  // negation does not fit an int: -2147483648 gives 2147483648.
  unsigned int m = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
  return ToWide(value, value < 0, m, buf, size, radix);
}
int _ltow_s(long value, wchar_t* buf, unsigned long size, int radix) {
  unsigned long m = value < 0 ? 0ul - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  return ToWide(value, value < 0, m, buf, size, radix);
}
int _i64tow_s(long long value, wchar_t* buf, unsigned long size, int radix) {
  unsigned long long m =
      value < 0 ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  return ToWide(value, value < 0, m, buf, size, radix);
}
int _ui64tow_s(unsigned long long value, wchar_t* buf, unsigned long size, int radix) {
  return ToWide(value, false, value, buf, size, radix);
}
int _ultow_s(unsigned long value, wchar_t* buf, unsigned long size, int radix) {
  return ToWide(value, false, value, buf, size, radix);
}
int _wtoi(const wchar_t* s) { return WideToInteger<int>(s); }
long long _wtoi64(const wchar_t* s) { return WideToInteger<long long>(s); }

// An unset variable is not an error: the result is 0, the length is 0 and buf is left untouched. A
// null buf with size 0 asks for the length alone.
int getenv_s(unsigned long* length, char* buf, unsigned long size, const char* name) {
  if (length == nullptr || name == nullptr || (buf == nullptr && size != 0)) return EINVAL;
  const char* v = std::getenv(name);
  if (v == nullptr) {
    *length = 0;
    return 0;
  }
  // The length includes the terminator and is set before the size check, so after ERANGE the
  // caller knows how large a buffer to bring.
  size_t n = std::strlen(v);
  *length = static_cast<unsigned long>(n + 1);
  if (buf != nullptr) {
    if (n + 1 > size) return ERANGE;
    std::memcpy(buf, v, n + 1);
  }
  return 0;
}

int _get_errno(int* value) {
  if (value == nullptr) {
    errno = EINVAL;
    return EINVAL;
  }
  *value = errno;
  return 0;
}

int _set_errno(int value) {
  errno = value;
  return 0;
}

// The copy comes from malloc, so the caller must release it with free. Null gives null, but
// running out of memory is reported and then thrown as bad_alloc, not returned as null.
wchar_t* _wcsdup(const wchar_t* s) {
  if (s == nullptr) return nullptr;
  size_t n = std::wcslen(s) + 1;
  auto* p = static_cast<wchar_t*>(std::malloc(n * sizeof(wchar_t)));
  if (p == nullptr) {
    _qvlib_malloc_failure();
    throw std::bad_alloc();
  }
  std::wmemcpy(p, s, n);
  return p;
}

// Stored before CallNewHandler is installed, so that the adapter finds the new handler. Null
// removes the adapter, and a failing new then throws at once. The previous handler is returned so
// that it can be put back.
_PNH _set_new_handler(_PNH handler) {
  _PNH old = g_new_handler;
  g_new_handler = handler;
  std::set_new_handler(handler ? CallNewHandler : nullptr);
  return old;
}

int _set_new_mode(int mode) { return (mode == 0 || mode == 1) ? 0 : -1; }

// The array must be sorted in the order that compare defines. compare gets the key and one
// element; the last argument is not passed on. A null base gives EINVAL even when count is 0.
void* bsearch_s(const void* key, const void* base, unsigned long count, unsigned long size,
                int (*compare)(const void*, const void*), void*) {
  if (key == nullptr || base == nullptr) {
    errno = EINVAL;
    return nullptr;
  }
  return std::bsearch(key, base, count, size, compare);
}

int _getwch() { return std::getchar(); }

int _localtime32_s(struct tm* out, const int* time) {
  if (out == nullptr || time == nullptr || *time < 0) return EINVAL;
  time_t t = *time;
  return localtime_r(&t, out) ? 0 : EINVAL;
}

int _localtime64_s(struct tm* out, const long* time) {
  // The unsigned cast lets one comparison refuse both ends of the range, since a negative time
  // such as -1 becomes a huge value.
  if (out == nullptr || time == nullptr || static_cast<unsigned long>(*time) > 32535000000UL) return EINVAL;
  time_t t = *time;
  return localtime_r(&t, out) ? 0 : EINVAL;
}
