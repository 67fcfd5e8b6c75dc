// The library-backed decoders on arbitrary bytes: Zip LZMA, xz, bzip2, Zstandard and WavPack (both
// the WAV reader of the compressor and the WavPack stream reader). One source for all targets; the
// target's compile definition picks the decoder. The first byte chooses how the input is cut into
// pieces and (LZMA) whether the size is known; output goes into a reused buffer, bounded in total so
// that a small input cannot keep a run busy for long. Failures must be pipe exceptions, nothing else.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Bzip2/QvBzip2Core.h"
#include "QvPipeLib/LinkNodes/Lzma/QvLzmaDecCore.h"
#include "QvPipeLib/LinkNodes/WavPack/QvWavPackCore.h"
#include "QvPipeLib/LinkNodes/Xz/QvXzDecCore.h"
#include "QvPipeLib/LinkNodes/Zstd/QvZstdCore.h"

namespace {

constexpr uint64_t kMemLimit = uint64_t{256} << 20;
constexpr size_t kMaxOut = size_t{64} << 20;

// Steps a core over data cut into pieces of `piece` bytes.
template <class Core>
void Drive(Core& core, const uint8_t* data, size_t size, size_t piece) {
  static std::vector<uint8_t> out(65536);
  size_t pos = 0, produced = 0;
  for (;;) {
    size_t avail = size - pos < piece ? size - pos : piece;
    bool finish = pos + avail == size;
    auto r = core.Step(data + pos, avail, out.data(), out.size(), finish);
    pos += r.consumed;
    produced += r.produced;
    if (r.ended || produced > kMaxOut) return;
    if (finish && r.consumed == 0 && r.produced == 0) return;
  }
}

struct LzmaAdapter {
  QvPipeLib::QvLzmaDecCore core;
  explicit LzmaAdapter(int64_t size) : core(size) { core.SetMemLimit(kMemLimit); }
  struct R {
    size_t consumed, produced;
    bool ended;
  };
  R Step(const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
    auto r = core.Step(in, n, out, cap, finish);
    return {r.consumed, r.produced, r.ret == LZMA_STREAM_END};
  }
};

struct XzAdapter {
  QvPipeLib::QvXzDecCore core;
  XzAdapter() { core.SetMemLimit(kMemLimit); }
  struct R {
    size_t consumed, produced;
    bool ended;
  };
  R Step(const uint8_t* in, size_t n, uint8_t* out, size_t cap, bool finish) {
    auto r = core.Step(in, n, out, cap, finish);
    return {r.consumed, r.produced, r.ret == LZMA_STREAM_END};
  }
};

class NullWriter : public QvPipeLib::QvWavWriter {
 public:
  void Write(const uint8_t*, size_t n) override { total += n; }
  size_t total = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  [[maybe_unused]] const size_t piece = (mode & 0x0F) == 0 ? size : (size_t{1} << (mode & 0x0F));
  ++data;
  --size;
  try {
#if defined(QV_FUZZ_LZMA)
    LzmaAdapter a((mode & 0x10) ? static_cast<int64_t>(size) * 8 : -1);
    Drive(a, data, size, piece);
#elif defined(QV_FUZZ_XZ)
    XzAdapter a;
    a.core.SetConcatenated((mode & 0x10) == 0);
    Drive(a, data, size, piece);
#elif defined(QV_FUZZ_BZIP2)
    QvPipeLib::QvBzip2DecCore core;
    Drive(core, data, size, piece);
#elif defined(QV_FUZZ_ZSTD)
    QvPipeLib::QvZstdDecCore core;
    Drive(core, data, size, piece);
#elif defined(QV_FUZZ_WAVPACK)
    QvPipeLib::QvWavMemoryReader in(data, size);
    NullWriter out;
    if (mode & 0x10)
      QvPipeLib::QvWavPackCore::Pack(in, out, static_cast<int64_t>(size), (mode & 0x20) != 0);
    else
      QvPipeLib::QvWavUnpackCore::Unpack(in, out, static_cast<int64_t>(size));
#endif
  } catch (const QvLib::QvError&) {
  }
  return 0;
}
