// The Zip "implode" (method 6) decoder core.
//
// A sliding dictionary of 4 or 8 KiB whose literals (optional), match lengths and match distances are
// coded with Shannon-Fano trees sent at the start of the data as run-length lists of code lengths.
// Each item starts with a flag bit: 1 a literal (coded, or 8 raw bits without a literal tree), 0 a
// match: 6 or 7 raw low distance bits, the coded high distance part, the coded length (code 63 adds 8
// raw bits). Codes are read with their bits complemented, which turns the Shannon-Fano assignment into
// the canonical one. The member's size tells where the data ends.
#pragma once

#include <cstdint>
#include <memory>

#include "QvPipeLib/LinkNodes/Legacy/QvLegacyIo.h"

namespace QvPipeLib {

// Bit 0: 8 KiB dictionary (else 4 KiB); bit 1: a literal tree is present (three trees, else two).
enum ImplodeType : int { kImplode4K2Trees = 0, kImplode8K2Trees = 1, kImplode4K3Trees = 2, kImplode8K3Trees = 3 };

// ImplodeType from a Zip member's general-purpose flags (bit 1: 8 KiB, bit 2: literal tree).
inline ImplodeType QvImplodeTypeFromFlags(unsigned flags) {
  return static_cast<ImplodeType>(((flags >> 1) & 1) | (((flags >> 2) & 1) << 1));
}

class QvExplodeCodec {
 public:
  QvExplodeCodec();
  // Decodes size bytes. Throws 7010 for bad trees or codes, 7006 when the input ends before the data.
  // A match longer than what is still due copies only that much and ends the data.
  void Run(ImplodeType type, uint64_t size, QvByteSource& src, QvByteSink& sink);

 private:
  // A canonical code: symbols ordered by length, counts per length.
  struct Tree {
    uint16_t count[17];
    uint16_t symbol[256];
  };
  static void ReadTree(QvLsbBitReader& in, unsigned n, Tree& tree);
  static unsigned Decode(QvLsbBitReader& in, const Tree& tree);

  static constexpr uint32_t kWindow = 0x100000;
  std::unique_ptr<uint8_t[]> window_;
  Tree literal_{}, length_{}, distance_{};
};

}  // namespace QvPipeLib
