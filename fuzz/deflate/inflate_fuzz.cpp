// Fuzzes the Inflate core: the input (after its first byte) is fed in pieces whose size the first byte
// chooses, so piece boundaries land everywhere. Only the engine's own failures may leave the decoder;
// when it succeeds, re-running over one piece must give the same output and compressed size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

using namespace QvPipeLib;

namespace {

#ifdef QV_FUZZ_DEFLATE64
constexpr DeflateType kType = kDeflate64;
#else
constexpr DeflateType kType = kDeflate;
#endif

struct Pieces : QvInflateInput {
  const uint8_t* p;
  size_t n;
  size_t step;
  size_t pos = 0;
  bool Next(const uint8_t*& b, const uint8_t*& e) override {
    if (pos >= n) return false;
    size_t k = n - pos < step ? n - pos : step;
    b = p + pos;
    e = b + k;
    pos += k;
    return true;
  }
};

struct Collect : QvInflateOutput {
  std::vector<uint8_t> d;
  void Write(const uint8_t* p, size_t k) override {
    if (d.size() < (64u << 20)) d.insert(d.end(), p, p + k);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static QvInflateCore core(kType);
  size_t step = 1 + data[0] % 64;
  if (data[0] & 0x80) step = 1u << 20;
  Pieces in;
  in.p = data + 1;
  in.n = size - 1;
  in.step = step;
  Collect out;
  core.Reset(kType);
  try {
    core.Run(in, out);
  } catch (const QvLib::QvError&) {
    return 0;
  }
  uint64_t used = 0;
  std::vector<uint8_t> again = QvInflateBuffer(data + 1, size - 1, kType, &used);
  if (out.d.size() < (64u << 20) && (again != out.d || used != core.BytesIn())) abort();
  return 0;
}
