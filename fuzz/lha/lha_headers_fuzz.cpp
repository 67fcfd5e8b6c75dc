// Fuzzes the LHA header reader: the stub search, then every header until the end mark or an error,
// skipping each member's data as a listing does.
#include <cstddef>
#include <cstdint>

#include "LhaFuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lhafuzz::MemFile mem(data, size);
  if (!mem.ok()) return 0;
  QvArcLib::LhaFile f;
  if (!f.Open(mem.path(), QvArcLib::LhaFile::kRead)) return 0;
  lhafuzz::QuietLha lha;
  lha.verbose = true;
  try {
    if (lha.seek_lha_header(f) != 1) return 0;
    QvArcLib::LzHeader h;
    for (int i = 0; i < 4096 && lha.get_header(f, h); ++i) {
      if (h.packed_size > static_cast<uint64_t>(size)) break;
      if (f.Seek(static_cast<int64_t>(h.packed_size), SEEK_CUR) < 0) break;
    }
  } catch (int) {
  }
  return 0;
}
