// The engine's printf dialect, rendered without handing the format to the C library as it stands.
//
// Engine formats follow the Microsoft wide-printf rules: in a wide format "%s" and "%c" take wide
// arguments and "%hs", "%S", "%hc", "%C" narrow (UTF-8) ones; "%ls"/"%ws" are wide too; "%I64d",
// "%I32d" and "%Id" give the integer size; "%n" is refused. Each conversion is parsed here, its
// argument fetched with the right type, strings are padded and cut by characters, and numbers are
// rendered by snprintf from a rebuilt specification that holds only C-library forms. A format never
// comes from outside input; a format that cannot be rendered gives kQvFormatInvalid.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <locale.h>
#include <string>

namespace QvLib {

constexpr int kQvFormatTooSmall = -1;  // the text did not fit the destination
constexpr int kQvFormatInvalid = -2;   // the format cannot be rendered

// The kind of argument one conversion consumes.
enum class QvFormatArg {
  kInt, kLong, kLongLong, kSize, kPtrdiff, kIntmax,  // signed
  kUInt, kULong, kULongLong, kUSize, kUIntmax,       // unsigned
  kDouble, kLongDouble, kWideChar, kNarrowChar, kWideString, kNarrowString, kPointer,
};

// Where the arguments come from: a va_list, or (for tests and fuzzing) a table.
class QvFormatArgs {
 public:
  virtual ~QvFormatArgs() = default;
  virtual long long Signed(QvFormatArg kind) = 0;
  virtual unsigned long long Unsigned(QvFormatArg kind) = 0;
  virtual long double Floating(QvFormatArg kind) = 0;
  virtual const void* Pointer(QvFormatArg kind) = 0;  // strings and %p
};

// Renders format into out (appending). locale: the locale to render numbers in, or null for the
// thread's current one. Returns false (out then holds a part) for a format that cannot be rendered.
// narrowRules: the rules of a narrow format ("%s" and "%c" narrow, "%S" and "%C" wide), used when a
// narrow format was decoded to wide for rendering.
bool QvFormatAppend(std::wstring& out, const wchar_t* format, QvFormatArgs& args, locale_t locale,
                    bool narrowRules = false);
bool QvFormatAppendV(std::wstring& out, const wchar_t* format, va_list args, locale_t locale,
                     bool narrowRules = false);
// A narrow (UTF-8) format with the narrow rules, rendered as UTF-8.
bool QvFormatNarrowV(std::string& out, const char* format, va_list args, locale_t locale);

// Renders into dst of size characters (terminator included); returns the length, kQvFormatTooSmall or
// kQvFormatInvalid. The caller's va_list is consumed; pass a copy to format again.
int QvFormatWide(wchar_t* dst, size_t size, const wchar_t* format, va_list args, locale_t locale);

}  // namespace QvLib
