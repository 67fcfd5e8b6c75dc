// Times the Deflate codecs on one file, the way the peer tools are timed: the whole run including
// reading the input, output discarded (or written when a path is given). The compressor reads its
// input as it goes, as the pipe's file source and the peers do, rather than all of it up front.
//   qv_deflate_bench inflate FILE [d64] [gz]     FILE is a raw stream, or a gzip file with "gz"
//   qv_deflate_bench deflate FILE LEVEL CODERS [d64] [OUT]
// Prints one line: bytes in, bytes out, seconds, MB/s of the uncompressed side.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateChunked.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;

namespace {

std::vector<uint8_t> Read(const char* p) {
  std::vector<uint8_t> d;
  FILE* f = fopen(p, "rb");
  if (!f) return d;
  fseek(f, 0, SEEK_END);
  d.resize(static_cast<size_t>(ftell(f)));
  fseek(f, 0, SEEK_SET);
  if (fread(d.data(), 1, d.size(), f) != d.size()) d.clear();
  fclose(f);
  return d;
}

struct Span : QvInflateInput {
  const uint8_t* b;
  const uint8_t* e;
  bool given = false;
  bool Next(const uint8_t*& x, const uint8_t*& y) override {
    if (given) return false;
    given = true;
    x = b;
    y = e;
    return true;
  }
};
struct Discard : QvInflateOutput {
  uint64_t n = 0;
  uint8_t sink = 0;
  void Write(const uint8_t* d, size_t k) override {
    n += k;
    if (k) sink ^= d[k - 1];
  }
};
struct Src : QvDeflateSource {
  FILE* f;
  explicit Src(FILE* file) : f(file) {}
  size_t Read(uint8_t* b, size_t n) override { return fread(b, 1, n, f); }
};
struct Out : QvDeflateSink {
  FILE* f = nullptr;
  uint64_t n = 0;
  void Write(const uint8_t* p, size_t k, unsigned) override {
    n += k;
    if (f) fwrite(p, 1, k, f);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: qv_deflate_bench inflate FILE [d64] [gz] | deflate FILE LEVEL CODERS [d64] [OUT]\n");
    return 2;
  }
  auto t0 = std::chrono::steady_clock::now();
  std::string mode = argv[1];
  try {
    if (mode == "inflate") {
      bool d64 = false, gz = false;
      for (int i = 3; i < argc; ++i) {
        d64 |= !strcmp(argv[i], "d64");
        gz |= !strcmp(argv[i], "gz");
      }
      auto in = Read(argv[2]);
      size_t start = 0;
      if (gz) {  // plain header of our own peers: 10 bytes, optional name
        start = 10;
        if (in[3] & 8)
          while (in[start++]) {}
      }
      QvInflateCore core(d64 ? kDeflate64 : kDeflate);
      Span s;
      s.b = in.data() + start;
      s.e = in.data() + in.size();
      Discard out;
      core.Run(s, out);
      double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      printf("%llu %llu %.4f %.1f\n", static_cast<unsigned long long>(core.BytesIn()),
             static_cast<unsigned long long>(out.n), secs, out.n / secs / 1e6);
    } else {
      int level = atoi(argv[3]);
      int coders = atoi(argv[4]);
      bool d64 = argc > 5 && !strcmp(argv[5], "d64");
      const char* outPath = argc > 6 ? argv[6] : (argc > 5 && strcmp(argv[5], "d64") ? argv[5] : nullptr);
      FILE* inFile = fopen(argv[2], "rb");
      if (!inFile) {
        fprintf(stderr, "cannot open %s\n", argv[2]);
        return 1;
      }
      setvbuf(inFile, nullptr, _IONBF, 0);
      fseeko(inFile, 0, SEEK_END);
      const int64_t inSize = ftello(inFile);
      fseeko(inFile, 0, SEEK_SET);
      QvDeflateChunked c;
      QvDeflateChunkLimits limits;
      if (const char* m = getenv("QV_BENCH_MAX_CHUNK_MB"))
        limits.maxChunk = limits.fastMaxChunk = static_cast<uint32_t>(atoi(m)) << 20;
      c.Reset(inSize, level, d64 ? kDeflate64 : kDeflate, coders, limits);
      Src src(inFile);
      Out out;
      if (outPath) out.f = fopen(outPath, "wb");
      c.Run(src, out);
      if (out.f) fclose(out.f);
      fclose(inFile);
      double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      printf("%lld %llu %.4f %.1f\n", static_cast<long long>(inSize), static_cast<unsigned long long>(out.n), secs,
             static_cast<double>(inSize) / secs / 1e6);
    }
  } catch (const QvLib::QvError& e) {
    fprintf(stderr, "failed: %d\n", e.GetID());
    return 1;
  }
  return 0;
}
