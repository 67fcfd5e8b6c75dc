// Explode: tree lists, a bit-at-a-time canonical decoder over complemented bits, and a 1 MiB output
// window that is handed downstream whenever it fills. Matches reaching before the start of the data,
// while the window has not been written out yet, give zero bytes.
#include "QvPipeLib/LinkNodes/Legacy/QvExplodeCodec.h"

namespace QvPipeLib {

QvExplodeCodec::QvExplodeCodec() : window_(new uint8_t[kWindow]()) {}

void QvExplodeCodec::ReadTree(QvLsbBitReader& in, unsigned n, Tree& tree) {
  uint8_t lengths[256];
  in.AlignToByte();
  const unsigned entries = in.Get(8) + 1;
  unsigned k = 0;
  for (unsigned e = 0; e < entries; e++) {
    const unsigned len = in.Get(4) + 1;
    const unsigned repeat = in.Get(4) + 1;
    QvLegacyBadDataIf(k + repeat > n);
    for (unsigned r = 0; r < repeat; r++) lengths[k++] = static_cast<uint8_t>(len);
  }
  QvLegacyBadDataIf(k != n);

  for (auto& c : tree.count) c = 0;
  for (unsigned s = 0; s < n; s++) tree.count[lengths[s]]++;
  // The code must be complete: neither oversubscribed nor leaving codes unused.
  int64_t left = 1;
  for (unsigned len = 1; len <= 16; len++) {
    left = (left << 1) - tree.count[len];
    QvLegacyBadDataIf(left < 0);
  }
  QvLegacyBadDataIf(left != 0);
  uint16_t offs[17];
  offs[1] = 0;
  for (unsigned len = 1; len < 16; len++) offs[len + 1] = static_cast<uint16_t>(offs[len] + tree.count[len]);
  for (unsigned s = 0; s < n; s++) tree.symbol[offs[lengths[s]]++] = static_cast<uint16_t>(s);
}

unsigned QvExplodeCodec::Decode(QvLsbBitReader& in, const Tree& tree) {
  int code = 0, first = 0, index = 0;
  for (unsigned len = 1; len <= 16; len++) {
    code |= static_cast<int>(in.GetPadded() ^ 1);
    const int count = tree.count[len];
    if (code - first < count) return tree.symbol[index + code - first];
    index += count;
    first = (first + count) << 1;
    code <<= 1;
  }
  QvLegacyBadDataIf(true);  // complete trees always end within 16 bits
  return 0;
}

void QvExplodeCodec::Run(ImplodeType type, uint64_t size, QvByteSource& src, QvByteSink& sink) {
  QvLsbBitReader in(src);
  const bool large = (type & 1) != 0;
  const bool literalTree = (type & 2) != 0;
  QvLegacyWindow out(window_.get(), kWindow, sink);
  try {
    if (literalTree) ReadTree(in, 256, literal_);
    ReadTree(in, 64, length_);
    ReadTree(in, 64, distance_);
    const int lowBits = large ? 7 : 6;
    const unsigned lengthBase = literalTree ? 3 : 2;
    uint64_t remaining = size;
    while (remaining > 0) {
      if (in.Get(1) != 0) {
        out.Put(literalTree ? static_cast<uint8_t>(Decode(in, literal_)) : static_cast<uint8_t>(in.Get(8)));
        remaining--;
        continue;
      }
      const uint32_t low = in.Get(lowBits);
      const uint32_t distance = low + (Decode(in, distance_) << lowBits) + 1;
      const unsigned lengthCode = Decode(in, length_);
      uint64_t length = lengthBase + lengthCode;
      if (lengthCode == 63) length += in.Get(8);
      if (length > remaining) length = remaining;
      remaining -= length;
      out.Copy(distance, length);
    }
    out.Flush();
    in.Stop();
  } catch (...) {
    out.Flush();
    throw;
  }
}

}  // namespace QvPipeLib
