// Packs (c) or unpacks (d) one file through the MP3 nodes in memory and writes the result:
//   qv_packmp3_bench c|d IN OUT
// The file is read before and written after the timed run; the time goes to standard error.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvPackMP3.h"
#include "QvPipeLib/LinkNodes/PackMP3/QvUnpackMP3.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "c") != 0 && std::strcmp(argv[1], "d") != 0)) {
    std::fprintf(stderr, "usage: %s c|d IN OUT\n", argv[0]);
    return 2;
  }
  std::ifstream f(argv[2], std::ios::binary | std::ios::ate);
  std::vector<uint8_t> in(f ? static_cast<size_t>(f.tellg()) : 0);
  f.seekg(0);
  f.read(reinterpret_cast<char*>(in.data()), static_cast<std::streamsize>(in.size()));
  std::vector<uint8_t> out;
  auto t0 = std::chrono::steady_clock::now();
  try {
    if (argv[1][0] == 'c') {
      QvPipeLib::QvPackMP3 node(false, static_cast<long long>(in.size()));
      out = QvPipeLib::QvRunMemoryPipe({&node}, in);
    } else {
      QvPipeLib::QvUnpackMP3 node;
      out = QvPipeLib::QvRunMemoryPipe({&node}, in);
    }
  } catch (const QvLib::QvError& e) {
    std::fprintf(stderr, "failed: %d\n", e.GetID());
    return 1;
  }
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::ofstream(argv[3], std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  std::fprintf(stderr, "%.3f s, %zu -> %zu bytes\n", s, in.size(), out.size());
  return 0;
}
