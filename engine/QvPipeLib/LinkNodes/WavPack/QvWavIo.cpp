// Memory source for the WAV code; see QvWavIo.h.
#include "QvPipeLib/LinkNodes/WavPack/QvWavIo.h"

#include <algorithm>
#include <cstring>

namespace QvPipeLib {

size_t QvWavMemoryReader::Read(uint8_t* dest, size_t n) {
  n = std::min(n, left_);
  if (n > 0) std::memcpy(dest, p_, n);
  p_ += n;
  left_ -= n;
  return n;
}

}  // namespace QvPipeLib
