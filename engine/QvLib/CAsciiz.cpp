// Narrow copies through the UTF-8 converter; an unknown character set is reported and gives "".
#include "QvLib/CAsciiz.h"

#include <cstring>

#include "QvLib/QvHooks.h"
#include "QvLib/QvUTF.h"

namespace QvLib {

namespace {

// Each Set builds a new string and swaps it into bytes_, so the old text survives if building
// throws, and the source may point into those same bytes. FidString and QvString sources pass
// through Narrow first.
std::string Narrow(const wchar_t* text, unsigned long n, CharSet cs) {
  if (!text) return {};
  if (cs != kCharSetOem && cs != kCharSetAnsi && cs != kCharSetUtf8) {
    _qvlib_assert(L"src/QvLib/Src/Fileid", __LINE__);
    return {};
  }
  return QvToUtf8(std::wstring(text, n));
}

}  // namespace

void CAsciiz::Set(const char* text) { std::string(text ? text : "").swap(bytes_); }
// Exactly n bytes are taken, embedded zeros included, so text must have n readable bytes.
void CAsciiz::Set(const char* text, unsigned long n) {
  std::string(text ? std::string(text, n) : std::string()).swap(bytes_);
}
void CAsciiz::Set(const FidString& t, CharSet cs) { Narrow(t.Ucode(), t.Length(), cs).swap(bytes_); }
void CAsciiz::Set(const QvString& t, CharSet cs) { Narrow(t.Ucode(), t.Length(), cs).swap(bytes_); }

}  // namespace QvLib
