// The Unix compress (.Z) decoder core: adaptive LZW with codes of 9 up to 16 bits.
//
// The input starts at the flags byte (the .Z reader checks the two magic bytes): bits 0-4 the largest
// code size (9 to 16), bits 5-6 zero, bit 7 block mode (code 256 clears the table). Codes are read
// least significant bit first; the code size grows when the next free code reaches the current limit
// and never beyond the largest size, except that a full table at a largest size of 9 bits may go on
// with 10-bit codes (the original compress writes that, ncompress does not; the codes that follow
// tell). Codes are written in groups of 8 of one size: after a clear, and before the code size
// grows, the rest of the group is skipped, as the encoder pads it.
// The end of the input at a code boundary ends the data; a partial last code is dropped.
#pragma once

#include <cstdint>
#include <memory>

#include "QvPipeLib/LinkNodes/Legacy/QvLegacyIo.h"

namespace QvPipeLib {

class QvUnLZCCodec {
 public:
  QvUnLZCCodec();
  // Decodes the whole input. Throws 7006 without a flags byte, 7010 for bad flags or codes. On a
  // failure the bytes decoded so far have reached the sink.
  void Run(QvByteSource& src, QvByteSink& sink);

 private:
  std::unique_ptr<uint16_t[]> prefix_;
  std::unique_ptr<uint8_t[]> suffix_;
  std::unique_ptr<uint8_t[]> stack_;
};

}  // namespace QvPipeLib
