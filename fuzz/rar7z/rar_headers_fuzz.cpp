// Parses arbitrary bytes as one RAR volume; every entry found must lie inside the input.
#include <cstdint>
#include <cstdlib>

#include "QvArcLib/Rar/QvRarHeaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto info = QvArcLib::QvRarParseVolume(data, size);
  for (const auto& f : info.files) {
    if (f.dataOffset > size || f.name.size() > size) std::abort();
  }
  return 0;
}
