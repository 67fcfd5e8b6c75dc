// Symbol coders of the older methods: the adaptive Huffman trees of "-lh1-" and "-lh2-", the static
// per-block trees of "-lh3-", the fixed position codes, and the two LArc coders "-lzs-" and "-lz5-".
//
// The adaptive trees keep nodes sorted by frequency, grouped in blocks of equal frequency with a leader
// each, so an increment is a swap with the block's leader and a bump; a tree whose root reaches 0x8000 is
// rebuilt with halved counts. "-lh2-" grows its position alphabet as the output grows. All walks follow
// child links that the tree itself made, so damaged input yields wrong bytes (caught by the CRC), never a
// step outside the arrays.
#include "QvArcLib/Lha/CLha.h"

namespace QvArcLib {

// ---- adaptive Huffman ----

void CLha::start_c_dyn() {
  // With n_max_ 314 and maxmatch_ 60 the two sides are equal, so n1_ is 512, beyond the whole
  // alphabet, and no escape is used. With 286 and 256, n1_ is 285, and symbols from 285 up travel
  // as 285 plus 8 raw bits.
  n1_ = (n_max_ >= static_cast<int>(256 + maxmatch_ - 3 + 1)) ? 512 : n_max_ - 1;
  for (int i = 0; i < kTree; ++i) {
    stock_[i] = static_cast<int16_t>(i);
    block_id_[i] = 0;
  }
  int i, j;
  for (i = 0, j = n_max_ * 2 - 2; i < n_max_; ++i, --j) {
    freq_[j] = 1;
    // A leaf stores ~symbol, so even symbol 0 gives a negative child (-1) and the sign alone tells
    // leaf from internal node.
    child_[j] = static_cast<int16_t>(~i);
    s_node_[i] = static_cast<int16_t>(j);
    block_id_[j] = 1;
  }
  // stock_ is a stack of free block ids and avail_ its top. Id 1 is taken by the leaves, which all
  // start with frequency 1.
  avail_ = 2;
  edge_[1] = static_cast<int16_t>(n_max_ - 1);
  i = n_max_ * 2 - 2;
  // Pairs are joined from the end of the array down to the root at 0, so frequencies do not
  // increase with the index. child_ names the higher node of a pair; its sibling is one below.
  while (j >= 0) {
    unsigned f = freq_[j] = static_cast<uint16_t>(freq_[i] + freq_[i - 1]);
    child_[j] = static_cast<int16_t>(i);
    parent_[i] = parent_[i - 1] = static_cast<int16_t>(j);
    if (f == freq_[j + 1]) {
      block_id_[j] = block_id_[j + 1];
      edge_[block_id_[j]] = static_cast<int16_t>(j);
    } else {
      block_id_[j] = stock_[avail_++];
      edge_[block_id_[j]] = static_cast<int16_t>(j);
    }
    i -= 2;
    j--;
  }
}

// The position tree takes its block ids from the same stock_ as the character tree, so start_c_dyn
// has to run first. It starts as one leaf, for position symbol 0.
void CLha::start_p_dyn() {
  freq_[kRootP] = 1;
  child_[kRootP] = static_cast<int16_t>(~kNChar);
  s_node_[kNChar] = kRootP;
  block_id_[kRootP] = stock_[avail_++];
  edge_[block_id_[kRootP]] = kRootP;
  most_p_ = kRootP;
  total_p_ = 0;
  nn_ = 1u << dicbit_;
  nextcount_ = 64;
}

// Rebuilds the nodes from start up to, but not including, end in place: leaves are gathered at the
// front with halved counts, internal nodes are merged in again from the back, then the reverse
// links and blocks are renewed.
void CLha::reconst(int start, int end) {
  int i, j, k, l, b = 0;
  unsigned f, g;
  for (i = j = start; i < end; ++i) {
    if ((k = child_[i]) < 0) {
      // Rounding up keeps a used leaf above zero: 1 stays 1, 5 becomes 3. Since j does not pass i,
      // no unread node is overwritten.
      freq_[j] = static_cast<uint16_t>((freq_[i] + 1) / 2);
      child_[j] = static_cast<int16_t>(k);
      j++;
    }
    b = block_id_[i];
    // Only the leader returns the id, so each block is freed once.
    if (edge_[b] == i) stock_[--avail_] = static_cast<int16_t>(b);
  }
  j--;
  i = end - 1;
  l = end - 2;
  while (i >= start) {
    while (i >= l) {
      freq_[i] = freq_[j];
      child_[i] = child_[j];
      i--, j--;
    }
    f = static_cast<unsigned>(freq_[l]) + freq_[l + 1];
    // Finds the first slot whose frequency is not above the new sum; the leaves from there on move
    // up to make room, which keeps the order sorted.
    for (k = start; f < freq_[k]; k++) {
    }
    while (j >= k) {
      freq_[i] = freq_[j];
      child_[i] = child_[j];
      i--, j--;
    }
    freq_[i] = static_cast<uint16_t>(f);
    child_[i] = static_cast<int16_t>(l + 1);
    i--;
    l -= 2;
  }
  f = 0;
  for (i = start; i < end; ++i) {
    if ((j = child_[i]) < 0)
      s_node_[~j] = static_cast<int16_t>(i);
    else
      parent_[j] = parent_[j - 1] = static_cast<int16_t>(i);
    if ((g = freq_[i]) == f) {
      block_id_[i] = static_cast<int16_t>(b);
    } else {
      b = block_id_[i] = stock_[avail_++];
      edge_[b] = static_cast<int16_t>(i);
      f = g;
    }
  }
}

// Adds one to a node's count and returns the parent to go on with. The node first trades places
// with its block's leader, the lowest index, so the bump cannot break the sorted order. With
// counts 5, 3, 3, 3 at 10 to 13, bumping 12 swaps it with 11, which becomes 4, and 12 now leads
// the rest.
int CLha::swap_inc(int p) {
  int b = block_id_[p];
  int q = edge_[b];
  if (q != p) {  // exchange with the block's leader
    int r = child_[p], s = child_[q];
    child_[p] = static_cast<int16_t>(s);
    child_[q] = static_cast<int16_t>(r);
    if (r >= 0)
      parent_[r] = parent_[r - 1] = static_cast<int16_t>(q);
    else
      s_node_[~r] = static_cast<int16_t>(q);
    if (s >= 0)
      parent_[s] = parent_[s - 1] = static_cast<int16_t>(p);
    else
      s_node_[~s] = static_cast<int16_t>(p);
    p = q;
  } else if (b != block_id_[p + 1]) {
    // The node is alone in its block, so it keeps the id unless its new count equals its
    // neighbour's.
    if (++freq_[p] == freq_[p - 1]) {
      stock_[--avail_] = static_cast<int16_t>(b);  // the block is gone
      block_id_[p] = block_id_[p - 1];
    }
    return parent_[p];
  }
  // The node leaves a block that still has members, so the next index becomes leader.
  edge_[b]++;
  if (++freq_[p] == freq_[p - 1]) {
    block_id_[p] = block_id_[p - 1];
  } else {
    block_id_[p] = stock_[avail_++];
    edge_[block_id_[p]] = static_cast<int16_t>(p);
  }
  return parent_[p];
}

void CLha::update_c(int c) {
  // The rebuild comes before the increment, which keeps the 16-bit counts from overflowing. The
  // root is counted here because the loop below stops on reaching it.
  if (freq_[kRootC] == 0x8000) reconst(0, n_max_ * 2 - 1);
  freq_[kRootC]++;
  int q = s_node_[c];
  do {
    q = swap_inc(q);
  } while (q != kRootC);
}

void CLha::update_p(int p) {
  if (total_p_ == 0x8000) {
    reconst(kRootP, most_p_ + 1);
    total_p_ = freq_[kRootP];
    // The real total lives in total_p_; 0xFFFF in the root keeps swap_inc from finding a child's
    // count equal to it and joining the root's block.
    freq_[kRootP] = 0xFFFF;
  }
  int q = s_node_[p + kNChar];
  // While the position tree is one leaf, that leaf still counts its uses: the first growth hands the
  // count to the leaf's new node, as the archives other programs write expect.
  if (q == kRootP && most_p_ == kRootP) freq_[kRootP]++;
  while (q != kRootP) q = swap_inc(q);
  total_p_++;
}

// Splits the last node, a leaf: its symbol and count move to r, the new symbol p gets q with count
// 0, and the old place becomes their parent. The update_p call then gives q its first use.
void CLha::make_new_node(int p) {
  int r = most_p_ + 1;
  int q = r + 1;
  child_[r] = child_[most_p_];
  s_node_[~child_[r]] = static_cast<int16_t>(r);
  child_[q] = static_cast<int16_t>(~(p + kNChar));
  s_node_[p + kNChar] = static_cast<int16_t>(q);
  child_[most_p_] = static_cast<int16_t>(q);
  freq_[r] = freq_[most_p_];
  freq_[q] = 0;
  block_id_[r] = block_id_[most_p_];
  if (most_p_ == kRootP) {
    freq_[kRootP] = 0xFFFF;
    // The root leaves its block, and the old leaf, now one index higher, becomes the leader.
    edge_[block_id_[kRootP]]++;
  }
  parent_[r] = parent_[q] = static_cast<int16_t>(most_p_);
  block_id_[q] = stock_[avail_++];
  edge_[block_id_[q]] = static_cast<int16_t>(q);
  update_p(p);
  most_p_ = q;
}

void CLha::encode_c_dyn(unsigned c) {
  int d = static_cast<int>(c) - n1_;
  if (d >= 0) c = static_cast<unsigned>(n1_);
  uint32_t bits = 0;
  int cnt = 0;
  int p = s_node_[c];
  do {
    // The walk runs from leaf to root while the code is sent root first, so each step pushes
    // earlier bits down and the root's branch ends at the top. An odd index means a 1 bit.
    bits >>= 1;
    if (p & 1) bits |= 0x80000000u;
    cnt++;
  } while ((p = parent_[p]) != kRootC);
  if (cnt <= 16) {
    putcode(cnt, static_cast<uint16_t>(bits >> 16));
  } else {
    putcode(16, static_cast<uint16_t>(bits >> 16));
    putcode(cnt - 16, static_cast<uint16_t>(bits));
  }
  if (d >= 0) putbits(8, static_cast<uint16_t>(d));
  // The tree changes only after the code is out, matching the decoder, which has to finish its
  // walk before it can update.
  update_c(static_cast<int>(c));
}

uint16_t CLha::decode_c_dyn() {
  int c = child_[kRootC];
  int16_t buf = static_cast<int16_t>(bitbuf_);
  int cnt = 0;
  do {
    // The top bit of the buffer is its sign: a 1 selects the lower, odd node of the pair.
    c = child_[c - (buf < 0)];
    buf = static_cast<int16_t>(buf << 1);
    if (++cnt == 16) {
      fillbuf(16);
      buf = static_cast<int16_t>(bitbuf_);
      cnt = 0;
    }
  } while (c > 0);
  fillbuf(cnt);
  c = ~c;
  // The update needs the leaf's own symbol, so it comes before the escape's 8 extra bits are
  // added.
  update_c(c);
  if (c == n1_) c += getbits(8);
  return static_cast<uint16_t>(c);
}

uint16_t CLha::decode_p_dyn() {
  // Symbol 1 is added once more than 64 bytes are counted, symbol 2 past 128, and so on. With
  // dicbit_ 13 the last one is 127; then the limit is set to the largest value and growth ends.
  while (decode_count_ > nextcount_) {
    make_new_node(static_cast<int>(nextcount_ / 64));
    if ((nextcount_ += 64) >= nn_) nextcount_ = ~uint64_t{0};
  }
  int c = child_[kRootP];
  int16_t buf = static_cast<int16_t>(bitbuf_);
  int cnt = 0;
  // While the tree is a single leaf, the child is already negative and no bit is consumed.
  while (c > 0) {
    c = child_[c - (buf < 0)];
    buf = static_cast<int16_t>(buf << 1);
    if (++cnt == 16) {
      fillbuf(16);
      buf = static_cast<int16_t>(bitbuf_);
      cnt = 0;
    }
  }
  fillbuf(cnt);
  c = (~c) - kNChar;
  update_p(c);
  return static_cast<uint16_t>((c << 6) + getbits(6));
}

void CLha::output_dyn(unsigned c, unsigned p) {
  encode_c_dyn(c);
  if (c >= 0x100) encode_p_st0(p);
}

// Seven zero bits are enough to complete a partly filled last byte.
void CLha::encode_end_dyn() { putcode(7, 0); }

void CLha::encode_start_fix() {
  n_max_ = 314;
  maxmatch_ = 60;
  np_ = 1 << (12 - 6);
  init_putbits();
  init_code_cache();
  start_c_dyn();
  ready_made(0);
}

void CLha::decode_start_fix() {
  n_max_ = 314;
  maxmatch_ = 60;
  init_getbits();
  init_code_cache();
  np_ = 1 << (12 - 6);
  start_c_dyn();
  ready_made(0);
  make_table(np_, pt_len_.data(), 8, pt_table_.data(), 256);
}

void CLha::decode_start_dyn() {
  n_max_ = 286;
  maxmatch_ = 256;
  init_getbits();
  init_code_cache();
  start_c_dyn();
  start_p_dyn();
}

// ---- fixed position codes and "-lh3-" ----

void CLha::ready_made(int which) {
  static const int kFixed[2][9] = {{3, 0x01, 0x04, 0x0c, 0x18, 0x30, 0, 0, 0},
                                   {2, 0x01, 0x01, 0x03, 0x06, 0x0D, 0x1F, 0x4E, 0}};
  const int* tbl = kFixed[which];
  // The row starts with the first code length; each later entry is a symbol at which the length
  // grows by one. Row 0 gives symbol 0 three bits, 1 to 3 four bits and 4 to 11 five. A repeated
  // entry, as in row 1, adds two bits at once.
  int j = *tbl++;
  unsigned weight = 1u << (16 - j);
  unsigned code = 0;
  for (int i = 0; i < np_; ++i) {
    while (*tbl == i) {
      j++;
      tbl++;
      weight >>= 1;
    }
    pt_len_[i] = static_cast<uint8_t>(j);
    pt_code_[i] = static_cast<uint16_t>(code);
    code += weight;
  }
}

void CLha::encode_p_st0(unsigned p) {
  // Only the upper part of the position is coded; p = 200 sends the code of 3, then 8 in six raw
  // bits.
  unsigned i = p >> 6;
  putcode(pt_len_[i], pt_code_[i]);
  putbits(6, static_cast<uint16_t>(p & 0x3F));
}

void CLha::decode_start_st0() {
  n_max_ = 286;
  maxmatch_ = 256;
  init_getbits();
  init_code_cache();
  np_ = 1 << (13 - 6);
  // Zero makes the first decode_c_st0 call read a block header with its trees.
  blocksize_ = 0;
}

void CLha::read_tree_c() {
  constexpr int N1 = 286;
  int i = 0;
  while (i < N1) {
    c_len_[i] = getbits(1) ? static_cast<uint8_t>(getbits(4) + 1) : 0;
    // Three codes of length 1 cannot coexist, so this pattern marks a block with a single symbol.
    // Its lengths are zeroed and the table filled with it, so decoding it takes no bits.
    if (++i == 3 && c_len_[0] == 1 && c_len_[1] == 1 && c_len_[2] == 1) {
      int c = getbits(CBIT);
      if (c >= N1) fatal_error(8);
      for (int k = 0; k < N1; ++k) c_len_[k] = 0;
      c_table_.fill(static_cast<uint16_t>(c));
      return;
    }
  }
  make_table(N1, c_len_.data(), 12, c_table_.data(), 4096);
}

void CLha::read_tree_p() {
  constexpr int NP = 128;
  int i = 0;
  while (i < NP) {
    pt_len_[i] = static_cast<uint8_t>(getbits(4));
    if (++i == 3 && pt_len_[0] == 1 && pt_len_[1] == 1 && pt_len_[2] == 1) {
      // Seven bits give at most 127, always inside the alphabet, so no range check is needed here.
      int c = getbits(13 - 6);
      for (int k = 0; k < NP; ++k) pt_len_[k] = 0;
      pt_table_.fill(static_cast<uint16_t>(c));
      return;
    }
  }
  make_table(NP, pt_len_.data(), 8, pt_table_.data(), 256);
}

// Returns the symbol, or -1 if no leaf was reached, which the callers turn into 0. For a 14-bit
// code with 12 peeked, 12 bits are dropped first, two are walked, and the last two are dropped at
// the end.
int CLha::walk_long_code(int j, int n, int peeked, const uint8_t* len) {
  // Past the table's first `peeked` bits the code goes on down the tree, one bit a level and at most
  // 16 levels, so a damaged tree cannot loop.
  fillbuf(peeked);
  unsigned i = bitbuf_;
  int steps = 0;
  do {
    j = (i & 0x8000) ? right_[j] : left_[j];
    i <<= 1;
  } while (j >= n && ++steps < 16);
  if (j >= n) return -1;
  fillbuf(len[j] - peeked);
  return j;
}

uint16_t CLha::decode_c_st0() {
  constexpr int N1 = 286;
  if (blocksize_ == 0) {
    blocksize_ = getbits(16);
    if (blocksize_ == 0) blocksize_ = 0x10000;  // the 16-bit count wraps: 0 stands for 65,536 symbols
    read_tree_c();
    if (getbits(1)) {
      read_tree_p();
    } else {
      ready_made(1);
      // Row 1 reaches nine bits, so its longest codes go on past the 8-bit table into the tree.
      make_table(np_, pt_len_.data(), 8, pt_table_.data(), 256);
    }
  }
  blocksize_--;
  int j = c_table_[peekbits(12)];
  if (j < N1) {
    fillbuf(c_len_[j]);
  } else {
    j = walk_long_code(j, N1, 12, c_len_.data());
    if (j < 0) return 0;
  }
  if (j == N1 - 1) j += getbits(8);
  return static_cast<uint16_t>(j);
}

uint16_t CLha::decode_p_st0() {
  int j = pt_table_[peekbits(8)];
  if (j < np_) {
    fillbuf(pt_len_[j]);
  } else {
    j = walk_long_code(j, np_, 8, pt_len_.data());
    if (j < 0) return 0;
  }
  return static_cast<uint16_t>((j << 6) + getbits(6));
}

// ---- LArc ----

void CLha::decode_start_lzs() {
  init_getbits();
  init_code_cache();
}

uint16_t CLha::decode_c_lzs() {
  if (getbits(1)) return getbits(8);
  // A match carries its position before its length, so the position is kept in matchpos_ for
  // decode_p_lzs, which must follow this call.
  matchpos_ = getbits(11);
  return static_cast<uint16_t>(getbits(4) + 0x100);
}

// Turns a ring position into a distance back from loc_, modulo 2048: loc_ 10 and matchpos_ 2000
// give 40.
uint16_t CLha::decode_p_lzs() { return static_cast<uint16_t>((loc_ - matchpos_ - 18) & 0x7FF); }

// Matches may point at text before the first output byte, so the window has to hold these exact
// patterns. They fill offsets 18 to 4095.
void CLha::decode_start_lz5() {
  flagcnt_ = 0;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 13; ++k) text_[i * 13 + 18 + k] = static_cast<uint8_t>(i);
  for (int i = 0; i < 256; ++i) text_[256 * 13 + 18 + i] = static_cast<uint8_t>(i);
  for (int i = 0; i < 256; ++i) text_[256 * 13 + 256 + 18 + i] = static_cast<uint8_t>(255 - i);
  for (int i = 0; i < 128; ++i) text_[256 * 13 + 512 + 18 + i] = 0;
  for (int i = 0; i < 128 - 18; ++i) text_[256 * 13 + 512 + 128 + 18 + i] = ' ';
}

uint16_t CLha::decode_c_lz5() {
  if (flagcnt_ == 0) {
    flagcnt_ = 8;
    // One flag byte serves eight symbols, lowest bit first; a set bit means a literal.
    flag_ = getbyte();
  }
  flagcnt_--;
  int c = getbyte();
  if ((flag_ & 1) == 0) {
    matchpos_ = c;
    c = getbyte();
    // The second byte's high nibble is the top of the 12-bit position, the low nibble the length:
    // 0x34, 0x52 give position 0x534 and symbol 0x102.
    matchpos_ += (c & 0xF0) << 4;
    c &= 0x0F;
    c += 0x100;
  }
  flag_ >>= 1;
  return static_cast<uint16_t>(c);
}

uint16_t CLha::decode_p_lz5() { return static_cast<uint16_t>((loc_ - matchpos_ - 19) & 0xFFF); }

}  // namespace QvArcLib
