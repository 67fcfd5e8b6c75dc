// The LZNT1 chunk and unit decoders.
#include "QvArcLib/VDisk/QvLznt1.h"

#include <cstring>

namespace NtfsLib {

// Expands LZNT1 data into a buffer of fixed size. QvLznt1DecodeUnit walks the chunk headers,
// copies plain chunks and passes compressed ones to QvLznt1DecodeChunk, whose back-references
// reach only into that chunk's own output.
int64_t QvLznt1DecodeChunk(const uint8_t* in, size_t n, uint8_t* out, size_t cap) {
  size_t i = 0, o = 0;
  while (i < n) {
    const uint8_t flags = in[i++];
    for (int bit = 0; bit < 8 && i < n; ++bit) {
      if (((flags >> bit) & 1) == 0) {
        if (o >= cap) return -1;
        out[o++] = in[i++];
        continue;
      }
      if (i + 2 > n) return -1;
      const uint16_t item = uint16_t(in[i] | (in[i + 1] << 8));
      i += 2;
      // Displacement bits grow from 4 as the chunk's output passes 16, 32, 64, ... bytes.
      unsigned disp_bits = 4;
      // After 100 bytes p runs 99, 49, 24, 12, giving 7 displacement bits and 9 length bits. At o
      // = 0 the guard stops the wrapped p.
      for (size_t p = o - 1; o > 0 && p >= 16; p >>= 1) ++disp_bits;
      if (o == 0) return -1;
      const unsigned len_bits = 16 - disp_bits;
      const size_t disp = size_t(item >> len_bits) + 1;
      const size_t len = size_t(item & ((1u << len_bits) - 1)) + 3;
      if (disp > o || len > cap - o) return -1;
      // Copying bytewise lets source and target overlap: displacement 1 repeats the last byte.
      for (size_t k = 0; k < len; ++k, ++o) out[o] = out[o - disp];
    }
  }
  return int64_t(o);
}

bool QvLznt1DecodeUnit(const uint8_t* in, size_t n, uint8_t* out, size_t out_size) {
  std::memset(out, 0, out_size);
  size_t i = 0, o = 0;
  while (i + 2 <= n && o < out_size) {
    const uint16_t h = uint16_t(in[i] | (in[i + 1] << 8));
    if (h == 0) break;
    if (((h >> 12) & 7) != 3) return false;
    const size_t len = size_t(h & 0x0FFF) + 1;
    if (len > n - i - 2) return false;
    const uint8_t* data = in + i + 2;
    const size_t room = out_size - o < 4096 ? out_size - o : 4096;
    if (h & 0x8000) {
      if (QvLznt1DecodeChunk(data, len, out + o, room) < 0) return false;
    } else {
      if (len > room) return false;
      std::memcpy(out + o, data, len);
    }
    // Advances a full chunk even after short output; the zeros set at the start remain as padding.
    o += 4096;
    i += 2 + len;
  }
  return true;
}

}  // namespace NtfsLib
