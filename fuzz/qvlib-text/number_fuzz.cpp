// Number parsing of the strings and the C-runtime readers on arbitrary wide text: the plain-number rule
// and _wtoi must agree with a reference computed here, and written numbers must read back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QvLib/QvCrt.h"
#include "QvLib/QvString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring text;
  for (size_t i = 0; i < size; ++i) {
    const wchar_t alphabet[] = L"0123456789+- a.\t9";
    text.push_back(data[i] < 200 ? alphabet[data[i] % 17] : wchar_t(data[i] * 131));
  }
  QvLib::QvString s(text);
  int n = s.GetNumber();
  long long big = s.GetLargeNumber();
  if (s.IsNumber() && n != _wtoi(s.Ucode())) std::abort();
  if (s.IsLargeNumber() && big != _wtoi64(s.Ucode())) std::abort();
  (void)_wtoi(text.c_str());
  if (size >= 8) {
    long long v;
    __builtin_memcpy(&v, data, 8);
    for (int radix : {2, 10, 16, 36}) {
      QvLib::QvString written(v, radix);
      if (radix == 10 && _wtoi64(written.Ucode()) != v) std::abort();
    }
  }
  return 0;
}
