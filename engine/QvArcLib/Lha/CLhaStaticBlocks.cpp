// The block coder of "-lh4-" to "-lh7-": symbols are gathered into blocks, and each block carries its
// own Huffman codes for literals and lengths (described through a small code-length code) and for the
// bit counts of match positions.
//
// The encoder buffers a block as flag bytes and symbol bytes in block_ (one flag bit per symbol), sends
// it when the buffer is nearly full, and ends with seven zero bits. The decoder reads a block head
// whenever the current block's symbol count runs out. Corrupt tables are caught by make_table; every
// other lookup stays inside the tables.
#include "QvArcLib/Lha/CLha.h"

namespace QvArcLib {

namespace {
// A position's symbol is its bit count, so a 13-bit dictionary needs the counts 0 to 13, which
// makes np 14; 12 bits shares that alphabet. pbit is the width of the field that says how many
// code lengths follow. np = 0 marks an unsupported size, which both start methods turn into a
// fatal error.
void SetPositionAlphabet(unsigned dicbit, int& pbit, int& np) {
  switch (dicbit) {
    case 12:
    case 13:
      pbit = 4;
      np = 14;
      break;
    case 15:
      pbit = 5;
      np = 16;
      break;
    case 16:
      pbit = 5;
      np = 17;
      break;
    default:
      pbit = 0;
      np = 0;
      break;
  }
}
}  // namespace

// ---- encoding ----

void CLha::count_t_freq() {
  // This has to split the lengths into the same symbols as write_c_len, or a symbol sent there
  // could be left without a code.
  for (int i = 0; i < NT; ++i) t_freq_[i] = 0;
  int n = NC;
  while (n > 0 && c_len_[n - 1] == 0) n--;
  int i = 0;
  while (i < n) {
    int k = c_len_[i++];
    if (k == 0) {
      int count = 1;
      while (i < n && c_len_[i] == 0) {
        i++;
        count++;
      }
      if (count <= 2)
        t_freq_[0] = static_cast<uint16_t>(t_freq_[0] + count);
      else if (count <= 18)
        t_freq_[1]++;
      else if (count == 19) {
        // Symbol 1 covers runs of 3 to 18 and symbol 2 starts at 20, so 19 zeros are sent as a
        // single zero plus a run of 18.
        t_freq_[0]++;
        t_freq_[1]++;
      } else
        t_freq_[2]++;
    } else {
      // Symbols 0 to 2 stand for runs of zeros, so a length k moves up by two; read_c_len takes
      // the two off again.
      t_freq_[k + 2]++;
    }
  }
}

void CLha::write_pt_len(int n, int nbit, int i_special) {
  while (n > 0 && pt_len_[n - 1] == 0) n--;
  putbits(nbit, static_cast<uint16_t>(n));
  int i = 0;
  while (i < n) {
    int k = pt_len_[i++];
    // Lengths up to 6 take three bits. Longer ones are k - 4 ones closed by a zero: 7 is 1110 and
    // 9 is 111110.
    if (k <= 6)
      putbits(3, static_cast<uint16_t>(k));
    else
      putbits(k - 3, 0xFFFE);
    // After the third length, two bits tell how many of the next three are zero and left out. With
    // lengths 3 and 4 zero and 5 not, i stops at 5 and 2 is sent.
    if (i == i_special) {
      while (i < 6 && pt_len_[i] == 0) i++;
      putbits(2, static_cast<uint16_t>(i - 3));
    }
  }
}

// Uses the code that send_block has just built in pt_len_ and pt_code_ from count_t_freq's counts,
// so it must run before the position code overwrites them.
void CLha::write_c_len() {
  int n = NC;
  while (n > 0 && c_len_[n - 1] == 0) n--;
  putbits(CBIT, static_cast<uint16_t>(n));
  int i = 0;
  while (i < n) {
    int k = c_len_[i++];
    if (k == 0) {
      int count = 1;
      while (i < n && c_len_[i] == 0) {
        i++;
        count++;
      }
      if (count <= 2) {
        for (int j = 0; j < count; ++j) putcode(pt_len_[0], pt_code_[0]);
      } else if (count <= 18) {
        putcode(pt_len_[1], pt_code_[1]);
        putbits(4, static_cast<uint16_t>(count - 3));
      } else if (count == 19) {
        putcode(pt_len_[0], pt_code_[0]);
        putcode(pt_len_[1], pt_code_[1]);
        putbits(4, 15);
      } else {
        putcode(pt_len_[2], pt_code_[2]);
        putbits(CBIT, static_cast<uint16_t>(count - 20));
      }
    } else {
      putcode(pt_len_[k + 2], pt_code_[k + 2]);
    }
  }
}

void CLha::encode_c(int c) { putcode(c_len_[c], c_code_[c]); }

// Sends the bit count of p, then the bits below its leading one, which is implied. For p = 5 the
// symbol is 3, followed by the two bits 01; 0 and 1 need no extra bits.
void CLha::encode_p(unsigned p) {
  int c = 0;
  for (unsigned q = p; q; q >>= 1) c++;
  putcode(pt_len_[c], pt_code_[c]);
  if (c > 1) putbits(c - 1, static_cast<uint16_t>(p));
}

void CLha::send_block() {
  unsigned size = 0;
  for (int i = 0; i < NC; ++i) size += c_freq_[i];
  int root = make_tree(NC, c_freq_.data(), c_len_.data(), c_code_.data());
  putbits(16, static_cast<uint16_t>(size));
  // A root below NC is itself the one symbol to be sent. A zero count followed by that symbol then
  // replaces the table of lengths.
  if (root >= NC) {
    count_t_freq();
    root = make_tree(NT, t_freq_.data(), pt_len_.data(), pt_code_.data());
    if (root >= NT) {
      write_pt_len(NT, TBIT, 3);
    } else {
      putbits(TBIT, 0);
      putbits(TBIT, static_cast<uint16_t>(root));
    }
    write_c_len();
  } else {
    putbits(TBIT, 0);
    putbits(TBIT, 0);
    putbits(CBIT, 0);
    putbits(CBIT, static_cast<uint16_t>(root));
  }
  // The position code reuses pt_len_ and pt_code_, which is possible only now that the literal and
  // length table is written.
  root = make_tree(np_, p_freq_.data(), pt_len_.data(), pt_code_.data());
  if (root >= np_) {
    write_pt_len(np_, pbit_, -1);
  } else {
    putbits(pbit_, 0);
    putbits(pbit_, static_cast<uint16_t>(root));
  }
  unsigned pos = 0, flags = 0;
  for (unsigned i = 0; i < size; ++i) {
    if (i % 8 == 0)
      flags = block_[pos++];
    else
      flags <<= 1;
    // Bit 7 of flags belongs to the current symbol. A match takes three bytes: the low byte of its
    // length symbol, then the position with its high byte first.
    if (flags & 0x80) {
      encode_c(block_[pos++] + 256);
      unsigned k = static_cast<unsigned>(block_[pos] << 8) + block_[pos + 1];
      pos += 2;
      encode_p(k);
    } else {
      encode_c(block_[pos++]);
    }
    if (unpackable_) return;
  }
  for (int i = 0; i < NC; ++i) c_freq_[i] = 0;
  for (int i = 0; i < np_; ++i) p_freq_[i] = 0;
}

void CLha::encode_start_st1() {
  SetPositionAlphabet(dicbit_, pbit_, np_);
  if (np_ == 0) fatal_error(6, std::to_string(dicsiz_));
  c_freq_.fill(0);
  p_freq_.fill(0);
  // A zero mask makes the first output_st1 call open a new flag byte.
  output_pos_ = output_mask_ = 0;
  init_putbits();
  init_code_cache();
  block_[0] = 0;
}

void CLha::output_st1(unsigned c, unsigned p) {
  output_mask_ >>= 1;
  if (output_mask_ == 0) {
    output_mask_ = 0x80;
    // A group needs at most 1 + 8 * 3 = 25 bytes, so one opened at kBlockBuffer - 25 or lower
    // still ends within kBlockBuffer. Testing only here also keeps a group from being split
    // between blocks.
    if (output_pos_ >= kBlockBuffer - 24) {
      send_block();
      if (unpackable_) return;
      output_pos_ = 0;
    }
    cpos_ = output_pos_++;
    block_[cpos_] = 0;
  }
  block_[output_pos_++] = static_cast<uint8_t>(c);
  c_freq_[c]++;
  if (c >= 256) {
    block_[cpos_] = static_cast<uint8_t>(block_[cpos_] | output_mask_);
    block_[output_pos_++] = static_cast<uint8_t>(p >> 8);
    block_[output_pos_++] = static_cast<uint8_t>(p);
    int bits = 0;
    while (p) {
      p >>= 1;
      bits++;
    }
    p_freq_[bits]++;
  }
}

void CLha::encode_end_st1() {
  if (!unpackable_) {
    send_block();
    // Seven bits are enough to complete a byte already begun, without adding a whole one.
    putbits(7, 0);
  }
}

// ---- decoding ----

void CLha::read_pt_len(int nn, int nbit, int i_special) {
  int n = getbits(nbit);
  if (n == 0) {
    int c = getbits(nbit);
    if (c >= nn) fatal_error(8);
    for (int i = 0; i < nn; ++i) pt_len_[i] = 0;
    // With one symbol, each lookup yields c and its zero length consumes no bits.
    pt_table_.fill(static_cast<uint16_t>(c));
    return;
  }
  int i = 0;
  const int limit = n < NPT ? n : NPT;
  while (i < limit) {
    int c = peekbits(3);
    if (c != 7) {
      fillbuf(3);
    } else {
      // Bit 12 is the fourth bit of the look-ahead, just after the three ones peeked. Each further
      // one raises c, and the c - 3 bits dropped include the closing zero.
      unsigned mask = 1u << 12;
      while (mask & bitbuf_) {
        mask >>= 1;
        c++;
      }
      fillbuf(c - 3);
    }
    pt_len_[i++] = static_cast<uint8_t>(c > 255 ? 255 : c);
    if (i == i_special) {
      int z = getbits(2);
      while (--z >= 0 && i < NPT) pt_len_[i++] = 0;
    }
  }
  while (i < nn) pt_len_[i++] = 0;
  make_table(nn, pt_len_.data(), 8, pt_table_.data(), 256);
}

void CLha::read_c_len() {
  int n = getbits(CBIT);
  if (n == 0) {
    int c = getbits(CBIT);
    if (c >= NC) fatal_error(8);
    c_len_.fill(0);
    c_table_.fill(static_cast<uint16_t>(c));
    return;
  }
  int i = 0;
  const int limit = n < NC ? n : NC;
  while (i < limit) {
    // Codes of up to 8 bits resolve in the table; longer ones go on through left_ and right_ from
    // the ninth bit. Nothing is consumed before the symbol is known, so the full length is dropped
    // at once.
    int c = pt_table_[peekbits(8)];
    if (c >= NT) {
      unsigned mask = 1u << 7;
      int steps = 0;
      do {
        c = (bitbuf_ & mask) ? right_[c] : left_[c];
        mask >>= 1;
      } while (c >= NT && ++steps < 16);
      if (c >= NT) fatal_error(9);
    }
    fillbuf(pt_len_[c]);
    if (c <= 2) {
      int run;
      if (c == 0)
        run = 1;
      else if (c == 1)
        run = getbits(4) + 3;
      else
        run = getbits(CBIT) + 20;
      while (--run >= 0 && i < NC) c_len_[i++] = 0;
    } else {
      c_len_[i++] = static_cast<uint8_t>(c - 2);
    }
  }
  while (i < NC) c_len_[i++] = 0;
  make_table(NC, c_len_.data(), 12, c_table_.data(), 4096);
}

void CLha::decode_start_st1() {
  SetPositionAlphabet(dicbit_, pbit_, np_);
  if (np_ == 0) fatal_error(6, std::to_string(dicsiz_));
  init_getbits();
  init_code_cache();
  // Zero makes the first decode_c_st1 call read a block head.
  blocksize_ = 0;
}

uint16_t CLha::decode_c_st1() {
  if (blocksize_ == 0) {
    blocksize_ = getbits(16);
    if (blocksize_ == 0) blocksize_ = 0x10000;  // the 16-bit count wraps: 0 stands for 65,536 symbols
    // The order is fixed: read_c_len decodes through pt_table_, which the second read_pt_len then
    // refills for positions.
    read_pt_len(NT, TBIT, 3);
    read_c_len();
    read_pt_len(np_, pbit_, -1);
  }
  blocksize_--;
  unsigned j = c_table_[peekbits(12)];
  if (j < NC) {
    fillbuf(c_len_[j]);
    return static_cast<uint16_t>(j);
  }
  // Dropping the 12 bits already looked up brings the thirteenth to the top of bitbuf_, where the
  // walk starts; afterwards only the rest of the code is left to drop.
  fillbuf(12);
  unsigned mask = 1u << 15;
  do {
    j = (bitbuf_ & mask) ? right_[j] : left_[j];
    mask >>= 1;
  } while (j >= NC && (mask || j != left_[j]));
  if (j >= NC) return 0;  // only a damaged table gets here; the CRC tells
  fillbuf(c_len_[j] - 12);
  return static_cast<uint16_t>(j);
}

uint16_t CLha::decode_p_st1() {
  unsigned j = pt_table_[peekbits(8)];
  if (j < static_cast<unsigned>(np_)) {
    fillbuf(pt_len_[j]);
  } else {
    fillbuf(8);
    unsigned mask = 1u << 15;
    do {
      j = (bitbuf_ & mask) ? right_[j] : left_[j];
      mask >>= 1;
    } while (j >= static_cast<unsigned>(np_) && (mask || j != left_[j]));
    if (j >= static_cast<unsigned>(np_)) return 0;
    fillbuf(pt_len_[j] - 8);
  }
  // Puts back the implied leading one: symbol 3 with the bits 01 gives 4 + 1 = 5. The result is
  // the match distance less one.
  if (j != 0) j = (1u << (j - 1)) + getbits(static_cast<int>(j - 1));
  return static_cast<uint16_t>(j);
}

}  // namespace QvArcLib
