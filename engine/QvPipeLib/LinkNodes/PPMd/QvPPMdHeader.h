// The 2-byte parameter header of a Zip method 98 member, and the encoder's level table.
//
// Little-endian 16-bit value: bits 0-3 order - 1 (order 2 to 16), bits 4-11 heap size in MiB - 1
// (1 to 256), bits 12-15 restoration method (0 restart, 1 cut off, 2 freeze). A header naming order 1
// or a method above 2 is refused with 7010; every other value is in range by construction, so the heap
// a header can ask for is at most 256 MiB.
#pragma once

#include <cstdint>

#include "QvPipeLib/LinkNodes/PPMd/QvPPMdIo.h"

namespace QvPipeLib {

struct QvPPMdLevel {
  unsigned memMiB;
  unsigned order;
};

constexpr int kPPMdMinLevel = 1;
constexpr int kPPMdMaxLevel = 12;

// Heap size and order of levels 1 to 12; a level outside that range is clamped into it.
QvPPMdLevel QvPPMdLevelParams(int level);

class QvPPMdHeader {
 public:
  // Parses two header bytes; throws QvLib::QvSevereError 7010 for a refused header.
  explicit QvPPMdHeader(const char* bytes);
  // Writes the two header bytes for memory (MiB), order and method; values outside their ranges are
  // reported through the assertion hook and clamped into them.
  QvPPMdHeader(int memory, int order, MR_METHOD method, char* out);

  unsigned Memory() const { return memory_; }
  unsigned Order() const { return order_; }
  MR_METHOD Method() const { return method_; }

  static bool Acceptable(uint8_t b0, uint8_t b1) { return b1 <= 47 && (b0 & 0x0F) != 0; }

 private:
  unsigned memory_;
  unsigned order_;
  MR_METHOD method_;
};

}  // namespace QvPipeLib
