// Wide-text helpers: UTF-8 in both directions (strict decoding), splitting, bounded field copies.
#include "TpText.h"

#include <cstdint>
#include <cwchar>

namespace Tallyport {

bool Utf8ToWide(const std::string& bytes, std::wstring& out) {
  out.clear();
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  for (std::size_t i = 0; i < n;) {
    unsigned c = s[i];
    std::size_t len;
    char32_t cp;
    if (c < 0x80) { cp = c; len = 1; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; len = 2; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; len = 3; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; len = 4; }
    else { out.clear(); return false; }
    if (i + len > n) { out.clear(); return false; }
    for (std::size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) { out.clear(); return false; }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { out.clear(); return false; }
    out.push_back(static_cast<wchar_t>(cp));
    i += len;
  }
  return true;
}

std::wstring utf8_2_ws(const std::string& bytes) {
  std::wstring out;
  Utf8ToWide(bytes, out);
  return out;
}

std::string WideToUtf8(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t wc : text) {
    auto cp = static_cast<uint32_t>(wc);
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::vector<std::wstring> Split(const std::wstring& text, const std::wstring& delimiter) {
  std::vector<std::wstring> pieces;
  if (delimiter.empty()) {
    if (!text.empty()) pieces.push_back(text);
    return pieces;
  }
  std::size_t pos = text.find_first_not_of(delimiter);
  while (pos != std::wstring::npos && pos < text.size()) {
    std::size_t next = text.find(delimiter, pos);
    std::wstring piece = text.substr(pos, next == std::wstring::npos ? std::wstring::npos : next - pos);
    if (!piece.empty()) pieces.push_back(piece);
    if (next == std::wstring::npos) break;
    pos = next + delimiter.size();
  }
  return pieces;
}

void CopyField(wchar_t* field, std::size_t width, const wchar_t* text) {
  if (width == 0) return;
  std::size_t n = 0;
  if (text) {
    while (n + 1 < width && text[n] != L'\0') ++n;
    std::wmemcpy(field, text, n);
  }
  field[n] = L'\0';
}

void CopyField(wchar_t* field, std::size_t width, const std::wstring& text) { CopyField(field, width, text.c_str()); }

void AppendPath(std::wstring& path, const std::wstring& name) {
  if (path.empty()) {
    path = name;
    return;
  }
  std::wstring n = name;
  while (!n.empty() && n.front() == L'/') n.erase(0, 1);
  if (path.back() != L'/') path.push_back(L'/');
  path += n;
}

}  // namespace Tallyport
