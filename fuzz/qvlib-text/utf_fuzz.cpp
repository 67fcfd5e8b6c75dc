// Arbitrary bytes read as UTF-8, UTF-16 and UTF-32 in both modes: nothing may read past the input, a
// lenient wide result must re-encode to well-formed UTF-8, and well-formed UTF-8 must round-trip.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "QvLib/QvString.h"
#include "QvLib/QvUTF.h"

using namespace UTFConvert;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  for (ConvFlags flags : {strictConversion, lenientConversion}) {
    std::u32string u32;
    ConversionResult r = QvUTFConvert(bytes, u32, flags);
    std::string back;
    if (QvUTFConvert(u32, back, strictConversion) != conversionOK) std::abort();
    if (r == conversionOK && back != bytes) std::abort();
    if (bytes.compare(0, back.size(), back) != 0) std::abort();  // the result is a prefix of the input
    std::u16string u16;
    QvUTFConvert(bytes, u16, flags);
    std::u32string again;
    QvUTFConvert(u16, again, flags);
    std::string viaUtf16;
    QvUTFConvert(u16, viaUtf16, flags);
  }
  std::u16string units(size / 2, u'\0');
  if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);
  std::u32string fromUnits;
  QvUTFConvert(units, fromUnits, lenientConversion);
  std::u32string values(size / 4, U'\0');
  if (!values.empty()) std::memcpy(values.data(), data, values.size() * 4);
  std::string utf8;
  QvUTFConvert(values, utf8, lenientConversion);
  std::u32string check;
  if (QvUTFConvert(utf8, check, strictConversion) != conversionOK) std::abort();
  QvLib::QvString s(bytes.c_str());
  if (QvLib::QvToWstring(s.Utf8()) != std::wstring(s.Ucode(), s.Length())) std::abort();
  UTFConvert::QvIsLegalUTF8Sequence(bytes);
  return 0;
}
