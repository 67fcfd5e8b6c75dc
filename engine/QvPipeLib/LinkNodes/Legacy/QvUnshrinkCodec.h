// The Zip "shrink" (method 1) decoder core: dynamic LZW with 9- to 13-bit codes.
//
// Code 256 is an escape: 256 then 1 grows the code size by one bit, 256 then 2 partially clears the
// table (every code that is nobody's prefix becomes free again). New codes take the lowest free entry.
// A code not yet defined is the previous string plus its own first byte. The end of the input at a
// code boundary ends the data.
#pragma once

#include <cstdint>
#include <memory>

#include "QvPipeLib/LinkNodes/Legacy/QvLegacyIo.h"

namespace QvPipeLib {

class QvUnshrinkCodec {
 public:
  QvUnshrinkCodec();
  // Decodes the whole input. Throws 7010 for an escape followed by the end, a value other than 1 or 2,
  // a code size above 13 bits, or a string longer than the stack.
  void Run(QvByteSource& src, QvByteSink& sink);
  // The partial clear, on the current table.
  void PartialClear();

 private:
  std::unique_ptr<int16_t[]> parent_;
  std::unique_ptr<uint8_t[]> value_;
  std::unique_ptr<uint8_t[]> stack_;
  uint32_t nextFree_ = 257;
};

}  // namespace QvPipeLib
