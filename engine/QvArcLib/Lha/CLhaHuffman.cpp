// Canonical Huffman codes of the static LHA coders: decoding tables from code lengths, and code lengths
// and codes from symbol frequencies.
//
// make_table fills a direct table of tablebits bits; longer codes continue through a small binary tree
// whose nodes (numbered from nchar upward) live in left_/right_. Lengths must describe a complete code,
// checked before anything is filled, so every later lookup ends at a leaf. make_tree builds the tree by a
// heap of frequencies, caps the depths at 16 (moving leaves down as the published coder does) and hands
// out canonical codes, shorter codes first.
#include <vector>

#include "QvArcLib/Lha/CLha.h"

namespace QvArcLib {

void CLha::make_table(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table, int tablesize) {
  uint32_t count[17] = {}, weight[17], start[18];
  for (int i = 0; i < nchar; ++i) {
    if (bitlen[i] > 16) fatal_error(7);
    count[bitlen[i]]++;
  }
  uint32_t total = 0;
  for (int i = 1; i <= 16; ++i) {
    start[i] = total;
    total += count[i] << (16 - i);
  }
  if (total != 0x10000 || tablebits > 16) fatal_error(8);
  const int m = 16 - tablebits;
  for (int i = 1; i <= tablebits; ++i) {
    start[i] >>= m;
    weight[i] = 1u << (tablebits - i);
  }
  for (int i = tablebits + 1; i <= 16; ++i) weight[i] = 1u << (16 - i);
  for (int i = 0; i < tablesize; ++i) table[i] = 0;
  int avail = nchar;
  const uint32_t bit = 1u << (15 - tablebits);
  for (int ch = 0; ch < nchar; ++ch) {
    int len = bitlen[ch];
    if (len == 0) continue;
    if (len <= tablebits) {
      uint32_t next = start[len] + weight[len];
      if (next > static_cast<uint32_t>(tablesize)) fatal_error(9);
      for (uint32_t i = start[len]; i < next; ++i) table[i] = static_cast<uint16_t>(ch);
      start[len] = next;
      continue;
    }
    uint32_t l = start[len];
    if ((l >> m) >= static_cast<uint32_t>(tablesize)) fatal_error(9);
    uint16_t* p = &table[l >> m];
    for (int i = len - tablebits; i > 0; --i) {
      if (*p == 0) {
        if (avail >= static_cast<int>(left_.size())) fatal_error(9);
        right_[avail] = left_[avail] = 0;
        *p = static_cast<uint16_t>(avail++);
      }
      p = (l & bit) ? &right_[*p] : &left_[*p];
      l <<= 1;
    }
    *p = static_cast<uint16_t>(ch);
    start[len] += weight[len];
  }
}

int CLha::make_tree(int nchar, uint16_t* freq, uint8_t* bitlen, uint16_t* code) {
  int heapsize = 0;
  heap_[1] = 0;
  for (int i = 0; i < nchar; ++i) {
    bitlen[i] = 0;
    if (freq[i]) heap_[++heapsize] = i;
  }
  if (heapsize < 2) {
    code[heap_[1]] = 0;
    return heap_[1];
  }
  // Frequencies of internal nodes go past nchar; keep them in a wide scratch copy.
  std::vector<uint32_t> f(2 * nchar);
  for (int i = 0; i < nchar; ++i) f[i] = freq[i];
  auto downheap = [&](int i) {
    int k = heap_[i];
    int j;
    while ((j = 2 * i) <= heapsize) {
      if (j < heapsize && f[heap_[j]] > f[heap_[j + 1]]) j++;
      if (f[k] <= f[heap_[j]]) break;
      heap_[i] = heap_[j];
      i = j;
    }
    heap_[i] = k;
  };
  for (int i = heapsize / 2; i >= 1; --i) downheap(i);
  std::vector<int> sorted;
  sorted.reserve(nchar);
  std::vector<int> lt(2 * nchar), rt(2 * nchar);
  int avail = nchar, k = 0;
  do {
    int i = heap_[1];
    if (i < nchar) sorted.push_back(i);
    heap_[1] = heap_[heapsize--];
    downheap(1);
    int j = heap_[1];
    if (j < nchar) sorted.push_back(j);
    k = avail++;
    f[k] = f[i] + f[j];
    heap_[1] = k;
    downheap(1);
    lt[k] = i;
    rt[k] = j;
  } while (heapsize > 1);
  // Depth counts, capped at 16.
  len_cnt_.fill(0);
  std::vector<std::pair<int, int>> stack{{k, 0}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    if (node < nchar) {
      len_cnt_[depth < 16 ? depth : 16]++;
    } else {
      stack.push_back({rt[node], depth + 1});
      stack.push_back({lt[node], depth + 1});
    }
  }
  uint32_t cum = 0;
  for (int i = 16; i > 0; --i) cum += static_cast<uint32_t>(len_cnt_[i]) << (16 - i);
  while (cum > 0x10000) {
    len_cnt_[16]--;
    for (int i = 15; i > 0; --i) {
      if (len_cnt_[i]) {
        len_cnt_[i]--;
        len_cnt_[i + 1] += 2;
        break;
      }
    }
    cum--;
  }
  size_t s = 0;
  for (int i = 16; i > 0; --i)
    for (int n = len_cnt_[i]; n > 0; --n) bitlen[sorted[s++]] = static_cast<uint8_t>(i);
  // Canonical codes.
  uint32_t start[18];
  uint32_t total = 0;
  for (int i = 1; i <= 16; ++i) {
    start[i] = total;
    total += static_cast<uint32_t>(len_cnt_[i]) << (16 - i);
  }
  for (int c = 0; c < nchar; ++c) {
    int i = bitlen[c];
    if (i == 0) continue;
    code[c] = static_cast<uint16_t>(start[i]);
    start[i] += 1u << (16 - i);
  }
  return k;
}

}  // namespace QvArcLib
