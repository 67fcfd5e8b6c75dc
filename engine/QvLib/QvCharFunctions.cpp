// Code-page conversions over UTF-8, character classes, the string-resource loader and module lookups.
#include "QvLib/QvCharFunctions.h"

#include <dlfcn.h>

#include <atomic>
#include <cctype>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <locale>
#include <string>

#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"

namespace QvLib {
namespace {

// Supplies Win32-style text and module calls on a POSIX system. Most of the global functions at
// the end forward to the QvLib functions above them, while the two IsCharAlphaNumeric ones
// classify by themselves. Conversions build the whole result in a temporary string before they
// touch the caller's buffer. The string-table pointer is the state that callers can change;
// without a table, string loading finds nothing.
constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvWin32Char";
// Atomic, so one thread may replace the table while another loads a string.
std::atomic<QvStringTable> g_table{nullptr};

}  // namespace

// Gives back the previous table, so a caller can put it back afterwards.
QvStringTable QvSetStringTable(QvStringTable table) { return g_table.exchange(table); }

int QvLoadStringIfExists(void* module, unsigned int id, wchar_t* buffer, int size) {
  // Read once into a local, so the null test and the call use the same table even if it is
  // replaced in between.
  QvStringTable table = g_table.load();
  const wchar_t* text = table ? table(module, id) : nullptr;
  if (text == nullptr || buffer == nullptr || size <= 0) return 0;
  size_t n = std::wcslen(text);
  // A long text is cut to leave room for the terminator: "hello" with size 4 is stored as "hel"
  // and the result is 3.
  if (n > size_t(size) - 1) n = size_t(size) - 1;
  std::wmemcpy(buffer, text, n);
  buffer[n] = 0;
  return int(n);
}

int QvLoadString(void* module, unsigned int id, wchar_t* buffer, int size) {
  int n = QvLoadStringIfExists(module, id, buffer, size);
  // An empty text or a size of 1 also gives 0, so these are reported just like a missing id.
  if (n == 0) _qvlib_assert(kUnit, 120);
  return n;
}

// With n == -1 the text runs to its NUL and the result counts a terminator; with an explicit
// length it does not. "hi" gives 3 for n = -1 and 2 for n = 2. An outSize of 0 only measures, and
// a buffer that is too small gets nothing and the result is 0.
int QvMultiByteToWideChar(unsigned int, unsigned int, const char* text, int n, wchar_t* out, int outSize) {
  if (text == nullptr) return 0;
  size_t bytes = n == -1 ? std::strlen(text) : n < 0 ? 0 : size_t(n);
  std::wstring w;
  UTFConvert::Utf8ToWide(text, bytes, w, UTFConvert::lenientConversion);
  size_t count = w.size() + (n == -1 ? 1 : 0);
  if (outSize == 0) return int(count);
  if (out == nullptr || outSize < 0 || size_t(outSize) < count) return 0;
  // When count includes the terminator, c_str() supplies it at index w.size().
  std::wmemcpy(out, w.c_str(), count);
  return int(count);
}

// With n == -1 the buffer must hold the whole text and its terminator, or the result is 0 and
// nothing is written. Measuring with outSize 0 counts the terminator for an explicit n too, unlike
// QvMultiByteToWideChar.
int QvWideCharToMultiByte(unsigned int, unsigned int, const wchar_t* text, int n, char* out, int outSize,
                          const char*, bool*) {
  if (text == nullptr) return 0;
  size_t chars = n < 0 ? std::wcslen(text) : size_t(n);
  std::string s;
  UTFConvert::WideToUtf8(text, chars, s);
  size_t b = s.size();
  size_t count = (n == -1 || (outSize > 0 && b + 1 < size_t(outSize))) ? b + 1 : size_t(outSize > 0 ? outSize : 0);
  if (outSize == 0) return int(b + 1);
  if (out == nullptr || outSize < 0 || size_t(outSize) < count) return 0;
  std::memcpy(out, s.c_str(), count);  // c_str() holds the terminator at index b
  return int(count);
}

// The bytes are copied unchanged. The size includes the terminator, so "abc" needs 4; a text that
// does not fit is refused before any byte is written.
bool QvOemToCharBuff(const char* src, char* dst, unsigned int size) {
  if (src == dst) return true;
  if (src == nullptr || dst == nullptr) return false;
  size_t n = std::strlen(src);
  if (n + 1 > size) return false;
  std::memmove(dst, src, n + 1);
  return true;
}

// There is no destination size here, so the caller must provide strlen(src) + 1 bytes. The move
// allows src and dst to overlap.
bool QvOemToChar(const char* src, char* dst) {
  if (src == dst) return true;
  if (src == nullptr || dst == nullptr) return false;
  size_t n = std::strlen(src);
  if (n + 1 >= (size_t(1) << 32)) return false;
  std::memmove(dst, src, n + 1);
  return true;
}

bool QvCharToOem(const char* src, char* dst) { return QvOemToChar(src, dst); }

bool QvIsCharAlphaNumeric(wchar_t c, bool narrowOnly) {
  if (narrowOnly) {
    // The unsigned cast turns a negative wide character into a large value, so isalnum is only
    // called with values it accepts.
    if (uint32_t(c) >= 0x80) return false;
    return std::isalnum(int(c)) != 0;
  }
  return std::iswalnum(wint_t(c)) != 0;
}

wchar_t QvCharUpper(wchar_t c) { return wchar_t(std::towupper(wint_t(c))); }
wchar_t QvCharLower(wchar_t c) { return wchar_t(std::towlower(wint_t(c))); }

// A null module searches the default symbol scope. QvGetModuleHandle gives null for every name, so
// its result can be passed straight in here.
void* QvGetProcAddress(void* module, const char* name) { return dlsym(module ? module : RTLD_DEFAULT, name); }
void* QvGetModuleHandle(const wchar_t*) { return nullptr; }
bool QvIsWin64() { return false; }
unsigned int QvSetErrorMode(unsigned int) { return 0; }
int QvGetRegistryValue(const wchar_t*, const wchar_t*, int defaultValue) { return defaultValue; }

}  // namespace QvLib

int MultiByteToWideChar(unsigned int cp, unsigned int flags, const char* text, int n, wchar_t* out, int outSize) {
  return QvLib::QvMultiByteToWideChar(cp, flags, text, n, out, outSize);
}
int WideCharToMultiByte(unsigned int cp, unsigned int flags, const wchar_t* text, int n, char* out, int outSize,
                        const char* defaultChar, bool* usedDefault) {
  return QvLib::QvWideCharToMultiByte(cp, flags, text, n, out, outSize, defaultChar, usedDefault);
}
bool OemToCharBuffA(const char* src, char* dst, unsigned int size) { return QvLib::QvOemToCharBuff(src, dst, size); }
bool CharToOemBuffA(const char* src, char* dst, unsigned int size) { return QvLib::QvOemToCharBuff(src, dst, size); }
bool OemToCharA(const char* src, char* dst) { return QvLib::QvOemToChar(src, dst); }
bool CharToOemA(const char* src, char* dst) { return QvLib::QvCharToOem(src, dst); }
bool IsCharAlphaNumericW(wchar_t c) { return std::iswalnum(wint_t(c)) != 0; }
bool IsCharAlphaNumericA(char c) {
  unsigned char b = static_cast<unsigned char>(c);
  if (b >= 0x80) return false;
  // Built once, on the first call. std::locale("") throws when the environment names a locale that
  // the system lacks, and the classic locale then takes its place.
  static const std::locale preferred = [] {
    try {
      return std::locale("");
    } catch (...) {
      return std::locale::classic();
    }
  }();
  return std::isalnum(char(b), preferred);
}
int LoadStringW(void* module, unsigned int id, wchar_t* buffer, int size) {
  return QvLib::QvLoadString(module, id, buffer, size);
}
void* GetProcAddress(void* module, const char* name) { return QvLib::QvGetProcAddress(module, name); }
void* GetModuleHandleW(const wchar_t* name) { return QvLib::QvGetModuleHandle(name); }
