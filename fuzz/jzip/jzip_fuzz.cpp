// JPEG recompression on arbitrary bytes. PARSE: the parser and Huffman scan decoder as a validate run
// sees them (straight over memory, so a run is quick). UNPACK: the decoder node over a hostile packed
// stream, cut into pipe buffers by the first byte. ROUNDTRIP: whatever the encoder accepts must come
// back byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "QvLib/QvError.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJZPE.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJunzip.h"
#include "QvPipeLib/LinkNodes/Jzip/QvJzip.h"
#include "QvPipeLib/LinkNodes/Jzip/QvMIO.h"
#include "QvPipeLib/TargetNodes/QvMemoryPipe.h"

using namespace QvPipeLib;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
#if defined(QV_FUZZ_PARSE)
  QvMIO in(false);
  if (!in.Fill(static_cast<int64_t>(size))) return 0;
  if (size > 0) std::memcpy(in.Data(), data, size);
  QvNIO out(true);
  QvJZPE parser(&in, &out, nullptr);
  if (parser.ParseMarker(128) != 0) return 0;
  for (int scans = 0; scans < 64; ++scans) {
    if (parser.ParseMetadata(QvJpeg::kSos) != 0 || (parser.Flags() & QvJpeg::kEnd)) break;
    parser.SetSliceTarget(16384);
    try {
      if (parser.CompressScan() != 0) break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  parser.ParseTail();
#elif defined(QV_FUZZ_UNPACK)
  if (size < 1) return 0;
  size_t piece = 1 + data[0] * 37;
  try {
    QvJunzip dec(data[0] & 1);
    QvRunMemoryPipe({&dec}, std::span<const uint8_t>(data + 1, size - 1), {piece});
  } catch (const QvLib::QvError&) {
  }
#elif defined(QV_FUZZ_ROUNDTRIP)
  std::vector<uint8_t> packed;
  try {
    QvJzip enc(false);
    packed = QvRunMemoryPipe({&enc}, std::span<const uint8_t>(data, size));
  } catch (const QvLib::QvError&) {
    return 0;
  }
  QvJunzip dec(false);
  std::vector<uint8_t> back = QvRunMemoryPipe({&dec}, packed);
  if (back.size() != size || (size > 0 && std::memcmp(back.data(), data, size) != 0)) std::abort();
#endif
  return 0;
}
