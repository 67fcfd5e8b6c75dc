// Shrink decoding: parent and value tables of 8192 codes; strings unwound on a stack.
#include "QvPipeLib/LinkNodes/Legacy/QvUnshrinkCodec.h"

namespace QvPipeLib {

namespace {
constexpr uint32_t kCodes = 8192;
constexpr int kMaxCodeSize = 13;
// Parents are codes below 8192, so -1 cannot be one, and bit 15 is left over for PartialClear to
// use as a mark.
constexpr int16_t kFree = -1;
}  // namespace

QvUnshrinkCodec::QvUnshrinkCodec()
    : parent_(new int16_t[kCodes]), value_(new uint8_t[kCodes]()), stack_(new uint8_t[kCodes]) {}

void QvUnshrinkCodec::PartialClear() {
  const uint32_t end = nextFree_;
  // Bit 15 marks a code as a leaf until the next loop finds a child naming it. With 257 (parent
  // 97), 258 (parent 257) and nextFree_ 259, both get marked, 258 unmarks 257, and only 258 is
  // freed.
  for (uint32_t c = 257; c < end; c++) parent_[c] = static_cast<int16_t>(parent_[c] | 0x8000);
  for (uint32_t c = 257; c < end; c++) {
    const uint32_t p = static_cast<uint16_t>(parent_[c]) & 0x7FFF;
    // A free entry stays free (-1): hostile streams can name a free code as a prefix.
    if (parent_[c] != kFree && p > 256 && p < kCodes && parent_[p] != kFree)
      parent_[p] = static_cast<int16_t>(parent_[p] & 0x7FFF);
  }
  for (uint32_t c = 257; c < end; c++)
    if ((static_cast<uint16_t>(parent_[c]) & 0x8000) != 0) parent_[c] = kFree;
  nextFree_ = 257;
  while (nextFree_ < kCodes && parent_[nextFree_] != kFree) nextFree_++;
}

void QvUnshrinkCodec::Run(QvByteSource& src, QvByteSink& sink) {
  QvLsbBitReader in(src);
  QvOutBuffer out(sink);
  try {
    int codeSize = 9;
    nextFree_ = 257;
    for (uint32_t c = 0; c < 256; c++) {
      parent_[c] = 0;
      value_[c] = static_cast<uint8_t>(c);
    }
    for (uint32_t c = 256; c < kCodes; c++) parent_[c] = kFree;

    uint32_t code;
    if (in.TryGet(codeSize, code)) {
      uint8_t firstChar = static_cast<uint8_t>(code);
      out.Put(firstChar);
      uint32_t prev = code;
      while (in.TryGet(codeSize, code)) {
        if (code == 256) {
          uint32_t op;
          QvLegacyBadDataIf(!in.TryGet(codeSize, op));
          if (op == 1) {
            // The 13-bit limit keeps codes below kCodes, so parent_[w] below needs no range check.
            QvLegacyBadDataIf(codeSize >= kMaxCodeSize);
            codeSize++;
          } else {
            QvLegacyBadDataIf(op != 2);
            PartialClear();
          }
          // prev and firstChar stay as they were, so the next new entry still extends the string
          // from before the escape.
          continue;
        }
        uint32_t sp = kCodes;
        uint32_t w = code;
        // For codes 97, 98, 257, 259, the last is still free when it arrives: 'a' is stacked, then
        // 257 unwinds to "ab", giving "aba".
        if (parent_[w] == kFree) {  // not defined yet: the previous string plus its first byte
          stack_[--sp] = firstChar;
          w = prev;
        }
        while (w > 256) {
          if (parent_[w] == kFree) {
            // Every turn stacks a byte, so a prefix chain that loops ends here as bad data. One
            // slot stays free for the first byte stored after the loop.
            QvLegacyBadDataIf(sp == 1);
            stack_[--sp] = firstChar;
            w = prev;
            continue;
          }
          QvLegacyBadDataIf(sp == 1);
          stack_[--sp] = value_[w];
          w = static_cast<uint16_t>(parent_[w]);
          QvLegacyBadDataIf(w >= kCodes);
        }
        QvLegacyBadDataIf(sp == 0);
        firstChar = value_[w];
        stack_[--sp] = firstChar;
        for (; sp < kCodes; sp++) out.Put(stack_[sp]);

        if (nextFree_ < kCodes) {
          parent_[nextFree_] = static_cast<int16_t>(prev);
          value_[nextFree_] = firstChar;
          // After a partial clear, surviving codes can sit above the entry just filled, so they
          // are stepped over. A full table adds nothing until a clear frees entries.
          do {
            nextFree_++;
          } while (nextFree_ < kCodes && parent_[nextFree_] != kFree);
        }
        prev = code;
      }
    }
    out.Flush();
    in.Stop();
  } catch (...) {
    out.Flush();
    throw;
  }
}

}  // namespace QvPipeLib
