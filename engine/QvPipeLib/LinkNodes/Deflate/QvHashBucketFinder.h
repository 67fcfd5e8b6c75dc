// The match finder of the fastest Deflate level: hash tables of small buckets instead of chains.
//
// Four bytes are hashed to one of 2^15 buckets that hold the two most recent positions with that
// hash (newest first). A search checks both, keeps the longer match of at least four bytes, and
// inserts the position by shifting the bucket. When neither gives four bytes, a second, direct-mapped
// table keyed by three bytes offers the latest position with that hash, taken for a match of three or
// more bytes when it is near (a far match of three bytes costs more than its literals). Every probe
// costs a few cache misses at most, against up to 32 for the chained finder, for somewhat shorter
// matches.
//
// Positions are buffer indexes plus one (0 means empty), slid down with the encoder's buffer like
// the other finders' positions. The static forms work on the bare tables, so that a parse loop can
// keep everything in locals. Matches are always verified byte by byte: the hashes only choose
// candidates.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "QvPipeLib/LinkNodes/Deflate/QvMatchFinders.h"

namespace QvPipeLib {

class QvHashBucketFinder {
 public:
  static constexpr uint32_t kHashBits = 15;
  static constexpr uint32_t kWays = 2;
  static constexpr uint32_t kEntries = kWays << kHashBits;
  static constexpr uint32_t kMinMatch = 4;
  static constexpr uint32_t kHash3Bits = 15;
  static constexpr uint32_t kFar3 = 4096;

  QvHashBucketFinder() : table_(new uint32_t[kEntries + (1u << kHash3Bits)]) {}
  void Init(uint32_t maxDist) {
    maxDist_ = maxDist;
    std::memset(table_.get(), 0, sizeof(uint32_t) * (kEntries + (1u << kHash3Bits)));
  }
  uint32_t* Table() { return table_.get(); }

  // Four bytes are read at p (the encoder's buffer has bytes to spare after its data).
  static uint32_t Hash(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return (v * 0x1E35A7BDu) >> (32 - kHashBits);
  }
  static uint32_t Hash3(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return ((v << 8) * 0x9E3779B1u) >> (32 - kHash3Bits);
  }
  static void Insert(uint32_t* table, const uint8_t* buf, uint32_t pos) {
    table[kEntries + Hash3(buf + pos)] = pos + 1;
    uint32_t* b = table + Hash(buf + pos) * kWays;
    for (uint32_t w = kWays - 1; w > 0; --w) b[w] = b[w - 1];
    b[0] = pos + 1;
  }
  // Longest match at pos of up to maxLen bytes (maxLen >= kMinMatch) among the bucket's entries
  // within maxDist; inserts pos. Returns 0 or the length, with the distance in dist.
  static uint32_t FindAndInsert(uint32_t* table, uint32_t maxDist, const uint8_t* buf, uint32_t pos,
                                uint32_t maxLen, uint32_t& dist) {
    uint32_t* h3 = table + kEntries + Hash3(buf + pos);
    const uint32_t c3 = *h3;
    *h3 = pos + 1;
    uint32_t* b = table + Hash(buf + pos) * kWays;
    uint32_t c[kWays];
    for (uint32_t w = 0; w < kWays; ++w) c[w] = b[w];
    for (uint32_t w = kWays - 1; w > 0; --w) b[w] = c[w - 1];
    b[0] = pos + 1;
    const uint8_t* cur = buf + pos;
    uint32_t cur4;
    std::memcpy(&cur4, cur, 4);
    uint32_t best = 0;
    for (uint32_t w = 0; w < kWays; ++w) {
      // Entries are newest first: the first one too far or empty ends the search.
      if (!c[w] || pos + 1 - c[w] > maxDist) break;
      const uint8_t* m = buf + c[w] - 1;
      uint32_t m4;
      std::memcpy(&m4, m, 4);
      // A longer match must also agree at the current best length.
      if (m4 != cur4 || (best && m[best] != cur[best])) continue;
      uint32_t len = QvMatchLength(cur, m, 4, maxLen);
      if (len > best) {
        best = len;
        dist = pos + 1 - c[w];
        if (len == maxLen) break;
      }
    }
    if (!best && c3 && pos + 1 - c3 <= kFar3) {
      const uint8_t* m = buf + c3 - 1;
      if (m[0] == cur[0] && m[1] == cur[1] && m[2] == cur[2]) {
        best = QvMatchLength(cur, m, 3, maxLen);
        dist = pos + 1 - c3;
      }
    }
    return best;
  }

  void Insert(const uint8_t* buf, uint32_t pos) { Insert(table_.get(), buf, pos); }
  uint32_t FindAndInsert(const uint8_t* buf, uint32_t pos, uint32_t maxLen, uint32_t& dist) {
    return FindAndInsert(table_.get(), maxDist_, buf, pos, maxLen, dist);
  }
  void Slide(uint32_t by) { QvSlideArray(table_.get(), kEntries + (1u << kHash3Bits), by); }

 private:
  std::unique_ptr<uint32_t[]> table_;
  uint32_t maxDist_ = 32768;
};

}  // namespace QvPipeLib
