// The printf dialect on arbitrary formats, with arguments from a table so that any conversion the
// parser accepts gets a value of its kind: no crash, no read past the format or a string argument.
#include <cstdint>
#include <string>

#include "QvLib/QvFormat.h"

namespace {

class TableArgs : public QvLib::QvFormatArgs {
 public:
  long long Signed(QvLib::QvFormatArg) override { return -1234567890123LL + n_++; }
  unsigned long long Unsigned(QvLib::QvFormatArg) override { return 18446744073709551615ULL - n_++; }
  long double Floating(QvLib::QvFormatArg) override { return 3.25L * ++n_; }
  const void* Pointer(QvLib::QvFormatArg kind) override {
    ++n_;
    if (kind == QvLib::QvFormatArg::kNarrowString) return "n\xC3\xA9 narrow";
    if (kind == QvLib::QvFormatArg::kWideString) return L"wide \u00e9";
    return this;
  }

 private:
  int n_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::wstring format;
  for (size_t i = 0; i < size && i < 512; ++i) format.push_back(wchar_t(data[i]));
  TableArgs args;
  std::wstring out;
  QvLib::QvFormatAppend(out, format.c_str(), args, nullptr, size > 0 && (data[0] & 1));
  return 0;
}
