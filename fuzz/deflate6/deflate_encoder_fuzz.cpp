// Fuzzes the Deflate encoder by round trip: the first byte picks the level (0 to 9) and the type, the
// second how often the rest is repeated (with one byte changed in each copy, so long matches, runs past
// the longest match and far distances all occur). The stream must decode with our Inflate to exactly
// the input, with every byte of it used.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;

namespace {

struct Mem : QvDeflateSource {
  const uint8_t* p;
  size_t n;
  size_t step;
  Mem(const uint8_t* d, size_t k, size_t s) : p(d), n(k), step(s) {}
  size_t Read(uint8_t* b, size_t k) override {
    k = k < n ? k : n;
    k = k < step ? k : step;
    if (k) std::memcpy(b, p, k);  // p is null for empty input
    p += k;
    n -= k;
    return k;
  }
};

struct Out : QvDeflateSink {
  std::vector<uint8_t> d;
  void Write(const uint8_t* b, size_t k, unsigned) override { d.insert(d.end(), b, b + k); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int level = data[0] % 10;
  const DeflateType type = (data[0] / 10) & 1 ? kDeflate64 : kDeflate;
  const unsigned copies = 1 + data[1] % 64;
  std::vector<uint8_t> in;
  for (unsigned c = 0; c < copies && in.size() < (1u << 20); ++c) {
    in.insert(in.end(), data + 2, data + size);
    if (c && size > 2) in[in.size() - 1 - (c * 7919) % (size - 2)] ^= static_cast<uint8_t>(c);
  }
  static QvDeflateEncoder enc;  // reused, as the add path does
  enc.Configure(level, type);
  Mem src(in.data(), in.size(), 1 + static_cast<size_t>(data[1]) * 977);
  Out out;
  enc.Encode(src, out, true);
  uint64_t used = 0;
  std::vector<uint8_t> back = QvInflateBuffer(out.d.data(), out.d.size(), type, &used);
  if (back != in || used != out.d.size()) abort();
  return 0;
}
