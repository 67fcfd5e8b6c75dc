// Header text decoding and member-name checks. The UTF-8 decoder here is strict about form (it is
// what decides between UTF-8 and code page 437) and never reads past the bytes it was given.
#include "QvArcLib/Zip/Records/QvZipNames.h"

#include <cstring>

#include "QvArcLib/Zip/Records/QvZipHost.h"
#include "QvLib/QvMsg.h"

namespace QvArcLib {

namespace {

// Code page 437, bytes 0x80..0xFF.
const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Decodes one UTF-8 sequence at p (n bytes left). Answers its length and the code point, or 0 when the
// sequence is ill-formed or cut off.
size_t DecodeOne(const unsigned char* p, size_t n, char32_t& cp) {
  unsigned char b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  size_t len;
  char32_t min;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, cp = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, cp = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, cp = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (len > n) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

void Post(QvZipHost* host, int id, const std::wstring& asRead) {
  if (host == nullptr) return;
  QvLib::QvMsg m(id, QvLib::kLibraryArchive, asRead.c_str());
  host->PostZipMessage(QvLib::kQvLevelWarning, m);
  host->ZipNamesChanged();
}

bool IsSep(wchar_t c) { return c == L'/' || c == L'\\'; }

}  // namespace

bool ZipIsWellFormedUtf8(const char* bytes, size_t n) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    size_t len = DecodeOne(p + i, n - i, cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::wstring ZipDecodeCp437(const char* bytes, size_t n) {
  std::wstring out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    auto b = static_cast<unsigned char>(bytes[i]);
    out.push_back(b < 0x80 ? static_cast<wchar_t>(b) : static_cast<wchar_t>(kCp437High[b - 0x80]));
  }
  return out;
}

std::wstring ZipDecodeText(const char* bytes, size_t n, bool utf8Flag) {
  std::wstring out;
  ZipDecodeTextInto(bytes, n, utf8Flag, out);
  return out;
}

namespace {

// True when no byte has its top bit set; eight bytes at a time.
bool AllAscii(const unsigned char* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < n; ++i)
    if (p[i] & 0x80) return false;
  return true;
}

}  // namespace

void ZipDecodeTextInto(const char* bytes, size_t n, bool utf8Flag, std::wstring& out) {
  const auto* u = reinterpret_cast<const unsigned char*>(bytes);
  if (AllAscii(u, n)) {  // the common case: every byte is its own character in both decodings
    out.resize(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<wchar_t>(u[i]);
    return;
  }
  if (!utf8Flag && !ZipIsWellFormedUtf8(bytes, n)) {
    out = ZipDecodeCp437(bytes, n);
    return;
  }
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  out.clear();
  out.reserve(n);
  size_t i = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      out.push_back(static_cast<wchar_t>(p[i++]));
      continue;
    }
    char32_t cp;
    size_t len = DecodeOne(p + i, n - i, cp);
    if (len == 0) {
      out.push_back(static_cast<wchar_t>(0xFFFD));
      ++i;
    } else {
      out.push_back(static_cast<wchar_t>(cp));
      i += len;
    }
  }
}

bool ZipHasOnlyAsciiChars(const QvLib::FidString& text) {
  const wchar_t* s = text.c_str();
  for (unsigned long i = 0; i < text.Length(); ++i)
    if (s[i] < 1 || s[i] > 127) return false;
  return true;
}

void ZipCheckFileName(std::wstring& name, QvZipHost* host) {
  // Most names need nothing but the separator turn.
  if (name.size() <= 256 && !name.empty() && !IsSep(name[0]) && !(name.size() >= 2 && name[1] == L':')) {
    for (auto& c : name)
      if (c == L'\\') c = L'/';
    return;
  }
  const std::wstring asRead = name;
  // Over-long names: wide characters are whole code points here, so no surrogate pair can be split.
  bool cut = false;
  if (name.size() > 32767) {
    name.resize(32766);
    cut = true;
  }
  if (name.size() > 256) {
    size_t sep = name.find_first_of(L"/\\");
    if (sep != std::wstring::npos) {
      // Shorten from the end until the last component and the whole text fit the file-name limits
      // (255 characters a component, 1024 in all), removing at most 32511 characters.
      size_t removed = 0;
      auto fits = [&] {
        size_t last = name.find_last_of(L"/\\");
        size_t comp = last == std::wstring::npos ? name.size() : name.size() - last - 1;
        return name.size() <= 1024 && comp <= 255;
      };
      while (!name.empty() && removed < 32511 && !fits()) {
        name.pop_back();
        ++removed;
      }
    } else {
      name.resize(255);
    }
    cut = true;
  }
  if (cut) Post(host, 492, asRead);

  // Drive and server prefixes, then leading separators.
  const std::wstring beforeFix = name;
  if (name.size() >= 2 && name[1] == L':' &&
      ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'))) {
    name.erase(0, 2);
  } else if (name.size() > 2 && IsSep(name[0]) && IsSep(name[1]) && !IsSep(name[2])) {
    // \\server\share\rest: drop server and share.
    size_t i = 2;
    for (int part = 0; part < 2 && i < name.size(); ++part) {
      while (i < name.size() && !IsSep(name[i])) ++i;
      if (part == 0 && i < name.size()) ++i;
    }
    name.erase(0, i);
  }
  size_t lead = 0;
  while (lead < name.size() && IsSep(name[lead])) ++lead;
  name.erase(0, lead);
  if (name != beforeFix) Post(host, 495, asRead);

  for (auto& c : name)
    if (c == L'\\') c = L'/';
}

}  // namespace QvArcLib
