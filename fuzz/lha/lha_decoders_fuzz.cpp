// Fuzzes every LHA decoder: the first byte picks the method (1 to 10), the next three give the
// uncompressed size (at most 128 KiB), the rest is the coded data. Decoding only tests (no output).
#include <cstddef>
#include <cstdint>

#include "LhaFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int method = 1 + data[0] % 10;
  const uint64_t unpacked = (data[1] | (data[2] << 8) | (data[3] << 16)) & 0x1FFFF;
  lhafuzz::MemFile mem(data + 4, size - 4);
  if (!mem.ok()) return 0;
  QvArcLib::LhaFile f;
  if (!f.Open(mem.path(), QvArcLib::LhaFile::kRead)) return 0;
  lhafuzz::QuietLha lha;
  lha.test_only = true;
  uint64_t read = 0;
  try {
    lha.decode_lzhuf(f, nullptr, unpacked, size - 4, "m", method, read);
  } catch (int) {
  }
  return 0;
}
