// Adler-32, summed in blocks short enough that neither sum overflows before it is reduced.
#include "QvArcLib/VDisk/QvAdler32.h"

namespace VDiskLib {

uint32_t QvAdler32(const uint8_t* data, size_t n) {
  constexpr uint32_t kMod = 65521;
  constexpr size_t kBlock = 5552;  // the most bytes before b can pass 2^32
  uint32_t a = 1, b = 0;
  while (n > 0) {
    const size_t k = n < kBlock ? n : kBlock;
    for (size_t i = 0; i < k; ++i) {
      a += data[i];
      b += a;
    }
    a %= kMod;
    b %= kMod;
    data += k;
    n -= k;
  }
  return (b << 16) | a;
}

}  // namespace VDiskLib
