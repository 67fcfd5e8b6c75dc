// Packs and unpacks each JPEG file given through the JPEG recompression nodes in memory and prints, per
// file, "name size packed encode_seconds decode_seconds ok hash" (best of three runs, or of
// QV_JZIP_RUNS; hash: FNV-1a of the packed stream, so that a change to the coders can be checked to
// keep every packed byte), then the peak memory. With QV_JZIP_SAVE=DIR each packed stream is also
// written to DIR/NAME.jz; with QV_JZIP_OLD=DIR the stream saved there is unpacked as well and must give
// the file back ("old" or "OLD-MISMATCH" closes the line), so that streams packed by an earlier build
// stay readable.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;

static std::vector<uint8_t> ReadFile(const std::string& path) {
  // Sized up front: growing it byte by byte would double the file's share of the peak.
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> v(f ? static_cast<size_t>(f.tellg()) : 0);
  f.seekg(0);
  f.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size()));
  return v;
}

static std::string SavedName(const char* dir, const char* file) {
  std::string s(file);
  return std::string(dir) + "/" + s.substr(s.find_last_of('/') + 1) + ".jz";
}

static uint64_t Fnv1a(const std::vector<uint8_t>& v) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
  return h;
}

int main(int argc, char** argv) {
  // A fixed mmap threshold: buffers of a megabyte or more go back to the system when freed, so the peak
  // is that of the largest file's run rather than what the allocator's arenas kept from earlier files.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  const char* save = std::getenv("QV_JZIP_SAVE");
  const char* old = std::getenv("QV_JZIP_OLD");
  const char* runsVar = std::getenv("QV_JZIP_RUNS");  // runs per file, best taken (default three)
  int runs = runsVar != nullptr ? std::max(1, std::atoi(runsVar)) : 3;
  for (int i = 1; i < argc; ++i) {
    std::vector<uint8_t> jpeg = ReadFile(argv[i]);
    double enc = 1e9, dec = 1e9;
    std::vector<uint8_t> packed, back;
    try {
      for (int r = 0; r < runs; ++r) {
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
    std::printf("%s %zu %zu %.3f %.3f %s %016llx", argv[i], jpeg.size(), packed.size(), enc, dec,
                back == jpeg ? "ok" : "MISMATCH", static_cast<unsigned long long>(Fnv1a(packed)));
    if (save != nullptr) std::ofstream(SavedName(save, argv[i]), std::ios::binary).write(
        reinterpret_cast<const char*>(packed.data()), static_cast<std::streamsize>(packed.size()));
    if (old != nullptr) {
      bool same = false;
      try {
        QvJunzip u(false);
        same = QvRunMemoryPipe({&u}, ReadFile(SavedName(old, argv[i]))) == jpeg;
      } catch (const QvLib::QvError&) {
      }
      std::printf(" %s", same ? "old" : "OLD-MISMATCH");
    }
    std::printf("\n");
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak_rss_kib %ld\n", ru.ru_maxrss);
  return 0;
}
