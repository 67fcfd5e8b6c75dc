// The Layer III Huffman tables: the standard's codes per value (QvMp3HuffmanTables.cpp) for writing, and
// lookup tables built from them once for reading. A lookup starts with the first `bits` bits of the
// stream; an entry is either final (code length and values) or names a second-level table indexed by
// the bits that follow.
#pragma once

#include <cstdint>

namespace qvmp3 {

struct huffman_code {
  uint8_t len;
  uint32_t code;
};

// Per table_select: the code table (null for 0, 4 and 14), its row length and its linbits.
struct huffman_pair_table {
  const huffman_code* codes;
  int xlen;
  int linbits;
};

extern const huffman_pair_table bv_enc_table[32];
extern const huffman_code* const htabA_enc;
extern const huffman_code* const htabB_enc;

struct huffman_conv_entry {
  uint8_t len;     // code length (final entries)
  uint8_t x, y;    // the pair, or the count1 index in x
  uint8_t subbits; // index bits of the next level
  int32_t next;    // first entry of the next level, -1 when final
};

struct huffman_conv_set {
  const huffman_conv_entry* entries;
  int bits;  // index bits of the first level
};

// The lookup table of a table_select (null for 0, 4 and 14) and of the count1 tables.
const huffman_conv_set* bv_dec_table(int table_select);
const huffman_conv_set* htabA_dec();
const huffman_conv_set* htabB_dec();

}  // namespace qvmp3
