// The Microsoft C-runtime extensions the engine is written against, on POSIX, with that runtime's
// names and argument orders: bounded copies that answer an error number (0 success, 22 EINVAL,
// 34 ERANGE, 80 truncated as asked), wide number conversions, case-insensitive comparisons, the
// measuring and bounded wide formatting functions (in the engine's printf dialect, see QvFormat.h),
// and a few environment, error and memory helpers. Wide characters are 32 bits.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <ctime>
#include <locale.h>

namespace QvLib {
constexpr int kQvTruncate = 80;  // STRUNCATE
constexpr unsigned long kQvTruncateCount = static_cast<unsigned long>(-1);  // _TRUNCATE
}  // namespace QvLib

int strcpy_s(char* dst, unsigned long size, const char* src);
int wcscpy_s(wchar_t* dst, unsigned long size, const wchar_t* src);
int strcat_s(char* dst, unsigned long size, const char* src);
int wcscat_s(wchar_t* dst, unsigned long size, const wchar_t* src);
int wcsncat_s(wchar_t* dst, unsigned long size, const wchar_t* src, unsigned long n);
int strncpy_s(char* dst, unsigned long size, const char* src, unsigned long n);
int wcsncpy_s(wchar_t* dst, unsigned long size, const wchar_t* src, unsigned long n);
int memcpy_s(void* dst, unsigned long size, const void* src, unsigned long n);
int memmove_s(void* dst, unsigned long size, const void* src, unsigned long n);
int wmemcpy_s(wchar_t* dst, unsigned long size, const wchar_t* src, unsigned long n);
int wmemmove_s(wchar_t* dst, unsigned long size, const wchar_t* src, unsigned long n);

// All formats go through the engine's printf dialect (QvFormat.h), narrow ones with the narrow rules
// ("%s" narrow, "%S" wide), so "%I64d" and kin never reach the C library as they stand.
int sprintf_s(char* dst, unsigned long size, const char* format, ...);
int vsprintf_s(char* dst, unsigned long size, const char* format, va_list args);
int swprintf_s(wchar_t* dst, unsigned long size, const wchar_t* format, ...);
int vswprintf_s(wchar_t* dst, unsigned long size, const wchar_t* format, va_list args);
int _vswprintf_s_l(wchar_t* dst, unsigned long size, const wchar_t* format, locale_t locale, va_list args);
int _vscwprintf(const wchar_t* format, va_list args);
int _vscwprintf_l(const wchar_t* format, locale_t locale, va_list args);
int _vsnwprintf_s(wchar_t* dst, unsigned long size, unsigned long maxCount, const wchar_t* format, va_list args);

int _wcsicmp(const wchar_t* a, const wchar_t* b);
int _wcsnicmp(const wchar_t* a, const wchar_t* b, unsigned long n);
int _memicmp(const void* a, const void* b, unsigned long n);
int _wcsupr_s(wchar_t* s, unsigned long size);
int _wcslwr_s(wchar_t* s, unsigned long size);

int _itow_s(int value, wchar_t* buf, unsigned long size, int radix);
int _ltow_s(long value, wchar_t* buf, unsigned long size, int radix);
int _i64tow_s(long long value, wchar_t* buf, unsigned long size, int radix);
int _ui64tow_s(unsigned long long value, wchar_t* buf, unsigned long size, int radix);
int _ultow_s(unsigned long value, wchar_t* buf, unsigned long size, int radix);
int _wtoi(const wchar_t* s);
long long _wtoi64(const wchar_t* s);

int getenv_s(unsigned long* length, char* buf, unsigned long size, const char* name);
int _get_errno(int* value);
int _set_errno(int value);
wchar_t* _wcsdup(const wchar_t* s);
using _PNH = int (*)(unsigned long);
_PNH _set_new_handler(_PNH handler);
int _set_new_mode(int mode);
void* bsearch_s(const void* key, const void* base, unsigned long count, unsigned long size,
                int (*compare)(const void*, const void*), void* context);
int _getwch();
int _localtime32_s(struct tm* out, const int* time);
int _localtime64_s(struct tm* out, const long* time);
