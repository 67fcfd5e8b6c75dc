// The module's string layout: [uint32 byte length][characters][terminator], pointer past the length.
#include "QvArcLib/7z/Qv7zBstr.h"

#include <cstdlib>
#include <cstring>

namespace QvArcLib {

// Builds and frees strings whose block starts four bytes before the pointer that is handed around,
// so such a pointer must go back through Qv7zFreeString and not straight to free(). The stored
// length counts bytes without the terminator.
wchar_t* Qv7zAllocString(const std::wstring& text) {
  const size_t bytes = text.size() * sizeof(wchar_t);
  auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(wchar_t)));
  if (block == nullptr) return nullptr;
  const uint32_t len = static_cast<uint32_t>(bytes);
  std::memcpy(block, &len, sizeof len);
  auto* chars = reinterpret_cast<wchar_t*>(block + sizeof(uint32_t));
  std::memcpy(chars, text.data(), bytes);
  chars[text.size()] = L'\0';
  return chars;
}

void Qv7zFreeString(wchar_t* text) {
  if (text != nullptr) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

void Qv7zClearProp(Qv7zPropVariant& value) {
  if (value.vt == kVtBstr) Qv7zFreeString(value.bstrVal);
  // Zeroing also resets the type, so clearing the same value twice frees its string once.
  std::memset(&value, 0, sizeof value);
}

}  // namespace QvArcLib
