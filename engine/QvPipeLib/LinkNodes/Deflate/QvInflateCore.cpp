// Inflate: the decode tables, the block loop, the fast loop over whole symbols and the slow path.
//
// A table entry is 32 bits: bits 0-4 the code bits this entry consumes, bits 5-9 the extra-bit count (or
// a sub-table's index bits), bits 10-13 the flags below, bits 16-31 the value (literal, length or
// distance base, or the sub-table's offset). An unused code pattern is a bad entry that consumes nothing.
//
// The bit buffer keeps bits least significant first. The fast refill loads eight bytes and advances the
// input by the whole bytes that fit, so the bits above the valid count always equal the next input bits;
// the byte-at-a-time refill of the slow path may therefore OR bytes in on top of them.
#include "QvPipeLib/LinkNodes/Deflate/QvInflateCore.h"

#include <algorithm>
#include <cstring>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateBadData.h"

namespace QvPipeLib {

namespace {

using namespace QvDeflateFormat;

constexpr uint32_t kFlagLiteral = 1u << 10;
constexpr uint32_t kFlagEnd = 1u << 11;
constexpr uint32_t kFlagSub = 1u << 12;
constexpr uint32_t kFlagBad = 1u << 13;
constexpr uint32_t kBadEntry = kFlagBad;

constexpr unsigned kLitBits = 11;
constexpr unsigned kDistBits = 8;
constexpr unsigned kCodeLenBits = 7;
constexpr uint32_t kWinSlack = 64;  // room for the word stores of the last copy

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;  // little-endian hosts only
}
inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }
inline uint64_t Mask(unsigned n) { return (uint64_t{1} << n) - 1; }

inline uint32_t Entry(unsigned codeBits, unsigned extra, uint32_t flags, uint32_t value) {
  return codeBits | (extra << 5) | flags | (value << 16);
}

}  // namespace

QvInflateCore::QvInflateCore(DeflateType type) : window_(new uint8_t[kWindowSize + kWinSlack]) {
  Reset(type);
}

QvInflateCore::~QvInflateCore() = default;

void QvInflateCore::Reset(DeflateType type) {
  deflate64_ = (type == kDeflate64);
  bytesIn_ = 0;
  bytesOut_ = 0;
}

// Canonical Huffman decode table with one level of sub-tables; each sub-table is as wide as the
// longest code under its prefix.
void QvInflateCore::Build(Table& table, const uint8_t* lengths, unsigned count, unsigned wantBits, Kind kind,
                          bool allowIncomplete) {
  unsigned lenCount[kMaxCodeLen + 1] = {};
  for (unsigned i = 0; i < count; ++i) lenCount[lengths[i]]++;
  lenCount[0] = 0;
  unsigned maxLen = 0;
  unsigned numCodes = 0;
  for (unsigned l = 1; l <= kMaxCodeLen; ++l) {
    if (lenCount[l]) maxLen = l;
    numCodes += lenCount[l];
  }
  const unsigned bits = wantBits;
  table.entries.assign(size_t{1} << bits, kBadEntry);
  table.bits = 0;
  if (numCodes == 0) return;

  int left = 1;
  for (unsigned l = 1; l <= kMaxCodeLen; ++l) {
    left = (left << 1) - static_cast<int>(lenCount[l]);
    QvBadDataIf(left < 0);  // oversubscribed
  }
  // An incomplete code is accepted where allowed, and always as one code of one bit.
  QvBadDataIf(left > 0 && maxLen != 1 && !allowIncomplete);

  // First canonical code (most significant bit first) of each length.
  unsigned next[kMaxCodeLen + 2] = {};
  unsigned code = 0;
  for (unsigned l = 1; l <= kMaxCodeLen; ++l) {
    code = (code + lenCount[l - 1]) << 1;
    next[l] = code;
  }

  const uint16_t* lenBase = deflate64_ ? kLenBase64 : kLenBase32;
  const uint8_t* lenExtra = deflate64_ ? kLenExtra64 : kLenExtra32;
  auto symbolEntry = [&](unsigned sym, unsigned codeBits) -> uint32_t {
    switch (kind) {
      case Kind::kCodeLen:
        return Entry(codeBits, 0, kFlagLiteral, sym);
      case Kind::kDist:
        return Entry(codeBits, kDistExtra[sym], 0, kDistBase[sym]);
      case Kind::kLitLen:
      default:
        if (sym < 256) return Entry(codeBits, 0, kFlagLiteral, sym);
        if (sym == kEndOfBlock) return Entry(codeBits, 0, kFlagEnd, 0);
        if (sym >= 286) return kBadEntry;
        return Entry(codeBits, lenExtra[sym - 257], 0, lenBase[sym - 257]);
    }
  };

  // Reversed codes and the width of each prefix's sub-table.
  uint16_t rev[kNumLitLenSymbols];
  unsigned subBits[1u << kLitBits] = {};
  for (unsigned s = 0; s < count; ++s) {
    unsigned l = lengths[s];
    if (!l) continue;
    unsigned c = next[l]++;
    unsigned r = 0;
    for (unsigned i = 0; i < l; ++i) r |= ((c >> i) & 1u) << (l - 1 - i);
    rev[s] = static_cast<uint16_t>(r);
    if (l > bits) {
      unsigned p = r & static_cast<unsigned>(Mask(bits));
      subBits[p] = std::max(subBits[p], l - bits);
    }
  }
  unsigned subOffset[1u << kLitBits];
  size_t total = size_t{1} << bits;
  if (maxLen > bits) {
    for (unsigned p = 0; p < (1u << bits); ++p) {
      if (!subBits[p]) continue;
      subOffset[p] = static_cast<unsigned>(total);
      table.entries[p] = Entry(bits, subBits[p], kFlagSub, static_cast<uint32_t>(total));
      total += size_t{1} << subBits[p];
    }
    table.entries.resize(total, kBadEntry);
  }
  for (unsigned s = 0; s < count; ++s) {
    unsigned l = lengths[s];
    if (!l) continue;
    unsigned r = rev[s];
    if (l <= bits) {
      uint32_t e = symbolEntry(s, l);
      for (unsigned i = r; i < (1u << bits); i += 1u << l) table.entries[i] = e;
    } else {
      unsigned p = r & static_cast<unsigned>(Mask(bits));
      unsigned sb = subBits[p];
      uint32_t e = symbolEntry(s, l - bits);
      uint32_t* sub = table.entries.data() + subOffset[p];
      for (unsigned i = r >> bits; i < (1u << sb); i += 1u << (l - bits)) sub[i] = e;
    }
  }
  table.bits = bits;
}

void QvInflateCore::BuildFixed() {
  uint8_t lens[kNumLitLenSymbols + kNumDistSymbols];
  std::fill(lens, lens + 144, 8);
  std::fill(lens + 144, lens + 256, 9);
  std::fill(lens + 256, lens + 280, 7);
  std::fill(lens + 280, lens + 288, 8);
  std::fill(lens + 288, lens + 320, 5);
  Build(fixedLit_, lens, kNumLitLenSymbols, kLitBits, Kind::kLitLen, false);
  Build(fixedDist_, lens + 288, kNumDistSymbols, kDistBits, Kind::kDist, false);
  fixedBuilt_ = true;
  fixedFor64_ = deflate64_;
}

// The state of one run and its slow path. The fast loop copies the hot fields into locals, because
// byte stores through the window would otherwise force every field back to memory.
class QvInflateRun {
 public:
  QvInflateRun(QvInflateCore& core, QvInflateInput& in, QvInflateOutput& out)
      : core_(core), input_(in), output_(out), win_(core.window_.get()) {}

  void Run() {
    try {
      bool final;
      do {
        Need(3);
        final = Take(1);
        unsigned type = Take(2);
        QvBadDataIf(type == 3);
        if (type == 0) {
          Stored();
        } else if (type == 1) {
          if (!core_.fixedBuilt_ || core_.fixedFor64_ != core_.deflate64_) core_.BuildFixed();
          Codes(core_.fixedLit_, core_.fixedDist_);
        } else {
          Dynamic();
          Codes(core_.lit_, core_.dist_);
        }
      } while (!final);
    } catch (...) {
      try {
        Flush();
      } catch (...) {
      }
      core_.bytesIn_ = BytesIn();
      throw;
    }
    Flush();
    core_.bytesIn_ = BytesIn();
  }

 private:
  uint64_t BytesIn() const { return before_ + static_cast<uint64_t>(in_ - pieceStart_) - (bitsLeft_ >> 3); }

  void Flush() {
    if (wpos_) output_.Write(win_, wpos_);
    flushed_ += wpos_;
    core_.bytesOut_ = flushed_;
    wpos_ = 0;
  }
  void FlushFull() {
    output_.Write(win_, QvInflateCore::kWindowSize);
    flushed_ += QvInflateCore::kWindowSize;
    core_.bytesOut_ = flushed_;
    wpos_ = 0;
  }

  // Takes the next piece of input; false at the end of the data.
  bool NextPiece() {
    const uint8_t* b = nullptr;
    const uint8_t* e = nullptr;
    do {
      before_ += static_cast<uint64_t>(inEnd_ - pieceStart_);
      pieceStart_ = in_ = inEnd_;
      if (!input_.Next(b, e)) return false;
      pieceStart_ = in_ = b;
      inEnd_ = e;
    } while (b == e);
    return true;
  }
  // Loads whole bytes from the current piece while they fit.
  void FillFromPiece() {
    while (bitsLeft_ <= 56 && in_ != inEnd_) {
      bitBuf_ |= uint64_t{*in_++} << bitsLeft_;
      bitsLeft_ += 8;
    }
  }
  void Need(unsigned n) {
    while (bitsLeft_ < n) {
      if (in_ == inEnd_) QvEndOfDataIf(!NextPiece());
      bitBuf_ |= uint64_t{*in_++} << bitsLeft_;
      bitsLeft_ += 8;
    }
  }
  unsigned Take(unsigned n) {
    unsigned v = static_cast<unsigned>(bitBuf_ & Mask(n));
    bitBuf_ >>= n;
    bitsLeft_ -= n;
    return v;
  }
  unsigned Bits(unsigned n) {
    Need(n);
    return Take(n);
  }
  // One code through a table, pulling input only as far as the code needs.
  uint32_t Decode(const QvInflateCore::Table& t) {
    FillFromPiece();
    for (;;) {
      uint32_t e = t.entries[bitBuf_ & Mask(t.bits)];
      if (e & kFlagSub) {
        unsigned pb = e & 31;
        if (bitsLeft_ >= pb) {
          uint32_t e2 = t.entries[(e >> 16) + ((bitBuf_ >> pb) & Mask((e >> 5) & 31))];
          if (pb + (e2 & 31) <= bitsLeft_) {
            Take(pb);
            Take(e2 & 31);
            return e2;
          }
        }
      } else if ((e & 31) <= bitsLeft_) {
        Take(e & 31);
        return e;
      }
      Need(bitsLeft_ + 8);
      FillFromPiece();
    }
  }

  void PutByte(uint8_t b) {
    win_[wpos_++] = b;
    if (wpos_ == QvInflateCore::kWindowSize) FlushFull();
  }

  // A copy that may wrap around the window or end at its end; works in pieces up to the window end.
  void SlowCopy(uint32_t len, uint32_t dist) {
    constexpr uint32_t kSize = QvInflateCore::kWindowSize;
    uint32_t src = (wpos_ + kSize - dist) & (kSize - 1);
    while (len) {
      uint32_t piece = std::min(len, kSize - std::max(src, wpos_));
      if (src < wpos_ && wpos_ - src < piece) {
        for (uint32_t i = 0; i < piece; ++i) win_[wpos_ + i] = win_[src + i];
      } else {
        std::memmove(win_ + wpos_, win_ + src, piece);
      }
      wpos_ += piece;
      src += piece;
      len -= piece;
      if (src == kSize) src = 0;
      if (wpos_ == kSize) FlushFull();
    }
  }

  void CheckDistance(uint32_t dist) { QvBadDataIf(dist > wpos_ && dist > flushed_ + wpos_); }

  void Stored() {
    Take(bitsLeft_ & 7);
    unsigned len = Bits(16);
    unsigned nlen = Bits(16);
    QvBadDataIf((len ^ 0xFFFFu) != nlen);
    while (len && bitsLeft_ >= 8) {
      PutByte(static_cast<uint8_t>(Take(8)));
      --len;
    }
    if (!len) return;
    bitBuf_ = 0;  // drop look-ahead bits; the input pointer is exact now
    while (len) {
      if (in_ == inEnd_) QvEndOfDataIf(!NextPiece());
      uint32_t n = static_cast<uint32_t>(std::min<size_t>({len, static_cast<size_t>(inEnd_ - in_),
                                                           QvInflateCore::kWindowSize - wpos_}));
      std::memcpy(win_ + wpos_, in_, n);
      in_ += n;
      wpos_ += n;
      len -= n;
      if (wpos_ == QvInflateCore::kWindowSize) FlushFull();
    }
  }

  void Dynamic() {
    Need(14);
    unsigned nl = Take(5) + 257;
    unsigned nd = Take(5) + 1;
    unsigned nb = Take(4) + 4;
    uint8_t cl[kNumCodeLenSymbols] = {};
    for (unsigned i = 0; i < nb; ++i) cl[kCodeLenOrder[i]] = static_cast<uint8_t>(Bits(3));
    core_.Build(core_.codeLen_, cl, kNumCodeLenSymbols, kCodeLenBits, QvInflateCore::Kind::kCodeLen, false);
    QvBadDataIf(core_.codeLen_.bits == 0);

    uint8_t lens[kNumLitLenSymbols + kNumDistSymbols];
    const unsigned total = nl + nd;
    unsigned i = 0;
    uint8_t prev = 0;
    while (i < total) {
      unsigned sym = Decode(core_.codeLen_) >> 16;
      unsigned rep;
      uint8_t val;
      if (sym < 16) {
        lens[i++] = prev = static_cast<uint8_t>(sym);
        continue;
      } else if (sym == 16) {
        rep = 3 + Bits(2);
        val = prev;
      } else if (sym == 17) {
        rep = 3 + Bits(3);
        val = prev = 0;
      } else {
        rep = 11 + Bits(7);
        val = prev = 0;
      }
      QvBadDataIf(rep > total - i);
      std::memset(lens + i, val, rep);
      i += rep;
    }
    core_.Build(core_.lit_, lens, nl, kLitBits, QvInflateCore::Kind::kLitLen, false);
    QvBadDataIf(core_.lit_.bits == 0);
    core_.Build(core_.dist_, lens + nl, nd, kDistBits, QvInflateCore::Kind::kDist, true);
    QvBadDataIf(core_.dist_.bits == 0 && nl >= 258);
    if (core_.dist_.bits == 0) core_.dist_.bits = kDistBits;  // all entries bad
  }

  // Symbols of one compressed block until its end code.
  void Codes(const QvInflateCore::Table& lt, const QvInflateCore::Table& dt) {
    for (;;) {
      if (FastLoop(lt, dt)) return;
      // One symbol the careful way.
      uint32_t e = Decode(lt);
      QvBadDataIf(e & kFlagBad);
      if (e & kFlagLiteral) {
        PutByte(static_cast<uint8_t>(e >> 16));
        continue;
      }
      if (e & kFlagEnd) return;
      uint32_t len = (e >> 16) + Bits((e >> 5) & 31);
      uint32_t d = Decode(dt);
      QvBadDataIf(d & kFlagBad);
      uint32_t dist = (d >> 16) + Bits((d >> 5) & 31);
      CheckDistance(dist);
      SlowCopy(len, dist);
    }
  }

  // Decodes whole symbols while the input piece and the window have room; true at the block's end.
  bool FastLoop(const QvInflateCore::Table& lt, const QvInflateCore::Table& dt) {
    constexpr uint32_t kSize = QvInflateCore::kWindowSize;
    constexpr uint32_t kRoom = 258 + 16;
    uint64_t bitbuf = bitBuf_;
    unsigned bitsleft = bitsLeft_;
    const uint8_t* in = in_;
    // The entry refill and one length/distance pair's two refills advance at most 7 + 4 + 4 bytes
    // and the last of them loads 8: 32 bytes of margin keep every load inside the piece.
    const uint8_t* const inLimit = inEnd_ - std::min<size_t>(inEnd_ - in_, 32);
    uint8_t* const win = win_;
    uint32_t wpos = wpos_;
    uint64_t flushed = flushed_;
    const uint32_t* const ltab = lt.entries.data();
    const uint32_t* const dtab = dt.entries.data();
    const uint64_t lmask = Mask(lt.bits);
    const uint64_t dmask = Mask(dt.bits);
    const unsigned lbits = lt.bits;
    const unsigned dbits = dt.bits;
    bool ended = false;
    bool bad = false;

    auto refill = [&]() {
      bitbuf |= Load64(in) << bitsleft;
      in += (63 - bitsleft) >> 3;
      bitsleft |= 56;
    };

    // Invariant at the top of the loop: at least 32 bits held and e is the entry they select.
    if (in < inLimit && wpos < kSize - kRoom) {
      refill();
      uint32_t e = ltab[bitbuf & lmask];
      for (;;) {
        if (e & kFlagSub) {
          bitbuf >>= lbits;
          bitsleft -= lbits;
          e = ltab[(e >> 16) + (bitbuf & Mask((e >> 5) & 31))];
        }
        unsigned n = e & 31;
        bitbuf >>= n;
        bitsleft -= n;
        if (e & kFlagLiteral) {
          win[wpos++] = static_cast<uint8_t>(e >> 16);
          refill();
          e = ltab[bitbuf & lmask];
          if ((e & (kFlagLiteral | kFlagSub)) == kFlagLiteral) {
            // A second literal from the same refill (56 bits held, at most 15 used).
            unsigned n2 = e & 31;
            bitbuf >>= n2;
            bitsleft -= n2;
            win[wpos++] = static_cast<uint8_t>(e >> 16);
            e = ltab[bitbuf & lmask];
          }
          if (in >= inLimit || wpos >= kSize - kRoom) break;
          continue;
        }
        if (e & (kFlagEnd | kFlagBad)) {
          if (e & kFlagBad) {
            bad = true;
          } else {
            ended = true;
          }
          break;
        }
        unsigned extra = (e >> 5) & 31;
        uint32_t len = (e >> 16) + static_cast<uint32_t>(bitbuf & Mask(extra));
        bitbuf >>= extra;
        bitsleft -= extra;
        refill();
        uint32_t d = dtab[bitbuf & dmask];
        if (d & kFlagSub) {
          bitbuf >>= dbits;
          bitsleft -= dbits;
          d = dtab[(d >> 16) + (bitbuf & Mask((d >> 5) & 31))];
        }
        if (d & kFlagBad) {
          bad = true;
          break;
        }
        unsigned dn = d & 31;
        bitbuf >>= dn;
        bitsleft -= dn;
        unsigned dextra = (d >> 5) & 31;
        uint32_t dist = (d >> 16) + static_cast<uint32_t>(bitbuf & Mask(dextra));
        bitbuf >>= dextra;
        bitsleft -= dextra;
        refill();
        e = ltab[bitbuf & lmask];

        if (dist > wpos || wpos + len >= kSize) {
          // Wrapping source, a long Deflate64 copy or a reference before the stream: the slow copy.
          if (dist > wpos && dist > flushed + wpos) {
            bad = true;
            break;
          }
          bitBuf_ = bitbuf;
          bitsLeft_ = bitsleft;
          in_ = in;
          wpos_ = wpos;
          SlowCopy(len, dist);
          wpos = wpos_;
          flushed = flushed_;
        } else {
          uint8_t* dst = win + wpos;
          const uint8_t* src = dst - dist;
          uint8_t* const end = dst + len;
          wpos += len;
          if (dist >= 8) {
            Store64(dst, Load64(src));
            Store64(dst + 8, Load64(src + 8));
            dst += 16;
            src += 16;
            while (dst < end) {
              Store64(dst, Load64(src));
              Store64(dst + 8, Load64(src + 8));
              dst += 16;
              src += 16;
            }
          } else if (dist == 1) {
            uint64_t v = uint64_t{*src} * 0x0101010101010101ull;
            do {
              Store64(dst, v);
              Store64(dst + 8, v);
              dst += 16;
            } while (dst < end);
          } else {
            do {
              *dst++ = *src++;
            } while (dst < end);
          }
        }
        if (in >= inLimit || wpos >= kSize - kRoom) break;
      }
    }
    bitBuf_ = bitbuf;
    bitsLeft_ = bitsleft;
    in_ = in;
    wpos_ = wpos;
    QvBadDataIf(bad);
    return ended;
  }

  QvInflateCore& core_;
  QvInflateInput& input_;
  QvInflateOutput& output_;
  uint8_t* const win_;
  uint64_t bitBuf_ = 0;
  unsigned bitsLeft_ = 0;
  const uint8_t* in_ = nullptr;
  const uint8_t* inEnd_ = nullptr;
  const uint8_t* pieceStart_ = nullptr;
  uint64_t before_ = 0;
  uint32_t wpos_ = 0;
  uint64_t flushed_ = 0;
};

void QvInflateCore::Run(QvInflateInput& input, QvInflateOutput& output) {
  bytesIn_ = 0;
  bytesOut_ = 0;
  QvInflateRun run(*this, input, output);
  run.Run();
}

namespace {

class SpanInput : public QvInflateInput {
 public:
  SpanInput(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Next(const uint8_t*& b, const uint8_t*& e) override {
    if (done_ || n_ == 0) return false;
    done_ = true;
    b = p_;
    e = p_ + n_;
    return true;
  }

 private:
  const uint8_t* p_;
  size_t n_;
  bool done_ = false;
};

class VectorOutput : public QvInflateOutput {
 public:
  explicit VectorOutput(std::vector<uint8_t>& v) : v_(v) {}
  void Write(const uint8_t* d, size_t n) override { v_.insert(v_.end(), d, d + n); }

 private:
  std::vector<uint8_t>& v_;
};

}  // namespace

std::vector<uint8_t> QvInflateBuffer(const uint8_t* data, size_t size, DeflateType type, uint64_t* used) {
  std::vector<uint8_t> out;
  QvInflateCore core(type);
  SpanInput in(data, size);
  VectorOutput sink(out);
  core.Run(in, sink);
  if (used) *used = core.BytesIn();
  return out;
}

}  // namespace QvPipeLib
