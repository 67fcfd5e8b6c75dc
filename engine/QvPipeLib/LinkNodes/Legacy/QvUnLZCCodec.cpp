// Unix compress LZW decoding: one table of prefix codes and suffix bytes, strings unwound on a stack.
// Codes come in groups of 8 (n_bits bytes); a clear and a change of code size both end the group.
#include "QvPipeLib/LinkNodes/Legacy/QvUnLZCCodec.h"

#include <vector>

namespace QvPipeLib {

namespace {
constexpr uint32_t kTableSize = 65536;
constexpr uint32_t kClear = 256;
constexpr size_t kLookAheadBytes = 80;  // 64 codes of 10 bits

// Codes from the bit reader, with bytes read ahead kept in front of it. Without read-ahead bytes
// pending it is the bit reader itself.
class QvCodeReader {
 public:
  explicit QvCodeReader(QvLsbBitReader& in) : in_(in) {}

  bool TryGet(int n, uint32_t& v) {
    if (count_ == 0 && pos_ == ahead_.size()) return in_.TryGet(n, v);
    while (count_ < n) {
      uint32_t b;
      if (pos_ < ahead_.size()) b = ahead_[pos_++];
      else if (!in_.TryGet(8, b)) return false;  // a partial last code is dropped
      acc_ |= static_cast<uint64_t>(b) << count_;
      count_ += 8;
    }
    v = static_cast<uint32_t>(acc_ & ((1ull << n) - 1));
    acc_ >>= n;
    count_ -= n;
    if (pos_ == ahead_.size()) ahead_.clear(), pos_ = 0;
    return true;
  }
  uint32_t Get(int n) {
    uint32_t v;
    if (!TryGet(n, v)) QvLegacyEndOfData();
    return v;
  }
  // Up to kLookAheadBytes of the bytes that follow (the position must be a byte boundary), left to be read.
  const std::vector<uint8_t>& LookAhead() {
    std::vector<uint8_t> bytes;
    for (; count_ >= 8; count_ -= 8, acc_ >>= 8) bytes.push_back(static_cast<uint8_t>(acc_));
    bytes.insert(bytes.end(), ahead_.begin() + static_cast<long>(pos_), ahead_.end());
    uint32_t b;
    while (bytes.size() < kLookAheadBytes && in_.TryGet(8, b)) bytes.push_back(static_cast<uint8_t>(b));
    ahead_ = std::move(bytes);
    pos_ = 0;
    return ahead_;
  }
  bool ByteAligned() const { return count_ % 8 == 0; }

 private:
  QvLsbBitReader& in_;
  std::vector<uint8_t> ahead_;
  size_t pos_ = 0;
  uint64_t acc_ = 0;
  int count_ = 0;
};

// At a 9-bit largest code size the original compress goes on with 10-bit codes once the table is full
// (and gzip and other readers expect that); ncompress stays at 9 bits. Told apart by the codes that
// follow, up to a clear: read as 10-bit codes, all have their top bit clear only in the 10-bit form.
bool WidensPastNineBits(QvCodeReader& in) {
  if (!in.ByteAligned()) return false;
  const std::vector<uint8_t>& next = in.LookAhead();
  const size_t codes = next.size() * 8 / 10;
  if (codes == 0) return false;
  for (size_t k = 0; k < codes; k++) {
    uint32_t v = 0;
    for (int i = 0; i < 10; i++) {
      const size_t bit = k * 10 + static_cast<size_t>(i);
      v |= static_cast<uint32_t>((next[bit / 8] >> (bit % 8)) & 1) << i;
    }
    if (v & 0x200) return false;
    if (v == kClear) break;  // what follows a clear is 9-bit codes again
  }
  return true;
}
}  // namespace

QvUnLZCCodec::QvUnLZCCodec()
    : prefix_(new uint16_t[kTableSize]()), suffix_(new uint8_t[kTableSize]()), stack_(new uint8_t[kTableSize]) {}

void QvUnLZCCodec::Run(QvByteSource& src, QvByteSink& sink) {
  QvLsbBitReader bits(src);
  QvCodeReader in(bits);
  QvOutBuffer out(sink);
  try {
    for (uint32_t i = 0; i < 256; i++) {
      prefix_[i] = 0;
      suffix_[i] = static_cast<uint8_t>(i);
    }
    const uint32_t flags = in.Get(8);
    const uint32_t maxBits = flags & 0x1F;
    QvLegacyBadDataIf((flags & 0x60) != 0 || maxBits < 9 || maxBits > 16);
    const bool blockMode = (flags & 0x80) != 0;
    const uint32_t tableLimit = 1u << maxBits;
    uint32_t freeEnt = blockMode ? 257 : 256;
    int codeSize = 9;
    uint32_t codeLimit = 512;

    uint32_t code;
    if (in.TryGet(codeSize, code)) {
      QvLegacyBadDataIf(code >= 256);
      out.Put(static_cast<uint8_t>(code));
      uint32_t prev = code;
      uint8_t finChar = static_cast<uint8_t>(code);
      uint32_t codesRead = 1;
      for (;;) {
        if (!in.TryGet(codeSize, code)) break;
        codesRead++;
        bool ended = false;
        while (blockMode && code == kClear) {
          // Skip the rest of the group of 8 codes, then start over at 9 bits.
          uint32_t skipped;
          while (codesRead % 8 != 0) {
            if (!in.TryGet(codeSize, skipped)) {
              ended = true;
              break;
            }
            codesRead++;
          }
          if (ended) break;
          codeSize = 9;
          codeLimit = 512;
          freeEnt = 256;
          codesRead = 0;
          if (!in.TryGet(codeSize, code)) {
            ended = true;
            break;
          }
          codesRead = 1;
        }
        if (ended) break;

        QvLegacyBadDataIf(code > freeEnt);
        uint32_t sp = kTableSize;
        uint32_t c = code;
        if (c == freeEnt) {  // the code being defined: previous string plus its first byte
          stack_[--sp] = finChar;
          c = prev;
        }
        while (c > 255) {
          QvLegacyBadDataIf(sp == 0);
          stack_[--sp] = suffix_[c];
          c = prefix_[c];
        }
        QvLegacyBadDataIf(sp == 0);
        finChar = suffix_[c];
        stack_[--sp] = finChar;
        for (; sp < kTableSize; sp++) out.Put(stack_[sp]);

        if (freeEnt < tableLimit) {
          prefix_[freeEnt] = static_cast<uint16_t>(prev);
          suffix_[freeEnt] = finChar;
          freeEnt++;
          if (codeLimit < tableLimit && freeEnt >= codeLimit) {
            // The encoder writes out the whole group before it widens the codes. In block mode a
            // width ends on a whole group anyway; without it the first width has 257 codes.
            uint32_t skipped;
            while (codesRead % 8 != 0 && in.TryGet(codeSize, skipped)) codesRead++;
            codesRead = 0;
            codeSize++;
            codeLimit <<= 1;
          } else if (blockMode && maxBits == 9 && codeSize == 9 && freeEnt == tableLimit && WidensPastNineBits(in)) {
            codesRead = 0;  // 256 codes since the clear: a whole group
            codeSize = 10;
          }
        }
        prev = code;
      }
    }
    out.Flush();
    bits.Stop();
  } catch (...) {
    out.Flush();
    throw;
  }
}

}  // namespace QvPipeLib
