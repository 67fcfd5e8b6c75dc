// Reduce decoding: a byte-level state machine over the follower-coded byte stream, with a 16 KiB window
// that is handed downstream whenever it fills. Copies reaching before the start of the data, while the
// window has not been written out yet, give zero bytes.
#include "QvPipeLib/LinkNodes/Legacy/QvUnreduceCodec.h"

namespace QvPipeLib {

namespace {
constexpr uint8_t kLenMask[5] = {0, 127, 63, 31, 15};
constexpr uint8_t kDistShift[5] = {0, 7, 6, 5, 4};
constexpr uint8_t kDistMask[5] = {0, 1, 3, 7, 15};

// Bits of a follower index for a set of n followers: 8 for none, else the bits of n - 1, at least 1.
int BitsFor(unsigned n) {
  if (n == 0) return 8;
  int bits = 1;
  while ((1u << bits) < n) bits++;
  return bits;
}
}  // namespace

QvUnreduceCodec::QvUnreduceCodec() : window_(new uint8_t[kWindow]()) {}

void QvUnreduceCodec::Run(int factor, uint64_t size, QvByteSource& src, QvByteSink& sink) {
  QvLegacyBadDataIf(factor < 1 || factor > 4);
  QvLsbBitReader in(src);
  QvLegacyWindow out(window_.get(), kWindow, sink);
  try {
    for (int x = 255; x >= 0; x--) {
      followerLen_[x] = static_cast<uint8_t>(in.Get(6));
      for (unsigned i = 0; i < followerLen_[x]; i++) followers_[x][i] = static_cast<uint8_t>(in.Get(8));
    }
    uint64_t due = size;
    int state = 0;
    uint32_t v = 0, length = 0;
    uint8_t last = 0;
    while (due > 0) {
      uint8_t b;
      const unsigned n = followerLen_[last];
      if (n == 0 || in.Get(1) == 1)
        b = static_cast<uint8_t>(in.Get(8));
      else
        b = followers_[last][in.Get(BitsFor(n))];
      switch (state) {
        case 0:
          if (b == 144) {
            state = 1;
          } else {
            out.Put(b);
            due--;
          }
          break;
        case 1:
          if (b == 0) {
            out.Put(144);
            due--;
            state = 0;
          } else {
            v = b;
            length = v & kLenMask[factor];
            state = (length == kLenMask[factor]) ? 2 : 3;
          }
          break;
        case 2:
          length += b;
          state = 3;
          break;
        default: {
          uint64_t count = length + 3;
          const uint32_t distance = ((v >> kDistShift[factor]) & kDistMask[factor]) * 256 + b + 1;
          if (count > due) count = due;
          due -= count;
          out.Copy(distance, count);
          state = 0;
          break;
        }
      }
      last = b;
    }
    out.Flush();
    in.Stop();
  } catch (...) {
    out.Flush();
    throw;
  }
}

}  // namespace QvPipeLib
