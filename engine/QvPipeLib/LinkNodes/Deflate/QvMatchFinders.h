// The Deflate encoder's two match finders over its input buffer, both keyed by a hash of three bytes.
//
// QvHashChainFinder links every position to the previous one with the same hash and walks that chain
// for the longest match, up to a depth, stopping early at a "nice" length; the fast levels use it.
// QvBinaryTreeFinder keeps, per hash, a binary search tree of earlier positions ordered by the bytes
// that follow them; one descent both inserts the position and reports every match that is longer than
// the ones before it, which is what the optimal parser prices.
//
// Positions are buffer indexes stored plus one, so 0 means none. The node arrays are cyclic over
// 2^17 positions (more than the largest Deflate64 distance); the encoder slides its buffer only by
// multiples of that, and Slide() moves every stored position down with it.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

namespace QvPipeLib {

inline uint32_t QvMatchLength(const uint8_t* a, const uint8_t* b, uint32_t start, uint32_t limit) {
  uint32_t n = start;
  while (n + 8 <= limit) {
    uint64_t x, y;
    std::memcpy(&x, a + n, 8);
    std::memcpy(&y, b + n, 8);
    if (uint64_t d = x ^ y) return n + (static_cast<uint32_t>(__builtin_ctzll(d)) >> 3);
    n += 8;
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Hash of the three bytes at p (one unaligned load; the buffer always has bytes to spare after it).
inline uint32_t QvHash3(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return ((v & 0xFFFFFFu) * 2654435761u) >> 16;  // 16 bits
}

inline constexpr uint32_t kQvCyclicSize = 1u << 17;
inline constexpr uint32_t kQvCyclicMask = kQvCyclicSize - 1;
inline constexpr uint32_t kQvHashSize = 1u << 16;

inline void QvSlideArray(uint32_t* a, size_t n, uint32_t by) {
  for (size_t i = 0; i < n; ++i) a[i] = a[i] > by ? a[i] - by : 0;
}

// Clears a finder's heads: all of them, or (used given) those of the positions below usedEnd of the
// buffer used, whose hashes read at most usedEnd + 1 bytes (the buffer has zero bytes to spare).
inline void QvClearHeads(uint32_t* head, const uint8_t* used, uint32_t usedEnd) {
  if (!used) {
    std::memset(head, 0, sizeof(uint32_t) * kQvHashSize);
    return;
  }
  for (uint32_t p = 0; p + 2 < usedEnd; ++p) head[QvHash3(used + p)] = 0;
}

class QvHashChainFinder {
 public:
  QvHashChainFinder() : head_(new uint32_t[kQvHashSize]), prev_(new uint32_t[kQvCyclicSize]()) {}
  // Only the heads are cleared: a chain starts at a head and links only positions inserted since,
  // each of which wrote its own link. With used, the heads are cleared one by one at the hashes of
  // the positions below usedEnd of that buffer, which must be what the last run inserted from.
  void Init(uint32_t maxDist, uint32_t depth, uint32_t nice, const uint8_t* used = nullptr,
            uint32_t usedEnd = 0) {
    maxDist_ = maxDist;
    depth_ = depth;
    nice_ = nice;
    QvClearHeads(head_.get(), used, usedEnd);
  }
  void Insert(const uint8_t* buf, uint32_t pos) {
    uint32_t h = QvHash3(buf + pos);
    prev_[pos & kQvCyclicMask] = head_[h];
    head_[h] = pos + 1;
  }
  // Longest match at pos of up to maxLen bytes (maxLen >= 3); inserts pos. Returns 0 or the length.
  uint32_t FindAndInsert(const uint8_t* buf, uint32_t pos, uint32_t maxLen, uint32_t& dist) {
    uint32_t h = QvHash3(buf + pos);
    uint32_t cand = head_[h];
    prev_[pos & kQvCyclicMask] = cand;
    head_[h] = pos + 1;
    const uint8_t* cur = buf + pos;
    uint32_t best = 2;
    uint32_t nice = nice_ < maxLen ? nice_ : maxLen;
    for (uint32_t d = depth_; cand && d; --d) {
      uint32_t cp = cand - 1;
      uint32_t delta = pos - cp;
      if (delta > maxDist_) break;
      const uint8_t* m = buf + cp;
      uint16_t m01, c01;
      std::memcpy(&m01, m, 2);
      std::memcpy(&c01, cur, 2);
      if (m[best] == cur[best] && m01 == c01) {
        uint32_t len = QvMatchLength(cur, m, 2, maxLen);
        if (len > best) {
          best = len;
          dist = delta;
          if (len >= nice) break;
        }
      }
      cand = prev_[cp & kQvCyclicMask];
    }
    return best >= 3 ? best : 0;
  }
  void Slide(uint32_t by) {
    QvSlideArray(head_.get(), kQvHashSize, by);
    QvSlideArray(prev_.get(), kQvCyclicSize, by);
  }

 private:
  std::unique_ptr<uint32_t[]> head_;
  std::unique_ptr<uint32_t[]> prev_;
  uint32_t maxDist_ = 32768, depth_ = 32, nice_ = 32;
};

class QvBinaryTreeFinder {
 public:
  QvBinaryTreeFinder() : head_(new uint32_t[kQvHashSize]), son_(new uint32_t[2 * kQvCyclicSize]()) {}
  // Only the heads are cleared: a node is reached only from a head or from a node inserted after
  // them, and inserting a position writes both of its links, so stale nodes are never read. A small
  // input thus costs no clearing of the 1 MiB node array.
  // With used, the heads are cleared as QvHashChainFinder::Init does.
  void Init(uint32_t maxDist, uint32_t cut, const uint8_t* used = nullptr, uint32_t usedEnd = 0) {
    maxDist_ = maxDist;
    cut_ = cut;
    QvClearHeads(head_.get(), used, usedEnd);
  }
  // Inserts pos (lenLimit >= 3 bytes available up to the limit) and, when out is given, stores the
  // matches of growing length found on the way as (length, distance - 1) pairs. Returns their number.
  uint32_t Search(const uint8_t* buf, uint32_t pos, uint32_t lenLimit, uint16_t* out) {
    uint32_t h = QvHash3(buf + pos);
    // The next position is nearly always the next one searched or inserted: fetch its head now.
    __builtin_prefetch(&head_[QvHash3(buf + pos + 1)]);
    uint32_t cand = head_[h];
    head_[h] = pos + 1;
    uint32_t* son = son_.get();
    uint32_t* ptr0 = son + ((pos & kQvCyclicMask) << 1) + 1;
    uint32_t* ptr1 = son + ((pos & kQvCyclicMask) << 1);
    uint32_t len0 = 0, len1 = 0;
    uint32_t best = 2;
    uint32_t count = 0;
    const uint8_t* cur = buf + pos;
    for (uint32_t c = cut_;; --c) {
      uint32_t delta = pos + 1 - cand;
      if (!cand || delta > maxDist_ || !c) {
        *ptr0 = *ptr1 = 0;
        break;
      }
      uint32_t cp = cand - 1;
      uint32_t* pair = son + ((cp & kQvCyclicMask) << 1);
      const uint8_t* pb = buf + cp;
      uint32_t len = len0 < len1 ? len0 : len1;
      if (pb[len] == cur[len]) {
        len = QvMatchLength(cur, pb, len + 1, lenLimit);
        if (len > best) {
          best = len;
          if (out) {
            out[2 * count] = static_cast<uint16_t>(len);
            out[2 * count + 1] = static_cast<uint16_t>(delta - 1);
            ++count;
          }
          if (len == lenLimit) {
            *ptr1 = pair[0];
            *ptr0 = pair[1];
            break;
          }
        }
      }
      if (pb[len] < cur[len]) {
        *ptr1 = cand;
        ptr1 = pair + 1;
        cand = *ptr1;
        len1 = len;
      } else {
        *ptr0 = cand;
        ptr0 = pair;
        cand = *ptr0;
        len0 = len;
      }
    }
    return count;
  }
  void Slide(uint32_t by) {
    QvSlideArray(head_.get(), kQvHashSize, by);
    QvSlideArray(son_.get(), 2 * kQvCyclicSize, by);
  }

 private:
  std::unique_ptr<uint32_t[]> head_;
  std::unique_ptr<uint32_t[]> son_;
  uint32_t maxDist_ = 32768, cut_ = 32;
};

}  // namespace QvPipeLib
