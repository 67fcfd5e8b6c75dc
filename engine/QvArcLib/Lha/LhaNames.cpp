// Decoding stored member names (see LhaNames.h). Code page 932 goes through iconv; UTF-8 and Latin-1
// are decoded here. A '\' that is the second byte of a two-byte Shift-JIS character is part of that
// character, so separators are found only after decoding.
#include "QvArcLib/Lha/LhaNames.h"

#include <iconv.h>

#include <cerrno>

namespace QvArcLib {

namespace {

enum class Charset { kUtf8, kCp932, kLatin1, kOther };

// Systems whose archivers write code page 932: MS-DOS, Windows, OS/2, the Japanese home computers and
// their successors, and level-0 archives that name no system at all.
bool WritesCp932(uint8_t os) {
  switch (os) {
    case 0: case 'M': case 'w': case 'W': case '2': case '3': case '9': case 'H': case 'K': case 'T': case 'X':
    case 'm': case 'C': case 'F': case 'R': case 'J':
      return true;
    default: return false;
  }
}

void AppendUtf8(std::string& out, uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void AppendEscape(std::string& out, uint8_t b) {
  static const char kHex[] = "0123456789ABCDEF";
  out.push_back('%');
  out.push_back(kHex[b >> 4]);
  out.push_back(kHex[b & 0x0F]);
}

// The length of the well-formed UTF-8 sequence at p (n bytes left), 0 when there is none.
size_t Utf8Sequence(const uint8_t* p, size_t n) {
  const uint8_t b = p[0];
  if (b < 0x80) return 1;
  size_t len;
  uint32_t c;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    c = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    c = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    c = b & 0x07;
  } else {
    return 0;
  }
  if (n < len) return 0;
  for (size_t i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  if ((len == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)))
    return 0;
  return len;
}

// Valid UTF-8 as it is, anything else escaped byte by byte.
std::string FromUtf8(const std::string& s, bool escape_percent) {
  std::string out;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(s.data());
  for (size_t i = 0; i < s.size();) {
    const size_t len = Utf8Sequence(p + i, s.size() - i);
    if (len == 0 || (escape_percent && p[i] == '%')) {
      AppendEscape(out, p[i]);
      ++i;
    } else {
      out.append(s, i, len);
      i += len;
    }
  }
  return out;
}

std::string FromLatin1(const std::string& s) {
  std::string out;
  for (unsigned char b : s) AppendUtf8(out, b);
  return out;
}

// Appends decoded text, '%' written "%25" when the name holds escapes.
void AppendText(std::string& out, const char* p, size_t n, bool escape_percent) {
  for (size_t i = 0; i < n; ++i) {
    if (escape_percent && p[i] == '%')
      out += "%25";
    else
      out.push_back(p[i]);
  }
}

// Through iconv, a byte it cannot decode kept as an escape and decoding going on after it. False when
// iconv does not know the character set; escaped tells whether any byte was escaped.
bool FromIconv(const std::string& s, const char* charset, bool escape_percent, std::string& out, bool& escaped) {
  iconv_t cd = ::iconv_open("UTF-8", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  escaped = false;
  std::string input = s;
  char* in = input.data();
  size_t left = input.size();
  char buf[256];
  while (left > 0) {
    char* o = buf;
    size_t room = sizeof buf;
    const size_t r = ::iconv(cd, &in, &left, &o, &room);
    AppendText(out, buf, static_cast<size_t>(o - buf), escape_percent);
    if (r != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) continue;
    AppendEscape(out, static_cast<uint8_t>(*in));
    escaped = true;
    ++in;
    --left;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  ::iconv_close(cd);
  return true;
}

// Decoded by one character set; false when that character set is not available here.
bool Decode(const std::string& s, Charset cs, const char* iconv_name, std::string& out) {
  switch (cs) {
    case Charset::kUtf8: out = FromUtf8(s, !LhaIsUtf8(s)); return true;
    case Charset::kLatin1: out = FromLatin1(s); return true;
    case Charset::kCp932:
    case Charset::kOther: {
      bool escaped = false;
      if (!FromIconv(s, iconv_name, false, out, escaped)) return false;
      if (escaped) FromIconv(s, iconv_name, true, out, escaped);
      return true;
    }
  }
  return false;
}

}  // namespace

std::string LhaUtf16ToUtf8(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i + 1 < n; i += 2) {
    uint32_t c = p[i] | (p[i + 1] << 8);
    if (c == 0xFFFF || c == '\\') {
      out.push_back('/');
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < n) {
      const uint32_t lo = p[i + 2] | (p[i + 3] << 8);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
    if (c == 0) continue;
    AppendUtf8(out, c);
  }
  return out;
}

bool LhaIsUtf8(const std::string& bytes) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t i = 0; i < bytes.size();) {
    const size_t len = Utf8Sequence(p + i, bytes.size() - i);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string LhaDecodeName(const std::string& stored, uint8_t os_id, uint32_t code_page) {
  // Folder separators of levels 1 to 3 first: 0xFF is no character in any of these sets.
  std::string bytes = stored;
  for (char& c : bytes)
    if (static_cast<uint8_t>(c) == 0xFF) c = '/';
  std::string out;
  bool done = false;
  if (code_page == 65001) {
    done = Decode(bytes, Charset::kUtf8, nullptr, out);
  } else if (code_page == 28591) {
    done = Decode(bytes, Charset::kLatin1, nullptr, out);
  } else if (code_page != 0) {
    const std::string name = "CP" + std::to_string(code_page);
    done = Decode(bytes, code_page == 932 ? Charset::kCp932 : Charset::kOther, name.c_str(), out);
  }
  if (!done && LhaIsUtf8(bytes)) done = Decode(bytes, Charset::kUtf8, nullptr, out);
  if (!done && WritesCp932(os_id)) done = Decode(bytes, Charset::kCp932, "CP932", out);
  if (!done && os_id != 'U') done = Decode(bytes, Charset::kLatin1, nullptr, out);
  if (!done) out = FromUtf8(bytes, true);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

}  // namespace QvArcLib
