// The Zip "reduce" (methods 2 to 5) decoder core: follower sets, then a byte stream with copies.
//
// The input starts with 256 follower sets (for byte values 255 down to 0: a 6-bit length, then that
// many 8-bit followers). Each byte of the stream is either 8 literal bits or, when the previous byte
// has followers, a 1-bit flag and an index into its set. In the byte stream 144 introduces a copy of
// length and distance from a 16 KiB window, whose field widths depend on the factor (1 to 4). The
// member's size tells where the data ends.
#pragma once

#include <cstdint>
#include <memory>

#include "QvPipeLib/LinkNodes/Legacy/QvLegacyIo.h"

namespace QvPipeLib {

class QvUnreduceCodec {
 public:
  QvUnreduceCodec();
  // Decodes size bytes with the factor (1 to 4; others are 7010). Throws 7006 when the input ends
  // first. A copy longer than what is still due copies only that much and ends the data.
  void Run(int factor, uint64_t size, QvByteSource& src, QvByteSink& sink);

 private:
  static constexpr uint32_t kWindow = 16384;
  std::unique_ptr<uint8_t[]> window_;
  uint8_t followers_[256][64] = {};
  uint8_t followerLen_[256] = {};
};

}  // namespace QvPipeLib
