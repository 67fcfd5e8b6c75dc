// Packs and unpacks each JPEG file given through the JPEG recompression nodes in memory and prints, per
// file, "name size packed encode_seconds decode_seconds ok" (best of three runs), then the peak memory.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::ifstream f(argv[i], std::ios::binary);
    std::vector<uint8_t> jpeg((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    double enc = 1e9, dec = 1e9;
    std::vector<uint8_t> packed, back;
    try {
      for (int r = 0; r < 3; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        QvJzip e(false);
        packed = QvRunMemoryPipe({&e}, jpeg);
        auto t1 = std::chrono::steady_clock::now();
        QvJunzip u(false);
        back = QvRunMemoryPipe({&u}, packed);
        auto t2 = std::chrono::steady_clock::now();
        enc = std::min(enc, std::chrono::duration<double>(t1 - t0).count());
        dec = std::min(dec, std::chrono::duration<double>(t2 - t1).count());
      }
    } catch (const QvLib::QvError& e) {
      std::printf("%s %zu refused %d\n", argv[i], jpeg.size(), e.GetID());
      continue;
    }
    std::printf("%s %zu %zu %.3f %.3f %s\n", argv[i], jpeg.size(), packed.size(), enc, dec, back == jpeg ? "ok" : "MISMATCH");
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak_rss_kib %ld\n", ru.ru_maxrss);
  return 0;
}
