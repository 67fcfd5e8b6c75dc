// Parsing and writing the PPMd parameter header; the level table of the encoder.
#include "QvPipeLib/LinkNodes/PPMd/QvPPMdHeader.h"

#include "QvLib/QvHooks.h"

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdMod.h"
#include "QvPipeLib/LinkNodes/PPMd/QvSubAlloc.h"

namespace QvPipeLib {

namespace {
// Entry 0 is level 1. Orders must stay within 16 and heaps within 256 MiB, the most that the
// header's 4-bit and 8-bit fields can hold.
constexpr QvPPMdLevel kLevelTable[12] = {{32, 3},  {64, 4},  {64, 6},   {64, 7},   {64, 8},   {64, 9},
                                         {64, 12}, {64, 14}, {64, 16}, {128, 3}, {128, 9}, {256, 9}};

template <typename T>
T Clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

QvPPMdLevel QvPPMdLevelParams(int level) { return kLevelTable[Clamp(level, kPPMdMinLevel, kPPMdMaxLevel) - 1]; }

QvPPMdHeader::QvPPMdHeader(const char* bytes) {
  // Plain char may be signed; without the casts a byte such as 0xF7 would spread its sign over the
  // upper bits of v.
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  const auto b1 = static_cast<uint8_t>(bytes[1]);
  QvPPMdBadDataIf(!Acceptable(b0, b1));
  const unsigned v = b0 | (static_cast<unsigned>(b1) << 8);
  // Bytes F7 03 give v = 0x03F7: order 7 + 1 = 8, heap 0x3F + 1 = 64 MiB, method 0.
  order_ = (v & 0x0F) + 1;
  memory_ = ((v >> 4) & 0xFF) + 1;
  method_ = static_cast<MR_METHOD>(v >> 12);
}

QvPPMdHeader::QvPPMdHeader(int memory, int order, MR_METHOD method, char* out) {
  if (memory < static_cast<int>(kPPMdMinMemMiB) || memory > static_cast<int>(kPPMdMaxMemMiB) || order < kPPMdMinOrder ||
      order > kPPMdMaxOrder || method < MRM_RESTART || method > MRM_FREEZE)
    QvLib::QvAssertFailed(L"src/QvPipeLib/LinkNodes/QvPPMdHeader", __LINE__);
  memory_ = static_cast<unsigned>(Clamp<int>(memory, kPPMdMinMemMiB, kPPMdMaxMemMiB));
  order_ = static_cast<unsigned>(Clamp<int>(order, kPPMdMinOrder, kPPMdMaxOrder));
  method_ = static_cast<MR_METHOD>(Clamp<int>(method, MRM_RESTART, MRM_FREEZE));
  // Order and heap size are stored less one, so 16 fits in 4 bits and 256 in 8. Without the
  // clamping above, a larger value would spill into the neighbouring field.
  const unsigned v = (order_ - 1) | ((memory_ - 1) << 4) | (static_cast<unsigned>(method_) << 12);
  out[0] = static_cast<char>(v & 0xFF);
  out[1] = static_cast<char>(v >> 8);
}

}  // namespace QvPipeLib
