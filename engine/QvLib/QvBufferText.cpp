// Wide and narrow strings and string lists stored in a QvBuffer, with exact-length getters.
#include "QvLib/QvBufferText.h"

#include <cstring>
#include <cwchar>

#include "QvLib/QvHooks.h"
#include "QvLib/QvWin32Api.h"

namespace QvLib {

namespace {

// Stores texts and string lists in a QvBuffer and reads them back, refusing a block whose form
// does not fit exactly. The setters for one wide text go through PutWide and those for lists
// through PutVector; both size the buffer once and then fill it. The wide getters go through
// WideText and GetVector, which check the size and the NUL positions. Narrow text has its own
// setter and getter, and the last two functions rebuild a buffer from expanded or converted text
// with the same helpers.
constexpr wchar_t kUnit[] = L"src/QvLib/Src/QvBuffer";

// The text is read after the resize, so it must not point into b. With 4-byte characters, n = 2
// takes (2 + 1) * 4 = 12 bytes. A NUL inside the text is stored as it is, but WideText later
// refuses such a block.
bool PutWide(QvBuffer& b, const wchar_t* text, size_t n) {
  const size_t bytes = (n + 1) * sizeof(wchar_t);
  if (!b.Resize(static_cast<unsigned long>(bytes), kQvDataDontCare)) return false;
  auto* w = reinterpret_cast<wchar_t*>(b.Data());
  if (n) std::wmemcpy(w, text, n);
  w[n] = L'\0';
  return true;
}

// Counts first and writes second, so that one resize is enough. The strings "ab" and "c" need 1 +
// 3 + 2 = 6 characters; an empty vector is stored as the single closing NUL.
template <typename S>
bool PutVector(QvBuffer& b, const std::vector<S>& v) {
  size_t chars = 1;
  for (const S& s : v) chars += s.Length() + 1;
  if (!b.Resize(static_cast<unsigned long>(chars * sizeof(wchar_t)), kQvDataDontCare)) return false;
  auto* w = reinterpret_cast<wchar_t*>(b.Data());
  size_t at = 0;
  for (const S& s : v) {
    if (s.Length()) std::wmemcpy(w + at, s.Ucode(), s.Length());
    at += s.Length();
    w[at++] = L'\0';
  }
  w[at++] = L'\0';
  // The writing pass must end exactly where the counting pass said, or the block has a wrong
  // length.
  if (at != chars) _qvlib_assert(kUnit, __LINE__);
  return true;
}

// The wide text of the block when its first wide NUL is its last character.
bool WideText(const QvBuffer& b, std::wstring& out) {
  if (!b.Data() || b.Size() < sizeof(wchar_t) || b.Size() % sizeof(wchar_t)) return false;
  const size_t n = b.Size() / sizeof(wchar_t);
  const auto* w = reinterpret_cast<const wchar_t*>(b.Data());
  // The search stops at n, so a block without a NUL gives len == n and is refused. Four characters
  // a, b, c, NUL give len 3 and pass; a, NUL, c, NUL give len 1 and fail.
  const size_t len = wcsnlen(w, n);
  if (len != n - 1) return false;
  out.assign(w, len);
  return true;
}

// Walks the list by the remaining count, not by looking for an empty string, so empty strings
// inside a list survive a round trip. When it returns false, out may hold the strings read up to
// that point.
template <typename S>
bool GetVector(const QvBuffer& b, std::vector<S>& out) {
  out.clear();
  if (!b.Data() || b.Size() % sizeof(wchar_t)) return false;
  const auto* w = reinterpret_cast<const wchar_t*>(b.Data());
  size_t left = b.Size() / sizeof(wchar_t);
  // The last character is kept for the closing NUL. For "ab" and "c" left goes 6, 3, 1 and the
  // loop ends on that NUL.
  while (left > 1) {
    size_t len = wcsnlen(w, left);
    if (len == left) return false;
    out.emplace_back(std::wstring(w, len));
    w += len + 1;
    left -= len + 1;
  }
  // A list without its closing NUL ends with left at 0; testing left first keeps *w from being
  // read past the block.
  return left == 1 && *w == L'\0';
}

}  // namespace

bool QvBufferSetFromQvString(QvBuffer& b, const QvString& s) { return PutWide(b, s.Ucode(), s.Length()); }
bool QvBufferSetFromFidString(QvBuffer& b, const FidString& s) { return PutWide(b, s.Ucode(), s.Length()); }
bool QvBufferSetFromStdWString(QvBuffer& b, const std::wstring& s) { return PutWide(b, s.data(), s.size()); }
bool QvBufferSetFromStdString(QvBuffer& b, const std::string& s) {
  if (!b.Resize(static_cast<unsigned long>(s.size() + 1), kQvDataDontCare)) return false;
  if (!s.empty()) std::memcpy(b.Data(), s.data(), s.size());
  b.Data()[s.size()] = 0;
  return true;
}
bool QvBufferSetFromQvStringVector(QvBuffer& b, const std::vector<QvString>& v) { return PutVector(b, v); }
bool QvBufferSetFromFidStringVector(QvBuffer& b, const std::vector<FidString>& v) { return PutVector(b, v); }

// Reads into a local string first, so out keeps its old value on failure.
bool QvBufferGetStdWString(const QvBuffer& b, std::wstring& out) {
  std::wstring w;
  if (!WideText(b, w)) return false;
  out.swap(w);
  return true;
}
bool QvBufferGetQvString(const QvBuffer& b, QvString& out) {
  std::wstring w;
  if (!WideText(b, w)) return false;
  out = QvString(w);
  return true;
}
bool QvBufferGetFidString(const QvBuffer& b, FidString& out) {
  std::wstring w;
  if (!WideText(b, w)) return false;
  out = FidString(w);
  return true;
}
bool QvBufferGetStdString(const QvBuffer& b, std::string& out) {
  if (!b.Data() || b.Size() == 0) return false;
  const char* p = reinterpret_cast<const char*>(b.Data());
  size_t len = strnlen(p, b.Size());
  if (len != b.Size() - 1) return false;
  out.assign(p, len);
  return true;
}
// The result tells where out came from: true for the buffer, false for the default.
bool QvBufferGetQvStringOrDefault(const QvBuffer& b, QvString& out, const QvString& def) {
  if (QvBufferGetQvString(b, out)) return true;
  out = def;
  return false;
}
bool QvBufferGetQvStringOrDefault(const QvBuffer& b, QvString& out, const wchar_t* def) {
  // Tested before the buffer is read, so a null default is reported even when it would not be
  // needed.
  if (!def) _qvlib_assert(kUnit, __LINE__);
  if (QvBufferGetQvString(b, out)) return true;
  out = QvString(def ? def : L"");
  return false;
}
bool QvBufferGetFidStringOrDefaultValue(const QvBuffer& b, FidString& out, const FidString& def) {
  if (QvBufferGetFidString(b, out)) return true;
  out = def;
  return false;
}
bool QvBufferGetFidStringOrDefaultValue(const QvBuffer& b, FidString& out, const wchar_t* def) {
  if (!def) _qvlib_assert(kUnit, __LINE__);
  if (QvBufferGetFidString(b, out)) return true;
  out = FidString(def ? def : L"");
  return false;
}
bool QvBufferGetQvStringVector(const QvBuffer& b, std::vector<QvString>& out) { return GetVector(b, out); }
bool QvBufferGetFidStringVector(const QvBuffer& b, std::vector<FidString>& out) { return GetVector(b, out); }

void QvBufferExpandAnyEnvironmentStrings(QvBuffer& b) {
  std::wstring text;
  if (!WideText(b, text)) return;
  wchar_t one[1];
  // This first call has room for one character and serves to learn the needed size, terminator
  // included.
  unsigned int n = ExpandEnvironmentStringsW(text.c_str(), one, 1);
  if (n == 0) return;
  std::vector<wchar_t> out(n);
  unsigned int len = ExpandEnvironmentStringsW(text.c_str(), out.data(), n);
  // A len above n means that the expansion grew between the two calls; the buffer then keeps its
  // old text.
  if (len < 1 || len > n) return;
  // PutWide adds its own terminator, so the one counted in len is left out.
  PutWide(b, out.data(), len - 1);
}

bool QvBufferConvertFilterList(QvBuffer& b, const char* list) {
  // Emptied before the list is looked at, so a null or empty list leaves no old text behind. The
  // list must therefore not lie in b.
  b.Resize(0, kQvDataDontCare);
  if (!list) return false;
  std::vector<QvString> strings;
  const char* p = list;
  if (*p == '\0') ++p;
  while (*p) {
    strings.emplace_back(p, kCharSetUtf8);
    p += std::strlen(p) + 1;
  }
  if (strings.empty()) return false;
  return QvBufferSetFromQvStringVector(b, strings);
}

}  // namespace QvLib
