// Unix compress LZW decoding: one table of prefix codes and suffix bytes, strings unwound on a stack.
// Codes come in groups of 8 (n_bits bytes); a clear and a change of code size both end the group.
#include "QvPipeLib/LinkNodes/Legacy/QvUnLZCCodec.h"

namespace QvPipeLib {

namespace {
constexpr uint32_t kTableSize = 65536;
constexpr uint32_t kClear = 256;
}  // namespace

QvUnLZCCodec::QvUnLZCCodec()
    : prefix_(new uint16_t[kTableSize]()), suffix_(new uint8_t[kTableSize]()), stack_(new uint8_t[kTableSize]) {}

void QvUnLZCCodec::Run(QvByteSource& src, QvByteSink& sink) {
  QvLsbBitReader in(src);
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
          }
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
