// QvRawUtf8 and QvJoinSurrogates: see QvRawUtf8.h.
#include "QvLib/QvRawUtf8.h"

#include <cstdint>

namespace QvLib {
namespace {

bool IsHigh(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// Ten bits from each half above 0x10000: 0xD834 and 0xDD1E give 0x10000 + 0xD000 + 0x11E =
// 0x1D11E.
uint32_t Joined(uint32_t high, uint32_t low) { return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00); }

}  // namespace

std::string QvRawUtf8(const std::wstring& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<uint32_t>(text[i]);
    // The length is tested before the next element is read. Joining advances i, so the low half is
    // not coded a second time.
    if (IsHigh(c) && i + 1 < text.size() && IsLow(static_cast<uint32_t>(text[i + 1])))
      c = Joined(c, static_cast<uint32_t>(text[++i]));
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+20AC becomes E2 82 AC. A lone surrogate also lands here: 0xD800 becomes ED A0 80.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      // The mask keeps the lead byte between F0 and F7; 0x110000 becomes F4 90 80 80.
      out += static_cast<char>(0xF0 | ((c >> 18) & 0x07));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::wstring QvJoinSurrogates(const std::wstring& text, bool* unpaired) {
  std::wstring out;
  out.reserve(text.size());
  bool lone = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<uint32_t>(text[i]);
    if (IsHigh(c) && i + 1 < text.size() && IsLow(static_cast<uint32_t>(text[i + 1]))) {
      out += static_cast<wchar_t>(Joined(c, static_cast<uint32_t>(text[++i])));
    } else if (IsHigh(c) || IsLow(c)) {
      out += static_cast<wchar_t>(0xFFFD);
      lone = true;
    } else {
      out += text[i];
    }
  }
  // Written on every call, so an earlier true in the caller's flag does not linger.
  if (unpaired) *unpaired = lone;
  return out;
}

}  // namespace QvLib
