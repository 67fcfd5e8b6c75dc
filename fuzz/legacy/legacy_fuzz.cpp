// The legacy Zip decoders, the Unix compress decoder and the PPMd decoder on arbitrary bytes. The first
// byte picks the parameters (implode type, reduce factor, the member size) and how the input is cut into
// pieces; output is capped so that a run stays small.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Legacy/QvExplodeCodec.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnLZCCodec.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnreduceCodec.h"
#include "QvPipeLib/LinkNodes/Legacy/QvUnshrinkCodec.h"
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdBuffer.h"

namespace {

using namespace QvPipeLib;

class PieceSource final : public QvByteSource {
 public:
  PieceSource(std::span<const uint8_t> data, size_t piece) : data_(data), piece_(piece) {}
  std::span<const uint8_t> Next() override {
    const size_t n = data_.size() < piece_ ? data_.size() : piece_;
    std::span<const uint8_t> d = data_.first(n);
    data_ = data_.subspan(n);
    return d;
  }

 private:
  std::span<const uint8_t> data_;
  size_t piece_;
};

constexpr size_t kMaxOut = 4 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t sel = data[0];
  std::span<const uint8_t> in(data + 1, size - 1);
  const size_t piece = (sel & 0x80) ? 1 + (sel & 0x0F) : 65536;
  [[maybe_unused]] const uint64_t memberSize = static_cast<uint64_t>(((sel >> 2) & 0x1F) + 1) * 4000;
  try {
    PieceSource src(in, piece);
    QvVectorSink sink(kMaxOut);
#if defined(QV_FUZZ_EXPLODE)
    static QvExplodeCodec codec;
    codec.Run(static_cast<ImplodeType>(sel & 3), memberSize, src, sink);
#elif defined(QV_FUZZ_UNSHRINK)
    static QvUnshrinkCodec codec;
    codec.Run(src, sink);
#elif defined(QV_FUZZ_UNREDUCE)
    static QvUnreduceCodec codec;
    codec.Run(1 + (sel & 3), memberSize, src, sink);
#elif defined(QV_FUZZ_UNLZC)
    static QvUnLZCCodec codec;
    codec.Run(src, sink);
#elif defined(QV_FUZZ_PPMD)
    (void)src;
    // Heaps of at most 16 MiB keep runs fast: the high bits of the size field are cleared.
    std::vector<uint8_t> copy(in.begin(), in.end());
    if (copy.size() >= 2) copy[1] &= 0xF0;
    QvPPMdDecompressBuffer(copy, kMaxOut);
#endif
  } catch (const QvLib::QvError& e) {
    const int id = e.GetID();
    if (id != 7006 && id != 7010) __builtin_trap();
  }
  return 0;
}
