// The engine's printf dialect: one parser walks the format, maps every conversion to the argument kind
// it takes, and renders it. Numbers go through snprintf with a specification rebuilt from C-library
// forms only ("%lld", never "%I64d"); strings and characters are converted between UTF-8 and wide here,
// so the result never depends on the C library's multibyte locale.
#include "QvLib/QvFormat.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "QvLib/QvUTF.h"

namespace QvLib {
namespace {

struct Spec {
  std::string flags;
  int width = -1;
  int precision = -1;
  bool left = false;
};

class VaArgs : public QvFormatArgs {
 public:
  explicit VaArgs(va_list args) { va_copy(args_, args); }
  ~VaArgs() override { va_end(args_); }
  long long Signed(QvFormatArg kind) override {
    switch (kind) {
      case QvFormatArg::kLong: return va_arg(args_, long);
      case QvFormatArg::kLongLong: return va_arg(args_, long long);
      case QvFormatArg::kSize: return static_cast<long long>(va_arg(args_, ssize_t));
      case QvFormatArg::kPtrdiff: return va_arg(args_, ptrdiff_t);
      case QvFormatArg::kIntmax: return va_arg(args_, intmax_t);
      default: return va_arg(args_, int);
    }
  }
  unsigned long long Unsigned(QvFormatArg kind) override {
    switch (kind) {
      case QvFormatArg::kULong: return va_arg(args_, unsigned long);
      case QvFormatArg::kULongLong: return va_arg(args_, unsigned long long);
      case QvFormatArg::kUSize: return va_arg(args_, size_t);
      case QvFormatArg::kUIntmax: return va_arg(args_, uintmax_t);
      default: return va_arg(args_, unsigned int);
    }
  }
  long double Floating(QvFormatArg kind) override {
    if (kind == QvFormatArg::kLongDouble) return va_arg(args_, long double);
    return va_arg(args_, double);
  }
  const void* Pointer(QvFormatArg) override { return va_arg(args_, const void*); }

 private:
  va_list args_;
};

// Length modifiers as the parser met them.
enum class Len { kNone, kHH, kH, kL, kLL, kBigL, kJ, kZ, kT, kI, kI32, kI64, kW };

void AppendAscii(std::wstring& out, const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) out.push_back(wchar_t(static_cast<unsigned char>(s[i])));
}

void Pad(std::wstring& out, const Spec& spec, const wchar_t* text, size_t n) {
  size_t width = spec.width > 0 ? size_t(spec.width) : 0;
  if (!spec.left && width > n) out.append(width - n, L' ');
  out.append(text, n);
  if (spec.left && width > n) out.append(width - n, L' ');
}

// snprintf of one number with a specification made of C-library forms only.
template <class T>
bool Number(std::wstring& out, const Spec& spec, const char* length, char conv, T value, locale_t locale) {
  char f[64];
  int len = std::snprintf(f, sizeof f, "%%%s", spec.flags.c_str());
  if (spec.width >= 0) len += std::snprintf(f + len, sizeof f - size_t(len), "%d", spec.width);
  if (spec.precision >= 0) len += std::snprintf(f + len, sizeof f - size_t(len), ".%d", spec.precision);
  std::snprintf(f + len, sizeof f - size_t(len), "%s%c", length, conv);
  locale_t old = locale ? uselocale(locale) : nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  char small[128];
  int n = std::snprintf(small, sizeof small, f, value);
  if (n >= 0 && size_t(n) >= sizeof small) {
    std::vector<char> big(size_t(n) + 1);
    std::snprintf(big.data(), big.size(), f, value);
    AppendAscii(out, big.data(), size_t(n));
  } else if (n >= 0) {
    AppendAscii(out, small, size_t(n));
  }
#pragma GCC diagnostic pop
  if (locale) uselocale(old);
  return n >= 0;
}

QvFormatArg SignedKind(Len len) {
  switch (len) {
    case Len::kL: return QvFormatArg::kLong;
    case Len::kLL: case Len::kBigL: case Len::kI64: return QvFormatArg::kLongLong;
    case Len::kZ: case Len::kI: return QvFormatArg::kSize;
    case Len::kT: return QvFormatArg::kPtrdiff;
    case Len::kJ: return QvFormatArg::kIntmax;
    default: return QvFormatArg::kInt;
  }
}

QvFormatArg UnsignedKind(Len len) {
  switch (len) {
    case Len::kL: return QvFormatArg::kULong;
    case Len::kLL: case Len::kBigL: case Len::kI64: return QvFormatArg::kULongLong;
    case Len::kZ: case Len::kI: case Len::kT: return QvFormatArg::kUSize;
    case Len::kJ: return QvFormatArg::kUIntmax;
    default: return QvFormatArg::kUInt;
  }
}

}  // namespace

bool QvFormatAppend(std::wstring& out, const wchar_t* format, QvFormatArgs& args, locale_t locale,
                    bool narrowRules) {
  if (format == nullptr) return false;
  const wchar_t* p = format;
  while (*p != 0) {
    if (*p != L'%') {
      const wchar_t* q = p;
      while (*q != 0 && *q != L'%') ++q;
      out.append(p, size_t(q - p));
      p = q;
      continue;
    }
    ++p;
    if (*p == L'%') {
      out.push_back(L'%');
      ++p;
      continue;
    }
    Spec spec;
    for (;; ++p) {
      if (*p == L'-') spec.left = true;
      if (*p == L'-' || *p == L'+' || *p == L' ' || *p == L'#' || *p == L'0') {
        if (spec.flags.find(char(*p)) == std::string::npos) spec.flags.push_back(char(*p));
      } else {
        break;
      }
    }
    auto number = [&](int& into) -> bool {
      if (*p == L'*') {
        ++p;
        long long v = args.Signed(QvFormatArg::kInt);
        if (&into == &spec.width && v < 0) {
          if (spec.flags.find('-') == std::string::npos) spec.flags.push_back('-');
          spec.left = true;
          v = -v;
        }
        into = v < 0 ? -1 : v > 100000 ? -2 : int(v);
        return into != -2;
      }
      if (*p < L'0' || *p > L'9') return true;
      long v = 0;
      while (*p >= L'0' && *p <= L'9') {
        v = v * 10 + (*p++ - L'0');
        if (v > 100000) return false;
      }
      into = int(v);
      return true;
    };
    if (!number(spec.width)) return false;
    if (*p == L'.') {
      ++p;
      spec.precision = 0;
      if (!number(spec.precision)) return false;
    }
    Len len = Len::kNone;
    switch (*p) {
      case L'h': ++p; if (*p == L'h') { ++p; len = Len::kHH; } else len = Len::kH; break;
      case L'l': ++p; if (*p == L'l') { ++p; len = Len::kLL; } else len = Len::kL; break;
      case L'L': ++p; len = Len::kBigL; break;
      case L'q': ++p; len = Len::kLL; break;
      case L'j': ++p; len = Len::kJ; break;
      case L'z': ++p; len = Len::kZ; break;
      case L't': ++p; len = Len::kT; break;
      case L'w': ++p; len = Len::kW; break;
      case L'I':
        ++p;
        if (p[0] == L'6' && p[1] == L'4') { p += 2; len = Len::kI64; }
        else if (p[0] == L'3' && p[1] == L'2') { p += 2; len = Len::kI32; }
        else len = Len::kI;
        break;
      default: break;
    }
    wchar_t conv = *p;
    if (conv == 0) return false;
    ++p;
    switch (conv) {
      case L'd': case L'i': {
        long long v = args.Signed(SignedKind(len));
        if (len == Len::kH) v = static_cast<short>(v);
        if (len == Len::kHH) v = static_cast<signed char>(v);
        if (!Number(out, spec, "ll", 'd', v, locale)) return false;
        break;
      }
      case L'u': case L'o': case L'x': case L'X': {
        unsigned long long v = args.Unsigned(UnsignedKind(len));
        if (len == Len::kH) v = static_cast<unsigned short>(v);
        if (len == Len::kHH) v = static_cast<unsigned char>(v);
        if (!Number(out, spec, "ll", char(conv), v, locale)) return false;
        break;
      }
      case L'e': case L'E': case L'f': case L'F': case L'g': case L'G': case L'a': case L'A': {
        long double v = args.Floating(len == Len::kBigL ? QvFormatArg::kLongDouble : QvFormatArg::kDouble);
        if (!Number(out, spec, "L", char(conv), v, locale)) return false;
        break;
      }
      case L'c': case L'C': {
        bool narrow = (conv == L'C') != narrowRules ? len != Len::kL && len != Len::kW : len == Len::kH;
        long long v = args.Signed(narrow ? QvFormatArg::kNarrowChar : QvFormatArg::kWideChar);
        wchar_t c = narrow ? wchar_t(static_cast<unsigned char>(v)) : wchar_t(v);
        if (narrow && static_cast<unsigned char>(v) >= 0x80) c = 0xFFFD;  // not UTF-8 by itself
        Pad(out, spec, &c, 1);
        break;
      }
      case L's': case L'S': {
        bool narrow = (conv == L'S') != narrowRules ? len != Len::kL && len != Len::kW : len == Len::kH;
        const void* v = args.Pointer(narrow ? QvFormatArg::kNarrowString : QvFormatArg::kWideString);
        std::wstring text;
        const wchar_t* w;
        size_t n;
        if (v == nullptr) {
          w = L"(null)";
          n = 6;
        } else if (narrow) {
          const char* s = static_cast<const char*>(v);
          // Read no further than the precision allows: bytes beyond it may not exist.
          size_t bytes = spec.precision >= 0 ? strnlen(s, size_t(spec.precision) * 4) : std::strlen(s);
          UTFConvert::Utf8ToWide(s, bytes, text, UTFConvert::lenientConversion);
          w = text.data();
          n = text.size();
        } else {
          w = static_cast<const wchar_t*>(v);
          n = spec.precision >= 0 ? wcsnlen(w, size_t(spec.precision)) : std::wcslen(w);
        }
        if (spec.precision >= 0 && n > size_t(spec.precision)) n = size_t(spec.precision);
        Pad(out, spec, w, n);
        break;
      }
      case L'p': {
        const void* v = args.Pointer(QvFormatArg::kPointer);
        if (!Number(out, spec, "", 'p', v, locale)) return false;
        break;
      }
      default:
        return false;  // %n and anything unknown
    }
  }
  return true;
}

bool QvFormatAppendV(std::wstring& out, const wchar_t* format, va_list args, locale_t locale, bool narrowRules) {
  VaArgs a(args);
  return QvFormatAppend(out, format, a, locale, narrowRules);
}

bool QvFormatNarrowV(std::string& out, const char* format, va_list args, locale_t locale) {
  if (format == nullptr) return false;
  std::wstring wideFormat = QvToWstring(format);
  std::wstring wide;
  bool ok = QvFormatAppendV(wide, wideFormat.c_str(), args, locale, true);
  UTFConvert::WideToUtf8(wide.data(), wide.size(), out);
  return ok;
}

int QvFormatWide(wchar_t* dst, size_t size, const wchar_t* format, va_list args, locale_t locale) {
  std::wstring out;
  if (!QvFormatAppendV(out, format, args, locale)) {
    if (dst && size) dst[0] = 0;
    return kQvFormatInvalid;
  }
  if (dst == nullptr || out.size() + 1 > size) {
    if (dst && size) dst[0] = 0;
    return kQvFormatTooSmall;
  }
  std::wmemcpy(dst, out.data(), out.size() + 1);
  return int(out.size());
}

}  // namespace QvLib
