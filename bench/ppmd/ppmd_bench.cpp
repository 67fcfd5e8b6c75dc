// Times the PPMd encoder or decoder node over a file in a pipe in memory (file read before, output
// written after the timed part is excluded) and prints MB/s of uncompressed data.
//   qv_ppmd_bench c MEM_MIB ORDER METHOD IN OUT     (OUT: raw method 98 member: header + data)
//   qv_ppmd_bench d IN OUT                          (IN: raw member; OUT: the decoded bytes)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdDecoder.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdEncoder.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;

int main(int argc, char** argv) {
  const bool compress = argc == 7 && std::strcmp(argv[1], "c") == 0;
  const bool decompress = argc == 4 && std::strcmp(argv[1], "d") == 0;
  if (!compress && !decompress) {
    std::fprintf(stderr, "usage: qv_ppmd_bench c MEM ORDER METHOD IN OUT | d IN OUT\n");
    return 2;
  }
  const char* inPath = compress ? argv[5] : argv[2];
  const char* outPath = compress ? argv[6] : argv[3];
  std::ifstream f(inPath, std::ios::binary);
  std::vector<uint8_t> in((std::istreambuf_iterator<char>(f)), {});
  std::vector<uint8_t> out;
  const auto start = std::chrono::steady_clock::now();
  try {
    if (compress) {
      QvPPMdEncoder enc(1);
      enc.Reset(1, static_cast<unsigned>(std::atoi(argv[2])), static_cast<unsigned>(std::atoi(argv[3])),
                static_cast<MR_METHOD>(std::atoi(argv[4])));
      out = QvRunMemoryPipe({&enc}, in);
    } else {
      QvPPMdDecoder dec;
      out = QvRunMemoryPipe({&dec}, in);
    }
  } catch (const QvLib::QvError& e) {
    std::fprintf(stderr, "failed: %d\n", e.GetID());
    return 1;
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const size_t plain = compress ? in.size() : out.size();
  std::printf("%.1f MB/s (%zu -> %zu bytes, %.3f s)\n", static_cast<double>(plain) / s / 1e6, in.size(), out.size(), s);
  std::ofstream(outPath, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return 0;
}
