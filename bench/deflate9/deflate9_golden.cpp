// Output fingerprints of the Deflate encoder, for checking that a change to it leaves every output byte
// as it was: each listed file is encoded at each given level (one encoder a level and thread, reused
// from file to file as the add does) and one line a file and level is printed:
//   LEVEL OUTPUT-BYTES FNV-1a-64-OF-THE-OUTPUT PATH
// in the order of the list, then one line a level with the totals. Two runs' outputs are compared with
// diff. Files are shared out among threads; the lines do not depend on the thread count.
//   qv_deflate9_golden LISTFILE [-jTHREADS] [d64] LEVEL...
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"
#include "DeflateBenchInput.h"

using namespace QvPipeLib;

namespace {

using deflatebench::Mem;
using deflatebench::ReadFile;

// Hashes what it is given, markers included.
struct HashSink : QvDeflateSink {
  uint64_t h = 1469598103934665603ull;
  uint64_t bytes = 0;
  void Write(const uint8_t* d, size_t k, unsigned marker) override {
    for (size_t i = 0; i < k; ++i) h = (h ^ d[i]) * 1099511628211ull;
    h = (h ^ marker) * 1099511628211ull;
    bytes += k;
  }
};

struct Result {
  uint64_t bytes = 0, hash = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: qv_deflate9_golden LISTFILE [-jTHREADS] [d64] LEVEL...\n");
    return 2;
  }
  unsigned threads = 1;
  bool d64 = false;
  std::vector<int> levels;
  for (int i = 2; i < argc; ++i) {
    if (!strncmp(argv[i], "-j", 2)) {
      threads = static_cast<unsigned>(std::max(1, atoi(argv[i] + 2)));
    } else if (!strcmp(argv[i], "d64")) {
      d64 = true;
    } else {
      levels.push_back(atoi(argv[i]));
    }
  }
  std::vector<std::string> paths;
  if (!deflatebench::ReadList(argv[1], paths)) return 2;
  // Work items are (file, level); a big file's levels go to different threads.
  const size_t items = paths.size() * levels.size();
  std::vector<Result> results(items);
  std::atomic<size_t> next{0};
  auto work = [&] {
    std::vector<std::unique_ptr<QvDeflateEncoder>> encs;
    for (int level : levels) {
      encs.push_back(std::make_unique<QvDeflateEncoder>());
      encs.back()->Configure(level, d64 ? kDeflate64 : kDeflate);
    }
    for (size_t it; (it = next.fetch_add(1)) < items;) {
      const size_t f = it / levels.size(), l = it % levels.size();
      std::vector<uint8_t> data = ReadFile(paths[f]);
      Mem src(data.data(), data.size());
      HashSink sink;
      encs[l]->Encode(src, sink, true);
      results[it] = Result{sink.bytes, sink.h};
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  for (auto& t : pool) t.join();
  std::vector<uint64_t> total(levels.size());
  for (size_t it = 0; it < items; ++it) {
    const size_t f = it / levels.size(), l = it % levels.size();
    printf("%d %llu %016llx %s\n", levels[l], static_cast<unsigned long long>(results[it].bytes),
           static_cast<unsigned long long>(results[it].hash), paths[f].c_str());
    total[l] += results[it].bytes;
  }
  for (size_t l = 0; l < levels.size(); ++l)
    printf("total level %d: %zu files, %llu bytes\n", levels[l], paths.size(),
           static_cast<unsigned long long>(total[l]));
  return 0;
}
