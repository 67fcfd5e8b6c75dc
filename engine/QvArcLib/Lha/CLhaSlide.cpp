// The sliding-dictionary loops of the LHA methods and the member entry points encode_lzhuf and
// decode_lzhuf.
//
// The encoder keeps 2·D + M bytes of text, finds matches through a 15-bit hash of three bytes and
// chains of earlier positions (a chain walk of 256 candidates marks the key as crowded, and later
// searches start from a key further into the string), and sends a match only when the next position
// does not find a longer one (one-step lazy matching). Every 'D' bytes the text slides down by D. The
// decoder is a plain window of D bytes written out whenever it fills.
#include <algorithm>
#include <cstring>

#include "QvArcLib/Lha/CLha.h"

namespace QvArcLib {

namespace {
constexpr unsigned kLimit = 0x100;
constexpr unsigned kThreshold = 3;
constexpr unsigned DictBits(int method) {
  switch (method) {
    case 1:
    case 4:
    case 9: return 12;
    case 2:
    case 3:
    case 5: return 13;
    case 6: return 15;
    case 7: return 16;
    case 8: return 11;
    default: return 0;
  }
}
// Length of the common prefix of a and b, at most max; compares eight bytes at a time (the text buffer
// has slack behind its end, so the last word never reads outside it).
unsigned CommonLength(const uint8_t* a, const uint8_t* b, unsigned max) {
  unsigned len = 0;
  while (len + 8 <= max) {
    uint64_t x, y;
    std::memcpy(&x, a + len, 8);
    std::memcpy(&y, b + len, 8);
    if (x != y) return len + static_cast<unsigned>(__builtin_ctzll(x ^ y) / 8);
    len += 8;
  }
  while (len < max && a[len] == b[len]) len++;
  return len;
}
}  // namespace

void CLha::insert_hash(unsigned token, unsigned pos) {
  prev_[pos & (dicsiz_ - 1)] = hash_[token].pos;
  hash_[token].pos = pos;
}

void CLha::update_dict() {
  std::memmove(&text_[0], &text_[dicsiz_], txtsiz_ - dicsiz_);
  size_t n = fread_crc(crc_, &text_[txtsiz_ - dicsiz_], dicsiz_, infile_);
  remainder_ += n;
  pos_ -= dicsiz_;
  for (auto& h : hash_) {
    h.pos = h.pos > dicsiz_ ? h.pos - dicsiz_ : 0;
    h.too_flag = 0;
  }
  for (unsigned i = 0; i < dicsiz_; ++i) prev_[i] = prev_[i] > dicsiz_ ? prev_[i] - dicsiz_ : 0;
}

void CLha::next_token() {
  remainder_--;
  if (++pos_ >= txtsiz_ - maxmatch_) update_dict();
  token_ = ((token_ << 5) ^ text_[pos_ + 2]) & (kHashSize - 1);
}

void CLha::search_dict_1(unsigned token, unsigned pos, unsigned off, unsigned max) {
  unsigned chain = 0;
  unsigned scan_pos = hash_[token].pos;
  int scan_beg = static_cast<int>(scan_pos) - static_cast<int>(off);
  const int scan_end = static_cast<int>(pos) - static_cast<int>(dicsiz_);
  const uint8_t* b0 = &text_[pos];
  while (scan_beg > scan_end) {
    chain++;
    if (text_[scan_beg + match_len_] == text_[pos + match_len_]) {
      const uint8_t* a = &text_[scan_beg];
      unsigned len = CommonLength(a, b0, max);
      if (len > match_len_) {
        match_off_ = static_cast<int>(pos) - scan_beg;
        match_len_ = len;
        if (match_len_ == max) break;
      }
    }
    scan_pos = prev_[scan_pos & (dicsiz_ - 1)];
    scan_beg = static_cast<int>(scan_pos) - static_cast<int>(off);
  }
  if (chain >= kLimit) hash_[token].too_flag = 1;
}

void CLha::search_dict(unsigned token, unsigned pos, int min) {
  if (min < static_cast<int>(kThreshold) - 1) min = kThreshold - 1;
  match_off_ = 0;
  match_len_ = static_cast<unsigned>(min);
  unsigned off = 0, tok = token;
  while (hash_[tok].too_flag && off < maxmatch_ - kThreshold) {
    ++off;
    tok = ((tok << 5) ^ text_[pos + off + 2]) & (kHashSize - 1);
  }
  if (off == maxmatch_ - kThreshold) {
    off = 0;
    tok = token;
  }
  search_dict_1(tok, pos, off, maxmatch_);
  if (off > 0 && match_len_ < off + 3) search_dict_1(token, pos, 0, off + 2);
  if (match_len_ > remainder_) match_len_ = static_cast<unsigned>(remainder_);
}

void CLha::encode(LhaFile& in, LhaFile& out, uint64_t size, uint64_t& unpacked, uint64_t& packed) {
  infile_ = &in;
  outfile_ = &out;
  origsize_ = size;
  compsize_ = 0;
  unpackable_ = false;
  crc_ = 0;
  outlen_ = 0;
  for (auto& h : hash_) h = {0, 0};
  prev_.fill(0);
  if (set_ == 1)
    encode_start_fix();
  else
    encode_start_st1();
  std::memset(text_.data(), ' ', txtsiz_ + 8);
  remainder_ = fread_crc(crc_, &text_[dicsiz_], txtsiz_ - dicsiz_, infile_);
  match_len_ = kThreshold - 1;
  match_off_ = 0;
  if (match_len_ > remainder_) match_len_ = static_cast<unsigned>(remainder_);
  pos_ = dicsiz_;
  token_ = ((text_[pos_] << 10) ^ (text_[pos_ + 1] << 5) ^ text_[pos_ + 2]) & (kHashSize - 1);
  insert_hash(token_, pos_);
  uint64_t count = 0;
  auto output = [&](unsigned c, unsigned p) {
    if (set_ == 1)
      output_dyn(c, p);
    else
      output_st1(c, p);
  };
  while (remainder_ > 0 && !unpackable_) {
    const unsigned last_len = match_len_;
    const int last_off = match_off_;
    next_token();
    search_dict(token_, pos_, static_cast<int>(last_len) - 1);
    insert_hash(token_, pos_);
    if (match_len_ > last_len || last_len < kThreshold) {
      output(text_[pos_ - 1], 0);
      count++;
    } else {
      output(last_len + (256 - kThreshold), static_cast<unsigned>(last_off - 1) & (dicsiz_ - 1));
      count += last_len;
      for (unsigned n = last_len - 2; n > 0; --n) {
        next_token();
        insert_hash(token_, pos_);
      }
      next_token();
      search_dict(token_, pos_, kThreshold - 1);
      insert_hash(token_, pos_);
    }
  }
  if (set_ == 1)
    encode_end_dyn();
  else
    encode_end_st1();
  flush_output();
  packed = compsize_;
  unpacked = count;
}

uint32_t CLha::encode_lzhuf(LhaFile& in, LhaFile& out, uint64_t size, uint64_t& unpacked, uint64_t& packed,
                            const std::string& name, char method_out[5]) {
  uint32_t crc;
  int used = method_index;
  init_code_cache();
  if (method_index >= 1) {
    switch (method_index) {
      case 1:
        dicbit_ = 12;
        maxmatch_ = 60;
        break;
      case 5:
        dicbit_ = 13;
        maxmatch_ = 256;
        break;
      case 6:
        dicbit_ = 15;
        maxmatch_ = 256;
        break;
      case 7:
        dicbit_ = 16;
        maxmatch_ = 256;
        break;
      default: fatal_error(10, std::to_string(method_index));
    }
    set_ = method_index;
    dicsiz_ = 1u << dicbit_;
    txtsiz_ = 2 * dicsiz_ + maxmatch_;
    start_indicator(name, size, "Freezing", static_cast<int>(dicsiz_));
    encode(in, out, size, unpacked, packed);
    crc = crc_;
  } else {
    used = 0;
    start_indicator(name, size, "Storing", 4096);
    crc = copyfile(in, &out, size, 1, 3);
    unpacked = packed = size;
  }
  std::memcpy(method_out, "-lh0-", 5);
  method_out[3] = static_cast<char>('0' + used);
  if (used == 0)
    finish_indicator2(name, "Stored", 100);
  else
    finish_indicator2(name, "Frozen", unpacked ? static_cast<int>(packed * 100 / unpacked) : 100);
  return crc;
}

template <class NextC, class NextP>
void CLha::decode_loop(uint64_t unpacked, unsigned window, unsigned adjust, NextC next_c, NextP next_p) {
  const unsigned mask = window - 1;
  uint8_t* dtext = text_.data();
  LhaFile* out = outfile_;
  while (decode_count_ < unpacked) {
    const unsigned c = next_c();
    if (c < 256) {
      dtext[loc_++] = static_cast<uint8_t>(c);
      if (loc_ == window) {
        fwrite_crc(crc_, dtext, window, out);
        loc_ = 0;
      }
      decode_count_++;
      continue;
    }
    const unsigned p = next_p();
    // A match never writes past the original size: the member's last bytes end with it.
    const unsigned len = static_cast<unsigned>(std::min<uint64_t>(c - adjust, unpacked - decode_count_));
    const unsigned from = (loc_ - p - 1) & mask;
    decode_count_ += len;
    if (loc_ + len < window && from + len <= window) {
      // The common case: neither end wraps; overlapping copies go forward a byte at a time.
      uint8_t* d = dtext + loc_;
      const uint8_t* s = dtext + from;
      if (from + len <= loc_ || from >= loc_ + len) {
        std::memcpy(d, s, len);
      } else if (from > loc_) {
        std::memmove(d, s, len);  // the source lies ahead: old bytes, a whole window back
      } else {
        for (unsigned i = 0; i < len; ++i) d[i] = s[i];
      }
      loc_ += len;
      continue;
    }
    for (unsigned i = 0; i < len; ++i) {
      dtext[loc_++] = dtext[(from + i) & mask];
      if (loc_ == window) {
        fwrite_crc(crc_, dtext, window, out);
        loc_ = 0;
      }
    }
  }
  if (loc_ != 0) fwrite_crc(crc_, dtext, loc_, out);
}

void CLha::decode(LhaFile& in, LhaFile* out, uint64_t unpacked, uint64_t packed, int method, uint64_t& read_size) {
  infile_ = &in;
  outfile_ = out;
  compsize_ = packed;
  overrun_ = 0;
  // The bit readers hold up to 24 bits ahead of the last code taken; the LArc -lz5- reader none.
  max_overrun_ = method == 9 ? 0 : 3;
  origsize_ = unpacked;
  inpos_ = inend_ = 0;
  crc_ = 0;
  dicsiz_ = 1u << dicbit_;
  // Positions never reach back more than the dictionary size, so every method but the LArc ones
  // (whose preset window is exactly D bytes) decodes into one 64 KiB window written out when full.
  const unsigned window = (method == 8 || method == 9) ? dicsiz_ : 65536;
  std::memset(text_.data(), ' ', window);
  switch (method) {
    case 1: decode_start_fix(); break;
    case 2: decode_start_dyn(); break;
    case 3: decode_start_st0(); break;
    case 8: decode_start_lzs(); break;
    case 9: decode_start_lz5(); break;
    default: decode_start_st1(); break;
  }
  const unsigned adjust = method == 8 ? 256 - 2 : 256 - kThreshold;
  decode_count_ = 0;
  loc_ = 0;
  auto run = [&](auto next_c, auto next_p) { decode_loop(unpacked, window, adjust, next_c, next_p); };
  switch (method) {
    case 1: run([this] { return decode_c_dyn(); }, [this] { return decode_p_st0(); }); break;
    case 2: run([this] { return decode_c_dyn(); }, [this] { return decode_p_dyn(); }); break;
    case 3: run([this] { return decode_c_st0(); }, [this] { return decode_p_st0(); }); break;
    case 8: run([this] { return decode_c_lzs(); }, [this] { return decode_p_lzs(); }); break;
    case 9: run([this] { return decode_c_lz5(); }, [this] { return decode_p_lz5(); }); break;
    default: run([this] { return decode_c_st1(); }, [this] { return decode_p_st1(); }); break;
  }
  // Bits taken past the compressed size: the member is cut or its sizes are wrong.
  if (method != 9 && 8 * overrun_ > 16u + static_cast<unsigned>(bitcount_)) fatal_error(14);
  // Give back what the read-ahead took beyond the bytes decoded.
  if (inend_ > inpos_) in.Seek(-static_cast<int64_t>(inend_ - inpos_), SEEK_CUR);
  inpos_ = inend_ = 0;
  read_size = packed - compsize_;
}

uint32_t CLha::decode_lzhuf(LhaFile& in, LhaFile* out, uint64_t unpacked, uint64_t packed, const std::string& name,
                            int method, uint64_t& read_size) {
  init_code_cache();
  if (method == 0 || method == 10) {
    start_indicator(name, unpacked, test_only ? "Testing" : "Extracting", 4096);
    // Never copy more than the member holds: a short member is the CRC's to report.
    uint64_t n = std::min(unpacked, packed);
    uint32_t crc = copyfile(in, test_only ? nullptr : out, n, 2, 3);
    read_size = n;
    finish_indicator(name, test_only ? "Tested" : "Extracted");
    return crc;
  }
  if (method < 0 || method > 10) {
    warning(27, std::to_string(method));
    read_size = 0;
    return 0;
  }
  dicbit_ = DictBits(method);
  start_indicator(name, unpacked, test_only ? "Testing" : "Melting", 1 << dicbit_);
  decode(in, out, unpacked, packed, method, read_size);
  finish_indicator(name, test_only ? "Tested" : "Melted");
  return crc_;
}

}  // namespace QvArcLib
