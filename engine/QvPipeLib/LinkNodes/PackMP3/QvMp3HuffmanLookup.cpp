// Builds the two-level Huffman lookup tables of QvMp3HuffmanTables.h from the code tables, once, on
// first use: the first level takes up to 10 bits; a code that is longer goes through a second-level
// table indexed by as many further bits as the longest code under that prefix needs.
#include <cstddef>
#include <vector>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3HuffmanTables.h"

namespace qvmp3 {

namespace {

constexpr int kFirstBits = 10;

struct Built {
  std::vector<huffman_conv_entry> entries;
  huffman_conv_set set{nullptr, 0};
};

void build(Built& b, const huffman_code* codes, int n, int xlen) {
  int maxlen = 0;
  for (int i = 0; i < n; i++)
    if (codes[i].len > maxlen) maxlen = codes[i].len;
  int first = maxlen < kFirstBits ? maxlen : kFirstBits;
  b.entries.assign(static_cast<std::size_t>(1) << first, huffman_conv_entry{0, 0, 0, 0, -1});
  // longest code under each first-level prefix that needs a second level
  std::vector<int> sublen(static_cast<std::size_t>(1) << first, 0);
  for (int i = 0; i < n; i++) {
    int len = codes[i].len;
    if (len > first) {
      uint32_t prefix = codes[i].code >> (len - first);
      if (len - first > sublen[prefix]) sublen[prefix] = len - first;
    }
  }
  for (std::size_t p = 0; p < sublen.size(); p++) {
    if (sublen[p] == 0) continue;
    b.entries[p].next = static_cast<int32_t>(b.entries.size());
    b.entries[p].subbits = static_cast<uint8_t>(sublen[p]);
    b.entries.resize(b.entries.size() + (static_cast<std::size_t>(1) << sublen[p]), huffman_conv_entry{0, 0, 0, 0, -1});
  }
  for (int i = 0; i < n; i++) {
    int len = codes[i].len;
    uint8_t x = static_cast<uint8_t>(xlen > 0 ? i / xlen : i);
    uint8_t y = static_cast<uint8_t>(xlen > 0 ? i % xlen : 0);
    // the code fills every entry whose index starts with its remaining bits
    auto fill = [&](uint32_t base, int spare) {
      for (uint32_t k = 0; k < (1u << spare); k++) {
        huffman_conv_entry& e = b.entries[base + k];
        e.len = static_cast<uint8_t>(len);
        e.x = x;
        e.y = y;
        e.next = -1;
      }
    };
    if (len <= first) {
      fill(codes[i].code << (first - len), first - len);
    } else {
      uint32_t prefix = codes[i].code >> (len - first);
      const huffman_conv_entry& head = b.entries[prefix];
      int sb = head.subbits;
      int rest = len - first;
      uint32_t low = codes[i].code & ((1u << rest) - 1);
      fill(static_cast<uint32_t>(head.next) + (low << (sb - rest)), sb - rest);
    }
  }
  b.set.entries = b.entries.data();
  b.set.bits = first;
}

struct AllTables {
  Built pairs[32];
  Built quadA, quadB;
  AllTables() {
    for (int t = 0; t < 32; t++) {
      const huffman_pair_table& p = bv_enc_table[t];
      if (p.codes == nullptr) continue;
      // tables sharing codes share nothing here: the lookups are small
      build(pairs[t], p.codes, p.xlen * p.xlen, p.xlen);
    }
    build(quadA, htabA_enc, 16, 0);
    build(quadB, htabB_enc, 16, 0);
  }
};

const AllTables& all() {
  static const AllTables tables;
  return tables;
}

}  // namespace

const huffman_conv_set* bv_dec_table(int table_select) {
  if (table_select < 0 || table_select > 31 || bv_enc_table[table_select].codes == nullptr) return nullptr;
  return &all().pairs[table_select].set;
}
const huffman_conv_set* htabA_dec() { return &all().quadA.set; }
const huffman_conv_set* htabB_dec() { return &all().quadB.set; }

}  // namespace qvmp3
