// Length-limited Huffman lengths and canonical codes; see the header for the method.
#include "QvPipeLib/LinkNodes/Deflate/QvHuffmanBuilder.h"

#include <algorithm>
#include <utility>
#include <cstring>

namespace QvPipeLib {

void QvHuffmanLengths(const uint32_t* freq, unsigned n, unsigned maxLen, uint8_t* lengths) {
  std::memset(lengths, 0, n);
  uint32_t sym[320];
  uint32_t a[320];
  // The used symbols in increasing symbol order, then sorted stably by frequency (ties stay in symbol
  // order): a few by insertion, more by a radix sort of 8 bits a pass, as many passes as the largest
  // frequency needs, at a few operations a symbol.
  unsigned used = 0;
  uint32_t maxFreq = 0;
  for (unsigned i = 0; i < n; ++i) {
    if (!freq[i]) continue;
    sym[used++] = i;
    maxFreq |= freq[i];
  }
  if (used == 0) return;
  if (used == 1) {
    lengths[sym[0]] = 1;
    return;
  }
  if (used <= 32) {
    for (unsigned i = 1; i < used; ++i) {
      const uint32_t v = sym[i];
      unsigned j = i;
      for (; j > 0 && freq[sym[j - 1]] > freq[v]; --j) sym[j] = sym[j - 1];
      sym[j] = v;
    }
  } else {
    uint32_t tmp[320];
    uint32_t* from = sym;
    uint32_t* to = tmp;
    for (unsigned shift = 0; shift < 32 && (maxFreq >> shift); shift += 8) {
      unsigned count[257] = {};
      for (unsigned i = 0; i < used; ++i) count[((freq[from[i]] >> shift) & 0xFF) + 1]++;
      for (unsigned b = 1; b < 257; ++b) count[b] += count[b - 1];
      for (unsigned i = 0; i < used; ++i) to[count[(freq[from[i]] >> shift) & 0xFF]++] = from[i];
      std::swap(from, to);
    }
    if (from != sym) std::memcpy(sym, from, used * sizeof(uint32_t));
  }
  for (unsigned i = 0; i < used; ++i) a[i] = freq[sym[i]];

  // In-place minimum-redundancy lengths (Moffat and Katajainen).
  {
    int m = static_cast<int>(used);
    int root = 0, leaf = 2, next;
    a[0] += a[1];
    for (next = 1; next < m - 1; ++next) {
      if (leaf >= m || a[root] < a[leaf]) {
        a[next] = a[root];
        a[root++] = static_cast<uint32_t>(next);
      } else {
        a[next] = a[leaf++];
      }
      if (leaf >= m || (root < next && a[root] < a[leaf])) {
        a[next] += a[root];
        a[root++] = static_cast<uint32_t>(next);
      } else {
        a[next] += a[leaf++];
      }
    }
    a[m - 2] = 0;
    for (next = m - 3; next >= 0; --next) a[next] = a[a[next]] + 1;
    int avail = 1, usedAt = 0, depth = 0;
    root = m - 2;
    next = m - 1;
    while (avail > 0) {
      while (root >= 0 && static_cast<int>(a[root]) == depth) {
        ++usedAt;
        --root;
      }
      while (avail > usedAt) {
        a[next--] = static_cast<uint32_t>(depth);
        --avail;
      }
      avail = 2 * usedAt;
      ++depth;
      usedAt = 0;
    }
  }

  // a[i] is now the length of sym[i]; lengths fall as frequencies rise. Limit and repair by counts.
  unsigned count[40] = {};
  for (unsigned i = 0; i < used; ++i) count[std::min<unsigned>(a[i], maxLen)]++;
  const uint64_t full = uint64_t{1} << maxLen;
  uint64_t kraft = 0;
  for (unsigned l = 1; l <= maxLen; ++l) kraft += uint64_t{count[l]} << (maxLen - l);
  while (kraft > full) {
    unsigned l = maxLen - 1;
    while (l > 0 && !count[l]) --l;
    count[l]--;
    count[l + 1]++;
    kraft -= uint64_t{1} << (maxLen - l - 1);
  }
  while (kraft < full) {
    unsigned l = maxLen;
    while (l > 1 && (!count[l] || (uint64_t{1} << (maxLen - l)) > full - kraft)) --l;
    if (l <= 1) break;
    count[l]--;
    count[l - 1]++;
    kraft += uint64_t{1} << (maxLen - l);
  }
  // Longest codes to the rarest symbols.
  unsigned i = 0;
  for (unsigned l = maxLen; l >= 1; --l)
    for (unsigned k = 0; k < count[l]; ++k) lengths[sym[i++]] = static_cast<uint8_t>(l);
}

void QvHuffmanCodes(const uint8_t* lengths, unsigned n, uint16_t* codes) {
  unsigned count[16] = {};
  for (unsigned i = 0; i < n; ++i) count[lengths[i]]++;
  count[0] = 0;
  unsigned next[16];
  unsigned code = 0;
  for (unsigned l = 1; l < 16; ++l) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  for (unsigned i = 0; i < n; ++i) {
    unsigned l = lengths[i];
    if (!l) {
      codes[i] = 0;
      continue;
    }
    unsigned c = next[l]++;
    unsigned r = 0;
    for (unsigned b = 0; b < l; ++b) r |= ((c >> b) & 1u) << (l - 1 - b);
    codes[i] = static_cast<uint16_t>(r);
  }
}

}  // namespace QvPipeLib
