// The Deflate encoder: input buffer, parsers, block planning and the bit writer; see the header.
//
// Input sits in one 4 MiB buffer that slides down by multiples of the finders' cyclic size between
// blocks, keeping the whole history. A block is at most 60923 input bytes. The multi-pass levels record
// every finder answer of a block's first parse in a match cache (count, then length and distance
// pairs), so later parses of the same bytes, with other prices or as a half block, replay it; the
// positions where the optimal parser restarts depend only on the matches, never on prices, so every
// replay stays in step with the cache.
#include "QvPipeLib/LinkNodes/Deflate/QvDeflateEncoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "QvPipeLib/LinkNodes/Deflate/QvDeflateBadData.h"
#include "QvPipeLib/LinkNodes/Deflate/QvHashBucketFinder.h"
#include "QvPipeLib/LinkNodes/Deflate/QvHuffmanBuilder.h"
#include "QvPipeLib/LinkNodes/Deflate/QvMatchFinders.h"

namespace QvPipeLib {

using namespace QvDeflateFormat;

namespace {

constexpr uint32_t kBufSize = 4u << 20;
constexpr uint32_t kBlockBytes = 60923;
constexpr uint32_t kNumOpts = 4096;
constexpr uint32_t kLookahead = kBlockBytes + 2 * (kNumOpts + 2 * 258) + 64;
constexpr uint32_t kKeepBehind = 65536 + 4354;
constexpr uint32_t kCacheSize = 1310700;
constexpr uint32_t kCacheLimit = 653285;
constexpr uint32_t kInfPrice = (1u << 28) - 1;
constexpr uint32_t kOutFlush = 1u << 20;
constexpr uint32_t kOutSize = 3u << 20;
constexpr int kNumPlans = 1024;
// The fastest level: values a block, and the longest match whose every position goes into the finder
// (of a longer one only the first and last few do).
constexpr uint32_t kFastValueLimit = 16384;
constexpr uint32_t kFastInsertAll = 12;
// The single-pass optimal levels insert, of the positions a long match skips, the first and last
// kSkipEdge and every kSkipStride-th in between: each insertion costs a tree descent, and the
// positions left out inside a long repeat seldom start a better match later.
constexpr uint32_t kSkipEdge = 4;
constexpr uint32_t kSkipStride = 2;

struct Value {
  uint16_t a;  // 0x8000 | literal, or length - 3
  uint16_t b;  // distance - 1
};

struct Plan {
  uint8_t lens[kNumLitLenSymbols + kNumDistSymbols];
  bool split, stored, fixed;
  uint32_t pos, size, cachePos, cacheEnd;
};

struct Step {
  uint16_t len;
  uint16_t dist;  // distance - 1 for a match
};

uint8_t g_fastPos[512];
// Slots of distance - 1 below 512 at their own index, of the larger ones (below 65536) at 512 + d / 256.
uint8_t g_distSlot[512 + 256];
uint8_t g_lenSlot32[256];
uint8_t g_lenSlot64[256];

struct TableInit {
  TableInit() {
    for (unsigned d = 0; d < 512; ++d) {
      unsigned s = 0;
      while (s + 1 < 32 && kDistBase[s + 1] - 1 <= d) ++s;
      g_fastPos[d] = static_cast<uint8_t>(s);
    }
    for (unsigned d = 0; d < 512; ++d) g_distSlot[d] = g_fastPos[d];
    for (unsigned d = 2; d < 256; ++d) g_distSlot[512 + d] = static_cast<uint8_t>(g_fastPos[d] + 16);
    for (unsigned l = 0; l < 256; ++l) {
      unsigned s = 0;
      while (s + 1 < 28 && kLenBase32[s + 1] - 3u <= l) ++s;
      g_lenSlot64[l] = static_cast<uint8_t>(s);
      g_lenSlot32[l] = static_cast<uint8_t>(l == 255 ? 28 : s);
    }
  }
} g_tableInit;

inline unsigned DistSlot(uint32_t d1) { return g_distSlot[d1 < 512 ? d1 : 512 + (d1 >> 8)]; }

// The optimal parser's lanes: W prices or links of the node arrays as one vector.
template <int W>
struct Lanes;
template <>
struct Lanes<4> {
  typedef int32_t V __attribute__((vector_size(16)));
};
template <>
struct Lanes<8> {
  typedef int32_t V __attribute__((vector_size(32)));
};

}  // namespace

class QvDeflateEncoderImpl {
 public:
  QvDeflateEncoderImpl() : buf_(new uint8_t[kBufSize + 16]), out_(new uint8_t[kOutSize]) {
    values_.resize(65536);
  }

  void Configure(int level, DeflateType type) {
    level = std::clamp(level, 0, 9);
    deflate64_ = (type == kDeflate64);
    maxMatch_ = deflate64_ ? 257 : 258;
    maxDist_ = deflate64_ ? 65536 : 32768;
    lenSlot_ = deflate64_ ? g_lenSlot64 : g_lenSlot32;
    lenExtra_ = deflate64_ ? kLenExtra64 : kLenExtra32;
    lenBase_ = deflate64_ ? kLenBase64 : kLenBase32;
    optimal_ = level >= 5;
    fastest_ = level <= 1;
    fastBytes_ = level >= 7 ? 64 : 32;
    const int p = level >= 7 ? 3 : 1;
    divPasses_ = p;
    passes_ = p == 1 ? 1 : 2;
    multiPass_ = passes_ != 1 || divPasses_ != 1;
    cycles_ = 16 + fastBytes_ / 2;
    valueLimit_ = 7168 + 4096 * static_cast<uint32_t>(divPasses_);
    if (optimal_ && !multiPass_) valueLimit_ *= 2;  // such a block may be split in two when written
    if (fastest_) valueLimit_ = kFastValueLimit;
    if (multiPass_) cache_.resize(kCacheSize + 2 * 520);
  }

  uint64_t Encode(QvDeflateSource& source, QvDeflateSink& sink, bool finish, const uint8_t* history,
                  size_t historySize) {
    source_ = &source;
    sink_ = &sink;
    filled_ = cpos_ = 0;
    slid_ = 0;
    base_ = 0;
    eof_ = false;
    written_ = 0;
    acc_ = 0;
    nbits_ = 0;
    outPos_ = 0;
    // A multi-pass run ends replaying its match cache; a single-pass run after it must search.
    live_ = true;
    cachePos_ = 0;
    // The finder's heads are cleared one by one where the run before used the same finder over a
    // short input that never slid, as the buffer still holds what their hashes were made of.
    const Finder finder = optimal_ ? kTree : fastest_ ? kBuckets : kChains;
    const uint8_t* usedBuf = lastFinder_ == finder && lastEnd_ <= kClearEach ? buf_.get() : nullptr;
    const uint32_t usedEnd = lastEnd_;
    lastFinder_ = kNone;
    if (finder == kTree) {
      bt_.Init(maxDist_, cycles_, usedBuf, usedEnd);
    } else if (finder == kBuckets) {
      fb_.Init(maxDist_);
    } else {
      hc_.Init(maxDist_, cycles_, fastBytes_, usedBuf, usedEnd);
    }
    if (history && historySize) {
      // Known preceding bytes: into the buffer and the finder, but never coded.
      const uint32_t h = static_cast<uint32_t>(std::min<size_t>(historySize, maxDist_));
      std::memcpy(buf_.get(), history + historySize - h, h);
      filled_ = cpos_ = base_ = h;
      Fill();
      // Inserted once the input follows, so every tree node is ordered over its full match length.
      for (uint32_t p = 0; p < h; ++p) {
        uint32_t avail = filled_ - p;
        if (avail < 3) break;
        if (optimal_) {
          bt_.Search(buf_.get(), p, std::min(fastBytes_, avail), nullptr);
        } else if (fastest_) {
          fb_.Insert(buf_.get(), p);
        } else {
          hc_.Insert(buf_.get(), p);
        }
      }
    }
    uint8_t* l = plans_[1].lens;
    std::fill(l, l + 256, 8);
    l[256] = 13;
    std::fill(l + 257, l + 288, 5);
    std::fill(l + 288, l + 320, 5);
    bool firstBlock = true;

    do {
      if (cpos_ + kLookahead > kBufSize) Slide();
      Fill();
      if (firstBlock && optimal_ && !multiPass_) InitialLiteralLengths(l);
      firstBlock = false;
      if (outPos_ > kOutFlush) FlushBytes();
      uint32_t size;
      if (multiPass_) {
        Plan& p = plans_[1];
        p.pos = cpos_;
        p.cachePos = 0;
        p.size = kBlockBytes;
        live_ = true;
        GetBlockPrice(1, divPasses_);
        size = p.size;
        CodeBlock(1, finish && eof_ && cpos_ + size >= filled_);
      } else {
        size = PlanSingle(finish);
      }
      cpos_ += size;
      if (!sink_->Progress(slid_ + cpos_ - base_, written_ + outPos_ + (nbits_ ? 1 : 0))) throw QvLib::QvSevereError(kQvErrUnexpected);
    } while (!(eof_ && cpos_ >= filled_));
    FlushPartial();
    lastFinder_ = finder;
    lastEnd_ = slid_ ? UINT32_MAX : filled_;
    return written_;
  }

  uint64_t BytesRead() const { return slid_ + filled_ - base_; }

 private:
  // ---- Input ----
  void Fill() {
    while (!eof_ && filled_ < cpos_ + kLookahead && filled_ < kBufSize) {
      size_t n = source_->Read(buf_.get() + filled_, kBufSize - filled_);
      if (n == 0) {
        eof_ = true;
      } else {
        filled_ += static_cast<uint32_t>(n);
      }
    }
    std::memset(buf_.get() + filled_, 0, 16);
  }
  void Slide() {
    if (cpos_ <= kKeepBehind) return;
    uint32_t by = (cpos_ - kKeepBehind) & ~kQvCyclicMask;
    if (!by) return;
    std::memmove(buf_.get(), buf_.get() + by, filled_ - by);
    filled_ -= by;
    cpos_ -= by;
    slid_ += by;
    if (optimal_) {
      bt_.Slide(by);
    } else if (fastest_) {
      fb_.Slide(by);
    } else {
      hc_.Slide(by);
    }
  }

  // Literal lengths for pricing the first block, which has no code before it: a code over the byte
  // counts of the block's input, one bit longer since most bytes will go into matches (a short input
  // priced with flat 8-bit literals picks too many short matches).
  void InitialLiteralLengths(uint8_t* lens) {
    uint32_t freq[256] = {};
    const uint32_t end = std::min(filled_, cpos_ + kBlockBytes);
    const uint8_t* b = buf_.get();
    for (uint32_t i = cpos_; i < end; ++i) freq[b[i]]++;
    for (auto& f : freq) f = f * 4 + 1;
    uint8_t est[256];
    QvHuffmanLengths(freq, 256, kMaxCodeLen - 1, est);
    for (int i = 0; i < 256; ++i) lens[i] = static_cast<uint8_t>(est[i] + 1);
  }

  // ---- Bit writer ----
  void Put(uint32_t v, unsigned n) {
    acc_ |= uint64_t{v} << nbits_;
    nbits_ += n;
    if (nbits_ >= 32) {
      uint32_t w = static_cast<uint32_t>(acc_);
      std::memcpy(out_.get() + outPos_, &w, 4);
      outPos_ += 4;
      acc_ >>= 32;
      nbits_ -= 32;
    }
  }
  void FlushBytes() {
    // Whole bytes only; bits in the accumulator stay.
    if (outPos_) sink_->Write(out_.get(), outPos_, 0);
    written_ += outPos_;
    outPos_ = 0;
  }
  void FlushPartial() {
    while (nbits_ >= 8) {
      out_[outPos_++] = static_cast<uint8_t>(acc_);
      acc_ >>= 8;
      nbits_ -= 8;
    }
    unsigned valid = nbits_;
    if (valid) out_[outPos_++] = static_cast<uint8_t>(acc_);
    acc_ = 0;
    nbits_ = 0;
    sink_->Write(out_.get(), outPos_, valid + 8);
    written_ += outPos_;
    outPos_ = 0;
  }

  // ---- Values and prices ----
  void ClearFreqs() {
    std::memset(litFreq_, 0, sizeof(litFreq_));
    std::memset(distFreq_, 0, sizeof(distFreq_));
    nvalues_ = 0;
  }
  void AddLiteral(uint8_t b) {
    litFreq_[b]++;
    values_[nvalues_++] = Value{static_cast<uint16_t>(0x8000u | b), 0};
  }
  void AddMatch(uint32_t len, uint32_t dist1) {
    litFreq_[257 + lenSlot_[len - 3]]++;
    distFreq_[DistSlot(dist1)]++;
    values_[nvalues_++] = Value{static_cast<uint16_t>(len - 3), static_cast<uint16_t>(dist1)};
  }
  void SetPrices(const uint8_t* lens) {
    if (!optimal_) return;
    for (int i = 0; i < 256; ++i) litPrice_[i] = lens[i] ? lens[i] : 11;
    for (int l = 0; l < 256; ++l) {
      unsigned s = lenSlot_[l];
      lenPrice_[l] = (lens[257 + s] ? lens[257 + s] : 11) + lenExtra_[s];
      lenPriceAt_[l + 3] = lenPrice_[l];
    }
    for (int s = 0; s < 32; ++s) distPrice_[s] = (lens[288 + s] ? lens[288 + s] : 6) + kDistExtra[s];
  }
  uint32_t DistPrice(uint32_t d1) const { return distPrice_[DistSlot(d1)]; }

  // ---- Matches for the optimal parser ----
  // The matches at pos as (length, distance - 1) pairs: their number, with m_ pointing at them (into
  // the match cache when it is kept, so a replay reads them where they lie).
  __attribute__((always_inline)) uint32_t GetMatches(uint32_t pos) {
    if (!live_) {
      const uint16_t* c = cache_.data() + cachePos_;
      const uint32_t n = c[0];
      m_ = c + 1;
      cachePos_ += 1 + 2 * n;
      return n;
    }
    return FindMatches(pos);
  }
  __attribute__((noinline)) uint32_t FindMatches(uint32_t pos) {
    uint16_t* out = multiPass_ ? cache_.data() + cachePos_ + 1 : matches_;
    uint32_t avail = filled_ - pos;
    uint32_t n = 0;
    if (avail >= 3) {
      uint32_t lim = std::min(fastBytes_, avail);
      n = bt_.Search(buf_.get(), pos, lim, out);
      if (n && out[2 * n - 2] == fastBytes_ && fastBytes_ < maxMatch_) {
        const uint8_t* cur = buf_.get() + pos;
        out[2 * n - 2] = static_cast<uint16_t>(
            QvMatchLength(cur, cur - out[2 * n - 1] - 1, fastBytes_, std::min(maxMatch_, avail)));
      }
    }
    m_ = out;
    if (multiPass_) {
      cache_[cachePos_] = static_cast<uint16_t>(n);
      cachePos_ += 1 + 2 * n;
    }
    return n;
  }
  void Skip(uint32_t pos, uint32_t n) {
    if (!live_) return;
    const uint32_t end = pos + n;
    for (uint32_t p = pos; p < end; ++p) {
      if (!multiPass_ && p >= pos + kSkipEdge && p + kSkipEdge < end && (p - pos) % kSkipStride) continue;
      uint32_t avail = filled_ - p;
      if (avail >= 3) bt_.Search(buf_.get(), p, std::min(fastBytes_, avail), nullptr);
    }
  }

  void Backward(uint32_t cur) {
    pathLen_ = 0;
    while (cur > 0) {
      const uint32_t link = link_[cur];
      const uint32_t prev = link & 0xFFFF;
      path_[pathLen_++] = Step{static_cast<uint16_t>(cur - prev), static_cast<uint16_t>(link >> 16)};
      cur = prev;
    }
    std::reverse(path_, path_ + pathLen_);
  }

  // One stretch of the optimal parse from pos: fills path_. The nodes are two arrays, the price of
  // reaching each position and its link: the previous position in the low half and the distance - 1
  // of the match from it in the high half; a step of one byte is a literal, a longer one a match.
  // Built for W lanes of the node arrays at a time, 8 where the processor has AVX2.
  void Segment(uint32_t pos) {
    if (avx2_) {
      Segment8(pos);
    } else {
      SegmentW<4>(pos);
    }
  }
  __attribute__((target("avx2"), noinline)) void Segment8(uint32_t pos) { SegmentW<8>(pos); }

  template <int W>
  __attribute__((always_inline)) void SegmentW(uint32_t pos) {
    using V = typename Lanes<W>::V;
    pathLen_ = 0;
    const uint8_t* data = buf_.get() + pos;
    uint32_t n = GetMatches(pos);
    if (!n) {
      path_[pathLen_++] = Step{1, 0};
      return;
    }
    const uint16_t* m = m_;
    uint32_t lenMain = m[2 * n - 2];
    if (lenMain > fastBytes_) {
      path_[pathLen_++] = Step{static_cast<uint16_t>(lenMain), m[2 * n - 1]};
      Skip(pos + 1, lenMain - 1);
      return;
    }
    uint32_t* const price = price_;
    uint32_t* const link = link_;
    const uint32_t* const lenPrice = lenPriceAt_;
    price[1] = litPrice_[data[0]];
    link[1] = 0;
    price[2] = kInfPrice;
    for (uint32_t k = 0, len = 3; k < n; ++k) {
      const uint16_t d = m[2 * k + 1];
      const uint32_t dp = DistPrice(d);
      const uint32_t lk = uint32_t{d} << 16;
      for (const uint32_t end = m[2 * k]; len <= end; ++len) {
        price[len] = dp + lenPrice[len];
        link[len] = lk;
      }
    }
    V lane;
    for (int i = 0; i < W; ++i) lane[i] = i;
    const V inf = V{} + static_cast<int32_t>(kInfPrice);
    int32_t dps[2 * 260 / 3], lks[2 * 260 / 3];
    uint32_t lenEnd = lenMain;
    for (uint32_t cur = 1;; ++cur) {
      if (cur == lenEnd || cur == kNumOpts || (multiPass_ && cachePos_ > kCacheLimit)) {
        Backward(cur);
        return;
      }
      n = GetMatches(pos + cur);
      m = m_;
      const uint32_t newLen = n ? m[2 * n - 2] : 0;
      if (newLen > fastBytes_) {
        Backward(cur);
        path_[pathLen_++] = Step{static_cast<uint16_t>(newLen), m[2 * n - 1]};
        Skip(pos + cur + 1, newLen - 1);
        return;
      }
      const uint32_t curPrice = price[cur];
      // Without a branch, which would go either way at random.
      const uint32_t p1 = curPrice + litPrice_[data[cur]];
      const uint32_t oldPrice = price[cur + 1];
      const bool lower = p1 < oldPrice;
      price[cur + 1] = lower ? p1 : oldPrice;
      link[cur + 1] = lower ? cur : link[cur + 1];
      if (!n) continue;
      // Nodes past lenEnd are new: they read as unreached in the lanes below, which store them,
      // except cur + 2, which no match reaches.
      const uint32_t oldEnd = lenEnd;
      if (lenEnd < cur + newLen) {
        if (lenEnd < cur + 2) price[cur + 2] = kInfPrice;
        lenEnd = cur + newLen;
      }
      // Each length is priced once, by the shortest listed match that reaches it (the one with the
      // lowest distance price of those). A node takes only a strictly lower price. Prices stay far
      // below 2^31, so the signed compares are exact; lanes past the longest match keep their node.
      for (uint32_t k = 0; k < n; ++k) {
        const uint16_t d = m[2 * k + 1];
        dps[k] = static_cast<int32_t>(curPrice + DistPrice(d));
        lks[k] = static_cast<int32_t>(cur | uint32_t{d} << 16);
      }
      uint32_t* pr = price + cur;
      uint32_t* lo = link + cur;
      const V oldEndV = V{} + static_cast<int32_t>(oldEnd - cur);
      const V topV = V{} + static_cast<int32_t>(newLen);
      for (uint32_t k = 0, len = 3; len <= newLen; len += W) {
        while (m[2 * k] < len) ++k;
        V dpv = V{} + dps[k];
        V lkv = V{} + lks[k];
        const V at = lane + static_cast<int32_t>(len);
        for (uint32_t j = k + 1; j < n && m[2 * j - 2] < len + W - 1; ++j) {
          const V past = at > static_cast<int32_t>(m[2 * j - 2]);
          dpv = (dpv & ~past) | ((V{} + dps[j]) & past);
          lkv = (lkv & ~past) | ((V{} + lks[j]) & past);
        }
        V lp, old, oldLink;
        std::memcpy(&lp, lenPrice + len, sizeof(V));
        std::memcpy(&old, pr + len, sizeof(V));
        std::memcpy(&oldLink, lo + len, sizeof(V));
        const V fresh = at > oldEndV;
        old = (old & ~fresh) | (inf & fresh);
        const V p = dpv + lp;
        const V better = (p < old) & (at <= topV);
        const V np = (p & better) | (old & ~better);
        const V nl = (lkv & better) | (oldLink & ~better);
        std::memcpy(pr + len, &np, sizeof(V));
        std::memcpy(lo + len, &nl, sizeof(V));
      }
    }
  }

  // Parses from pos until stopSize bytes (or, in a first parse, the end of the input or the value
  // limit); fills the values and frequencies and returns the bytes parsed.
  uint32_t ParseBlock(uint32_t pos, uint32_t stopSize, bool first) {
    if (fastest_) return ParseFast(pos, stopSize);
    ClearFreqs();
    uint32_t parsed = 0;
    const uint8_t* buf = buf_.get();
    if (!optimal_) {
      while (parsed < stopSize && pos < filled_ && nvalues_ < valueLimit_) {
        uint32_t avail = filled_ - pos;
        uint32_t maxLen = std::min(maxMatch_, avail);
        uint32_t dist = 0;
        uint32_t len = maxLen >= 3 ? hc_.FindAndInsert(buf, pos, maxLen, dist) : 0;
        if (len) {
          AddMatch(len, dist - 1);
          for (uint32_t p = pos + 1; p < pos + len; ++p)
            if (filled_ - p >= 3) hc_.Insert(buf, p);
          pos += len;
          parsed += len;
        } else {
          AddLiteral(buf[pos]);
          ++pos;
          ++parsed;
        }
      }
      litFreq_[kEndOfBlock]++;
      return parsed;
    }
    for (;;) {
      if (multiPass_ && cachePos_ > kCacheLimit) break;
      if (parsed >= stopSize) break;
      if (pos >= filled_) break;
      if (first && nvalues_ >= valueLimit_) break;
      Segment(pos);
      for (uint32_t i = 0; i < pathLen_; ++i) {
        const Step& s = path_[i];
        if (s.len == 1) {
          AddLiteral(buf[pos]);
        } else {
          AddMatch(s.len, s.dist);
        }
        pos += s.len;
        parsed += s.len;
      }
    }
    litFreq_[kEndOfBlock]++;
    return parsed;
  }

  // Greedy parse of the fastest level over the bucket finder: its longest candidate is taken at once.
  uint32_t ParseFast(uint32_t pos, uint32_t stopSize) {
    // Locals throughout: stores into the frequency and hash tables could alias the members.
    uint32_t lit[kNumLitLenSymbols] = {};
    uint32_t dst[kNumDistSymbols] = {};
    const uint8_t* buf = buf_.get();
    uint32_t* table = fb_.Table();
    Value* vals = values_.data();
    const uint8_t* lenSlot = lenSlot_;
    const uint32_t maxDist = maxDist_, maxMatch = maxMatch_, filled = filled_, limit = valueLimit_;
    const uint32_t start = pos;
    const uint32_t end = std::min(filled, pos + stopSize);
    uint32_t n = 0;
    while (pos < end && n < limit) {
      const uint32_t avail = filled - pos;
      if (avail >= QvHashBucketFinder::kMinMatch) {
        uint32_t dist = 0;
        const uint32_t len =
            QvHashBucketFinder::FindAndInsert(table, maxDist, buf, pos, std::min(maxMatch, avail), dist);
        if (len) {
          lit[257 + lenSlot[len - 3]]++;
          dst[DistSlot(dist - 1)]++;
          vals[n++] = Value{static_cast<uint16_t>(len - 3), static_cast<uint16_t>(dist - 1)};
          if (len <= kFastInsertAll) {
            for (uint32_t p = pos + 1; p < pos + len; ++p) QvHashBucketFinder::Insert(table, buf, p);
          } else {
            for (uint32_t p = pos + 1; p < pos + 4; ++p) QvHashBucketFinder::Insert(table, buf, p);
            for (uint32_t p = pos + len - 4; p < pos + len; ++p) QvHashBucketFinder::Insert(table, buf, p);
          }
          pos += len;
          continue;
        }
      }
      lit[buf[pos]]++;
      vals[n++] = Value{static_cast<uint16_t>(0x8000u | buf[pos]), 0};
      ++pos;
    }
    lit[kEndOfBlock]++;
    std::memcpy(litFreq_, lit, sizeof(lit));
    std::memcpy(distFreq_, dst, sizeof(dst));
    nvalues_ = n;
    return pos - start;
  }

  // ---- Codes ----
  static unsigned LengthLimit(uint32_t v) { return v > 18000 ? 12 : v > 7000 ? 11 : v <= 2000 ? 9 : 10; }

  struct RleOp {
    uint8_t sym;
    uint8_t extra;
  };
  void Rle(const uint8_t* list, unsigned num) {
    int prevLen = -1;
    int nextLen = list[0];
    unsigned count = 0, maxCount = 7, minCount = 4;
    if (nextLen == 0) {
      maxCount = 138;
      minCount = 3;
    }
    for (unsigned n = 0; n < num; ++n) {
      int curLen = nextLen;
      nextLen = n + 1 < num ? list[n + 1] : 0xFF;
      if (++count < maxCount && curLen == nextLen) continue;
      if (count < minCount) {
        for (unsigned k = 0; k < count; ++k) rle_[nrle_++] = RleOp{static_cast<uint8_t>(curLen), 0};
      } else if (curLen != 0) {
        if (curLen != prevLen) {
          rle_[nrle_++] = RleOp{static_cast<uint8_t>(curLen), 0};
          --count;
        }
        rle_[nrle_++] = RleOp{16, static_cast<uint8_t>(count - 3)};
      } else if (count <= 10) {
        rle_[nrle_++] = RleOp{17, static_cast<uint8_t>(count - 3)};
      } else {
        rle_[nrle_++] = RleOp{18, static_cast<uint8_t>(count - 11)};
      }
      count = 0;
      prevLen = curLen;
      if (nextLen == 0) {
        maxCount = 138;
        minCount = 3;
      } else if (curLen == nextLen) {
        maxCount = 6;
        minCount = 3;
      } else {
        maxCount = 7;
        minCount = 4;
      }
    }
  }

  // Price in bits of the current values under the lengths (code bits plus extra bits).
  uint64_t ValuesPrice(const uint8_t* lens) const {
    uint64_t price = 0;
    for (int i = 0; i < 257; ++i) price += uint64_t{litFreq_[i]} * lens[i];
    for (int s = 0; s < 29; ++s) price += uint64_t{litFreq_[257 + s]} * (lens[257 + s] + lenExtra_[s]);
    for (int s = 0; s < 32; ++s) price += uint64_t{distFreq_[s]} * (lens[288 + s] + kDistExtra[s]);
    return price;
  }

  // Dynamic code for the current frequencies: lens_, codes_ and the header; returns the block price.
  uint64_t BuildDynamic() { return BuildDynamic(nvalues_); }
  uint64_t BuildDynamic(uint32_t valueCount) {
    unsigned limit = LengthLimit(valueCount);
    uint32_t lf[kNumLitLenSymbols];
    std::memcpy(lf, litFreq_, sizeof(lf));
    unsigned usedLit = 0;
    for (unsigned i = 0; i < 286; ++i) usedLit += lf[i] != 0;
    if (usedLit < 2) lf[lf[0] ? 1 : 0]++;  // two codes at least, for strict decoders
    QvHuffmanLengths(lf, kNumLitLenSymbols, limit, lens_);
    QvHuffmanLengths(distFreq_, kNumDistSymbols, limit, lens_ + 288);
    numLit_ = 286;
    while (numLit_ > 257 && !lens_[numLit_ - 1]) --numLit_;
    numDist_ = 32;
    while (numDist_ > 1 && !lens_[288 + numDist_ - 1]) --numDist_;
    nrle_ = 0;
    Rle(lens_, numLit_);
    Rle(lens_ + 288, numDist_);
    uint32_t clFreq[kNumCodeLenSymbols] = {};
    for (unsigned i = 0; i < nrle_; ++i) clFreq[rle_[i].sym]++;
    QvHuffmanLengths(clFreq, kNumCodeLenSymbols, 7, clLens_);
    numCl_ = 19;
    while (numCl_ > 4 && !clLens_[kCodeLenOrder[numCl_ - 1]]) --numCl_;
    uint64_t price = ValuesPrice(lens_);
    for (unsigned i = 0; i < nrle_; ++i) {
      unsigned s = rle_[i].sym;
      price += clLens_[s] + (s == 16 ? 2 : s == 17 ? 3 : s == 18 ? 7 : 0);
    }
    return price + 3 * numCl_ + 17;
  }

  static void FixedLens(uint8_t* lens) {
    std::fill(lens, lens + 144, 8);
    std::fill(lens + 144, lens + 256, 9);
    std::fill(lens + 256, lens + 280, 7);
    std::fill(lens + 280, lens + 288, 8);
    std::fill(lens + 288, lens + 320, 5);
  }
  static uint64_t StoredPrice(uint32_t size) {
    uint64_t pieces = size ? (size + 65534) / 65535 : 1;
    return pieces * 40 + uint64_t{size} * 8;
  }

  // ---- Writing ----
  void WriteStored(uint32_t pos, uint32_t size, bool final) {
    do {
      uint32_t piece = std::min<uint32_t>(size, 65535);
      Put(final && piece == size ? 1 : 0, 1);
      Put(0, 2);
      FlushPartial();
      out_[0] = static_cast<uint8_t>(piece);
      out_[1] = static_cast<uint8_t>(piece >> 8);
      out_[2] = static_cast<uint8_t>(~piece);
      out_[3] = static_cast<uint8_t>(~piece >> 8);
      std::memcpy(out_.get() + 4, buf_.get() + pos, piece);
      outPos_ = 4 + piece;
      pos += piece;
      size -= piece;
    } while (size);
  }

  void WriteValues(const uint8_t* lens) { WriteValues(lens, 0, nvalues_); }
  void WriteValues(const uint8_t* lens, uint32_t from, uint32_t to) {
    uint16_t codes[kNumLitLenSymbols + kNumDistSymbols];
    QvHuffmanCodes(lens, kNumLitLenSymbols, codes);
    QvHuffmanCodes(lens + 288, kNumDistSymbols, codes + 288);
    // The bit state in locals (stores through the byte pointer could alias the members): after each
    // code the whole bytes go out with one 8-byte store; the buffer has room beyond its flush mark.
    uint64_t acc = acc_;
    unsigned nb = nbits_;
    uint8_t* o = out_.get() + outPos_;
    auto put = [&](uint32_t v, unsigned n) {
      acc |= uint64_t{v} << nb;
      nb += n;
      std::memcpy(o, &acc, 8);
      const unsigned bytes = nb >> 3;
      o += bytes;
      acc >>= bytes * 8;  // at most 32: codes are at most 31 bits
      nb &= 7;
    };
    put(0, 0);
    const Value* vals = values_.data();
    const uint8_t* lenSlot = lenSlot_;
    const uint8_t* lenExtra = lenExtra_;
    const uint16_t* lenBase = lenBase_;
    for (uint32_t i = from; i < to; ++i) {
      const Value v = vals[i];
      if (v.a & 0x8000) {
        unsigned b = v.a & 0xFF;
        put(codes[b], lens[b]);
      } else {
        unsigned slot = lenSlot[v.a];
        unsigned sym = 257 + slot;
        put(codes[sym] | ((v.a + 3u - lenBase[slot]) << lens[sym]), lens[sym] + lenExtra[slot]);
        unsigned ds = DistSlot(v.b);
        put(codes[288 + ds] | ((v.b + 1u - kDistBase[ds]) << lens[288 + ds]), lens[288 + ds] + kDistExtra[ds]);
      }
    }
    put(codes[kEndOfBlock], lens[kEndOfBlock]);
    acc_ = acc;
    nbits_ = nb;
    outPos_ = static_cast<uint32_t>(o - out_.get());
  }

  void WriteDynamic(bool final) { WriteDynamic(final, 0, nvalues_); }
  void WriteDynamic(bool final, uint32_t from, uint32_t to) {
    Put(final ? 1 : 0, 1);
    Put(2, 2);
    Put(numLit_ - 257, 5);
    Put(numDist_ - 1, 5);
    Put(numCl_ - 4, 4);
    for (unsigned i = 0; i < numCl_; ++i) Put(clLens_[kCodeLenOrder[i]], 3);
    uint16_t clCodes[kNumCodeLenSymbols];
    QvHuffmanCodes(clLens_, kNumCodeLenSymbols, clCodes);
    for (unsigned i = 0; i < nrle_; ++i) {
      unsigned s = rle_[i].sym;
      Put(clCodes[s], clLens_[s]);
      if (s == 16) Put(rle_[i].extra, 2);
      if (s == 17) Put(rle_[i].extra, 3);
      if (s == 18) Put(rle_[i].extra, 7);
    }
    WriteValues(lens_, from, to);
  }

  void WriteFixed(bool final) {
    Put(final ? 1 : 0, 1);
    Put(1, 2);
    uint8_t lens[kNumLitLenSymbols + kNumDistSymbols];
    FixedLens(lens);
    WriteValues(lens);
  }

  // ---- Single-pass levels ----
  // Frequencies of values [from, to) plus the end code; answers their input bytes.
  uint32_t Recount(uint32_t from, uint32_t to) {
    std::memset(litFreq_, 0, sizeof(litFreq_));
    std::memset(distFreq_, 0, sizeof(distFreq_));
    uint32_t bytes = 0;
    for (uint32_t i = from; i < to; ++i) {
      const Value v = values_[i];
      if (v.a & 0x8000) {
        litFreq_[v.a & 0xFF]++;
        ++bytes;
      } else {
        litFreq_[257 + lenSlot_[v.a]]++;
        distFreq_[DistSlot(v.b)]++;
        bytes += v.a + 3u;
      }
    }
    litFreq_[kEndOfBlock]++;
    return bytes;
  }

  // Writes values [from, to) covering `bytes` input bytes at pos as one block, dynamic or stored.
  void WritePiece(uint32_t pos, uint32_t bytes, uint32_t from, uint32_t to, bool final) {
    Recount(from, to);
    uint64_t dyn = BuildDynamic(to - from);
    std::memcpy(plans_[1].lens, lens_, sizeof(lens_));
    if (StoredPrice(bytes) <= dyn) {
      WriteStored(pos, bytes, final);
    } else {
      WriteDynamic(final, from, to);
    }
  }

  uint32_t PlanSingle(bool finish) {
    SetPrices(plans_[1].lens);
    uint32_t size = ParseBlock(cpos_, kBlockBytes, true);
    const bool final = finish && eof_ && cpos_ + size >= filled_;
    const uint32_t n = nvalues_;
    if (optimal_ && n >= 512) {
      // The parsed values as one block or as two halves with codes of their own, whichever is
      // cheaper: long blocks suit uniform data, short ones data whose statistics drift.
      uint64_t whole = std::min(BuildDynamic(n), StoredPrice(size));
      const uint32_t m = n / 2;
      uint32_t bytesA = Recount(0, m);
      uint64_t a = std::min(BuildDynamic(m), StoredPrice(bytesA));
      uint32_t bytesB = Recount(m, n);
      uint64_t b = std::min(BuildDynamic(n - m), StoredPrice(bytesB));
      if (a + b < whole) {
        WritePiece(cpos_, bytesA, 0, m, false);
        WritePiece(cpos_ + bytesA, bytesB, m, n, final);
        return size;
      }
      WritePiece(cpos_, size, 0, n, final);
      return size;
    }
    uint64_t dyn = BuildDynamic();
    std::memcpy(plans_[1].lens, lens_, sizeof(lens_));
    if (StoredPrice(size) <= dyn) {
      WriteStored(cpos_, size, final);
    } else {
      WriteDynamic(final);
    }
    return size;
  }

  // ---- Multi-pass planning ----
  // A replayed parse depends only on where it starts, where it must stop and the lengths it is priced
  // with (its stops fall on the same positions whatever the prices), so one made before with the same
  // three is taken again instead of being redone: a pass whose code came out as the one it was priced
  // with, the halves' first passes (priced with the whole's code) when the whole is written, and the
  // fixed-code parse of a block written fixed.
  struct Parse {
    bool valid = false;
    uint32_t pos = 0, stopSize = 0, parsed = 0, cacheEnd = 0, n = 0;
    uint8_t lens[kNumLitLenSymbols + kNumDistSymbols];
    uint32_t lit[kNumLitLenSymbols];
    uint32_t dist[kNumDistSymbols];
    std::vector<Value> values;
  };
  static void CopyValues(Value* to, const Value* from, uint32_t n) {
    if (n) std::memcpy(to, from, n * sizeof(Value));
  }
  static constexpr int kNumKept = 8;  // plan entries whose parses are kept (three levels)

  void Keep(Parse& k, const uint8_t* lens, uint32_t pos, uint32_t stopSize, uint32_t parsed) {
    k.valid = true;
    k.pos = pos;
    k.stopSize = stopSize;
    k.parsed = parsed;
    k.cacheEnd = cachePos_;
    k.n = nvalues_;
    std::memcpy(k.lens, lens, sizeof(k.lens));
    std::memcpy(k.lit, litFreq_, sizeof(k.lit));
    std::memcpy(k.dist, distFreq_, sizeof(k.dist));
    if (k.values.size() < nvalues_) k.values.resize(std::max<size_t>(nvalues_, 4096));
    CopyValues(k.values.data(), values_.data(), nvalues_);
  }
  static bool Same(const Parse& k, const uint8_t* lens, uint32_t pos, uint32_t stopSize) {
    return k.valid && k.pos == pos && k.stopSize == stopSize && !std::memcmp(k.lens, lens, sizeof(k.lens));
  }
  // The parse of entry i from pos with stopSize bytes under lens, if one was kept; its bytes parsed.
  bool Recall(int i, const uint8_t* lens, uint32_t pos, uint32_t stopSize, uint32_t& parsed) {
    if (i >= kNumKept) return false;
    for (const Parse* k : {&lastParse_[i], &firstParse_[i]}) {
      if (!Same(*k, lens, pos, stopSize)) continue;
      nvalues_ = k->n;
      CopyValues(values_.data(), k->values.data(), k->n);
      std::memcpy(litFreq_, k->lit, sizeof(litFreq_));
      std::memcpy(distFreq_, k->dist, sizeof(distFreq_));
      cachePos_ = k->cacheEnd;
      parsed = k->parsed;
      return true;
    }
    // The two halves' first passes, one after the other, are the whole's parse.
    if (2 * i + 1 >= kNumKept) return false;
    const Parse& a = firstParse_[2 * i];
    const Parse& b = firstParse_[2 * i + 1];
    if (!a.valid || !b.valid || a.pos != pos || a.parsed > stopSize ||
        !Same(b, lens, pos + a.parsed, stopSize - a.parsed) || std::memcmp(a.lens, lens, sizeof(a.lens)))
      return false;
    nvalues_ = a.n + b.n;
    CopyValues(values_.data(), a.values.data(), a.n);
    CopyValues(values_.data() + a.n, b.values.data(), b.n);
    for (unsigned s = 0; s < kNumLitLenSymbols; ++s) litFreq_[s] = a.lit[s] + b.lit[s];
    for (unsigned s = 0; s < kNumDistSymbols; ++s) distFreq_[s] = a.dist[s] + b.dist[s];
    litFreq_[kEndOfBlock]--;  // one end code
    cachePos_ = b.cacheEnd;
    parsed = a.parsed + b.parsed;
    return true;
  }

  uint64_t TryDyn(int i, int passes) {
    Plan& p = plans_[i];
    SetPrices(p.lens);
    uint64_t price = 0;
    uint8_t used[kNumLitLenSymbols + kNumDistSymbols];
    std::memcpy(used, p.lens, sizeof(used));
    for (int k = 0; k < passes; ++k) {
      if (k > 0) {
        // Priced with the code it made itself: another pass would give the same parse and code.
        if (!std::memcmp(used, lens_, sizeof(used))) break;
        std::memcpy(used, lens_, sizeof(used));
      }
      cachePos_ = p.cachePos;
      const bool first = live_;
      const uint32_t stopSize = first ? kBlockBytes : p.size;
      uint32_t parsed;
      const bool recalled = !first && Recall(i, used, p.pos, stopSize, parsed);
      if (!recalled) {
        parsed = ParseBlock(p.pos, stopSize, first);
        if (!first && k == 0 && i >= 2 && i < kNumKept) Keep(firstParse_[i], used, p.pos, stopSize, parsed);
      }
      if (k == 0) p.size = parsed;
      live_ = false;
      price = BuildDynamic();
      SetPrices(lens_);
      // The entry's code prices this very parse, so writing the entry parses it again: keep it. A
      // first parse stopped where it did, which a replay asked for that many bytes does too.
      if (!recalled && i < kNumKept && !std::memcmp(used, lens_, sizeof(used)))
        Keep(lastParse_[i], used, p.pos, first ? parsed : stopSize, parsed);
    }
    std::memcpy(p.lens, lens_, sizeof(lens_));
    p.cacheEnd = cachePos_;
    return price;
  }

  uint64_t TryFixed(int i) {
    Plan& p = plans_[i];
    uint8_t lens[kNumLitLenSymbols + kNumDistSymbols];
    FixedLens(lens);
    SetPrices(lens);
    cachePos_ = p.cachePos;
    const uint32_t parsed = ParseBlock(p.pos, p.size, false);
    if (i < kNumKept) Keep(fixedParse_[i], lens, p.pos, p.size, parsed);
    return 3 + ValuesPrice(lens);
  }

  uint64_t GetBlockPrice(int i, int n) {
    Plan& p = plans_[i];
    p.split = p.stored = p.fixed = false;
    if (i < kNumKept) lastParse_[i].valid = fixedParse_[i].valid = false;
    for (int c = 2 * i; c <= 2 * i + 1 && c < kNumKept; ++c) firstParse_[c].valid = false;
    uint64_t best = TryDyn(i, passes_);
    const uint32_t values = nvalues_;
    if (values <= 256) {
      uint64_t fixed = TryFixed(i);
      if (fixed < best) {
        p.fixed = true;
        best = fixed;
      }
    }
    uint64_t stored = StoredPrice(p.size);
    if (stored <= best) {
      p.stored = true;
      best = stored;
    }
    if (n > 1 && values >= 128 && 2 * i + 1 < kNumPlans) {
      Plan& a = plans_[2 * i];
      std::memcpy(a.lens, p.lens, sizeof(a.lens));
      a.pos = p.pos;
      a.size = p.size / 2;
      a.cachePos = p.cachePos;
      uint64_t pa = GetBlockPrice(2 * i, n - 1);
      if (a.size >= 64 && a.size + 64 <= p.size) {
        Plan& b = plans_[2 * i + 1];
        std::memcpy(b.lens, p.lens, sizeof(b.lens));
        b.pos = p.pos + a.size;
        b.size = p.size - a.size;
        b.cachePos = a.cacheEnd;
        uint64_t pb = GetBlockPrice(2 * i + 1, n - 1);
        if (pa + pb < best) {
          p.split = true;
          best = pa + pb;
        }
      }
    }
    return best;
  }

  void CodeBlock(int i, bool final) {
    Plan& p = plans_[i];
    if (p.split) {
      CodeBlock(2 * i, false);
      CodeBlock(2 * i + 1, final);
      return;
    }
    if (outPos_ > kOutFlush) FlushBytes();
    if (p.stored) {
      WriteStored(p.pos, p.size, final);
    } else if (p.fixed) {
      uint8_t lens[kNumLitLenSymbols + kNumDistSymbols];
      FixedLens(lens);
      SetPrices(lens);
      cachePos_ = p.cachePos;
      if (i < kNumKept && Same(fixedParse_[i], lens, p.pos, p.size)) {
        nvalues_ = fixedParse_[i].n;
        CopyValues(values_.data(), fixedParse_[i].values.data(), nvalues_);
      } else {
        ParseBlock(p.pos, p.size, false);
      }
      WriteFixed(final);
    } else {
      TryDyn(i, 1);
      WriteDynamic(final);
    }
  }

  // Settings.
  bool deflate64_ = false;
  bool optimal_ = false;
  bool fastest_ = false;
  bool multiPass_ = false;
  const bool avx2_ = __builtin_cpu_supports("avx2");
  uint32_t maxMatch_ = 258, maxDist_ = 32768, fastBytes_ = 32, cycles_ = 32;
  int passes_ = 1, divPasses_ = 1;
  uint32_t valueLimit_ = 11264;
  const uint8_t* lenSlot_ = g_lenSlot32;
  const uint8_t* lenExtra_ = kLenExtra32;
  const uint16_t* lenBase_ = kLenBase32;

  // Input.
  std::unique_ptr<uint8_t[]> buf_;
  QvDeflateSource* source_ = nullptr;
  uint32_t filled_ = 0, cpos_ = 0;
  uint64_t slid_ = 0;
  uint32_t base_ = 0;  // history bytes at the buffer start
  bool eof_ = false;
  QvHashChainFinder hc_;
  QvHashBucketFinder fb_;
  QvBinaryTreeFinder bt_;
  // The finder of the last run that ended and the end of its input in the buffer (UINT32_MAX when
  // it slid), for clearing only the heads it used.
  enum Finder { kNone, kTree, kChains, kBuckets };
  static constexpr uint32_t kClearEach = 8192;
  Finder lastFinder_ = kNone;
  uint32_t lastEnd_ = UINT32_MAX;
  std::vector<uint16_t> cache_;
  uint32_t cachePos_ = 0;
  bool live_ = true;
  uint16_t matches_[2 * 520];
  const uint16_t* m_ = matches_;

  // Parse state.
  std::vector<Value> values_;
  uint32_t nvalues_ = 0;
  uint32_t litFreq_[kNumLitLenSymbols];
  uint32_t distFreq_[kNumDistSymbols];
  uint32_t litPrice_[256], lenPrice_[256], distPrice_[32];
  uint32_t price_[kNumOpts + 2 * 258 + 8];
  uint32_t link_[kNumOpts + 2 * 258 + 8];
  uint32_t lenPriceAt_[272] = {};  // lenPrice_ by the length itself; room for eight-lane reads
  Step path_[kNumOpts + 8];
  uint32_t pathLen_ = 0;
  Plan plans_[kNumPlans];
  Parse firstParse_[kNumKept], lastParse_[kNumKept], fixedParse_[kNumKept];

  // Code being written.
  uint8_t lens_[kNumLitLenSymbols + kNumDistSymbols];
  uint8_t clLens_[kNumCodeLenSymbols];
  unsigned numLit_ = 0, numDist_ = 0, numCl_ = 0;
  RleOp rle_[kNumLitLenSymbols + kNumDistSymbols];
  unsigned nrle_ = 0;

  // Output.
  QvDeflateSink* sink_ = nullptr;
  std::unique_ptr<uint8_t[]> out_;
  uint32_t outPos_ = 0;
  uint64_t acc_ = 0;
  unsigned nbits_ = 0;
  uint64_t written_ = 0;
};

QvDeflateEncoder::QvDeflateEncoder() : impl_(std::make_unique<QvDeflateEncoderImpl>()) {
  impl_->Configure(6, kDeflate);
}
QvDeflateEncoder::~QvDeflateEncoder() = default;
void QvDeflateEncoder::Configure(int level, DeflateType type) { impl_->Configure(level, type); }
uint64_t QvDeflateEncoder::Encode(QvDeflateSource& source, QvDeflateSink& sink, bool finish) {
  return impl_->Encode(source, sink, finish, nullptr, 0);
}
uint64_t QvDeflateEncoder::Encode(QvDeflateSource& source, QvDeflateSink& sink, bool finish,
                                  const uint8_t* history, size_t historySize) {
  return impl_->Encode(source, sink, finish, history, historySize);
}
uint64_t QvDeflateEncoder::BytesRead() const { return impl_->BytesRead(); }

}  // namespace QvPipeLib
