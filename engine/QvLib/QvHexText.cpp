// Hex text of bytes, with and without the one-byte checksum. Reading never looks past the text's
// terminator: a pair cut short by the end reads as the byte 0 and fails the final checks.
#include "QvLib/QvHexText.h"

#include <cwctype>
#include <vector>

#include "QvLib/QvHooks.h"

namespace QvLib {
namespace {

constexpr const wchar_t* kUnit = L"src/QvLib/Src/QvString";
constexpr wchar_t kDigits[] = L"0123456789ABCDEF";

int HexValue(wchar_t c) {
  if (c > 255 || !std::iswxdigit(wint_t(c))) return -1;
  if (c >= L'0' && c <= L'9') return int(c - L'0');
  return int(std::towlower(wint_t(c))) - 87;
}

// Reads one pair at *pos; the byte 0 when either character is not a digit. Stops at the terminator.
unsigned char ReadPair(const wchar_t* text, size_t& pos, bool& ended) {
  int v[2] = {-1, -1};
  for (int k = 0; k < 2; ++k) {
    if (text[pos] == 0) {
      ended = true;
      return 0;
    }
    v[k] = HexValue(text[pos++]);
  }
  return (v[0] < 0 || v[1] < 0) ? 0 : static_cast<unsigned char>(v[0] * 16 + v[1]);
}

}  // namespace

void bin_to_string(QvString& out, const unsigned char* data, unsigned int n) {
  out.MakeEmpty();
  std::wstring text;
  text.reserve(size_t(n) * 2 + 2);
  unsigned char sum = 0;
  for (unsigned int i = 0; i < n; ++i) {
    text.push_back(kDigits[data[i] >> 4]);
    text.push_back(kDigits[data[i] & 15]);
    sum = static_cast<unsigned char>(sum + data[i]);
  }
  text.push_back(kDigits[sum >> 4]);
  text.push_back(kDigits[sum & 15]);
  out = QvString(text);
}

bool string_to_bin(const wchar_t* text, unsigned char* out, unsigned int n) {
  if (text == nullptr) return false;
  size_t pos = 0;
  bool ended = false;
  unsigned char sum = 0;
  for (unsigned int i = 0; i < n; ++i) {
    out[i] = ended ? 0 : ReadPair(text, pos, ended);
    sum = static_cast<unsigned char>(sum + out[i]);
  }
  unsigned char check = ended ? 0 : ReadPair(text, pos, ended);
  return !ended && check == sum && text[pos] == 0;
}

QvString QvBinaryToHexString(const void* data, unsigned int n) {
  QvString s;
  bin_to_string(s, static_cast<const unsigned char*>(data), n);
  return s.Left(s.Length() - 2);
}

QvString QvBinaryToCheckSumHexString(const void* data, unsigned int n) {
  QvString s;
  bin_to_string(s, static_cast<const unsigned char*>(data), n);
  return s;
}

bool QvValidateHexString(const QvString& text) {
  if (text.Length() % 2 != 0) return false;
  for (unsigned long i = 0; i < text.Length(); ++i)
    if (HexValue(text[i]) < 0) return false;
  return true;
}

bool QvHexStringToBinary(QvBuffer& out, const QvString& text, QvErrorInfo* error) {
  if (error) *error = QvErrorInfo();
  if (text.Length() > 0x1FFFFFFFFUL) _qvlib_assert(kUnit, 1480);
  if (!QvValidateHexString(text)) {
    if (error) *error = QvSevereError(100);
    return false;
  }
  unsigned int n = static_cast<unsigned int>(text.Length() / 2);
  QvBuffer bytes(n);
  QvString padded = text + L"00";
  string_to_bin(padded.Ucode(), bytes.Data(), n);
  out.Swap(bytes);
  return true;
}

bool QvCheckSumHexStringToBinary(QvBuffer& out, const QvString& text, QvErrorInfo* error) {
  if (error) *error = QvErrorInfo();
  if (text.Length() == 0) {
    _qvlib_assert(kUnit, 1510);
    if (error) *error = QvSevereError(101);
    return false;
  }
  if (!QvValidateHexString(text)) {
    if (error) *error = QvSevereError(100);
    return false;
  }
  unsigned int n = static_cast<unsigned int>(text.Length() / 2 - 1);
  QvBuffer bytes(n);
  if (!string_to_bin(text.Ucode(), bytes.Data(), n)) {
    if (error) *error = QvSevereError(101);
    return false;
  }
  out.Swap(bytes);
  return true;
}

}  // namespace QvLib
