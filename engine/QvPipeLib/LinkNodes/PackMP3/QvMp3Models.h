// The adaptive context models of the packed MP3 stream, in the manner of PPM. `model_s` codes one of S
// symbols in contexts of orders 0 to O over C context values: an event is tried in the highest order
// first, an unseen symbol escapes to the next lower order with the symbols seen above excluded, and
// order -1 knows every symbol at count 1. `model_b` codes one bit in the order-O context only. Counts
// are 16-bit and halved when one reaches the limit L. Every step is fixed: the decoder must take exactly
// the encoder's, or the stream cannot be read. Both classes also carry the one-call encode and decode
// helpers that the section coders use.
//
// The context of order k is the last k context values shifted in (0 before the first), so the tables of
// each order sit in one zero-filled block, indexed by those values read as a number in base C; a table
// never reached keeps zero counts, which codes exactly as a table not yet made. Each table keeps the sum
// and the number of its counts, so an event coded where it was first tried, the common case, needs no
// pass over the table: a value's interval is the sum of the counts up to it. Exclusion flags are set
// only when an escape leaves a table; the decoder's alphabets of up to 16 symbols keep them as a bit
// mask for the one event instead. The hot calls are inline; the main data's models over two context
// values of 16 also decode through a `pair_decoder`, whose fixed parameters and table found from the
// two values leave the event fewer steps.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Aricoder.h"

namespace qvmp3 {

// Context bookkeeping that both models share: the index of the current table of every order 0 to O.
class context_tree {
 public:
  static constexpr int kMaxOrder = 7;

  // C context values (at least 1), highest order O (0 to kMaxOrder); sizes the tables of each order.
  context_tree(int ncontexts, int maxorder);

  // The new order-k context is the child c of the old order-(k-1) one, for every k from O down to 1.
  [[gnu::always_inline]] void shift(int c) {
    if (c < 0) return;
    if (c >= ncontexts_) damaged();
    switch (maxorder_) {
      case 0:
        break;
      case 1:
        top_ = index_[1] = c + offset_[1];
        break;
      case 2:
        top_ = index_[2] = index_[1] * ncontexts_ + c + offset_[2];
        index_[1] = c + offset_[1];
        break;
      default:
        for (int k = maxorder_; k >= 1; k--) index_[k] = index_[k - 1] * ncontexts_ + c + offset_[k];
        top_ = index_[maxorder_];
    }
  }
  // shift(a) then shift(b), in one step where the order is 2.
  [[gnu::always_inline]] void shift2(int a, int b) {
    // order 2 over a power of two of values (pair_shift_ set): both values are in range exactly when
    // their bits together are, and a's row is a shift away
    if (pair_shift_ >= 0 && static_cast<unsigned>(a | b) < static_cast<unsigned>(ncontexts_)) [[likely]] {
      top_ = index_[2] = (a << pair_shift_) + b + pair_offset_;
      index_[1] = b + offset_[1];
      return;
    }
    // negative values shift nothing; values past the contexts are refused
    shift(a);
    shift(b);
  }
  // The current table of order k, counted over the tables of all orders (order 0 is table 0).
  int table(int k) const { return index_[k]; }
  // table(maxorder()), kept apart so that reading it takes no load through a variable index.
  int top() const { return top_; }
  // Tables of orders 0 to O; of order O alone; the current one of order O among those.
  int tables() const { return base_[maxorder_ + 1]; }
  int top_tables() const { return base_[maxorder_ + 1] - base_[maxorder_]; }
  int top_local() const { return top_ - top_base_; }
  int maxorder() const { return maxorder_; }
  int contexts() const { return ncontexts_; }

  [[noreturn]] static void damaged();

 private:
  int ncontexts_, maxorder_;
  int base_[kMaxOrder + 2] = {};    // the first table of each order
  int offset_[kMaxOrder + 1] = {};  // base_[k] - C * base_[k - 1]: a child's index from its parent's
  int index_[kMaxOrder + 1] = {};   // the current table of each order
  int pair_offset_ = 0;             // offset_[1] * C + offset_[2]: order 2's index from two values
  int pair_shift_ = -1;             // log2(C) where the order is 2 and C a power of two, else -1
  int top_ = 0;                     // of order O
  int top_base_ = 0;                // base_[O]
};

// model_s's escape count (see escape_count there).
constexpr uint32_t escape_formula(int before, int counted, uint32_t max_count) {
  const int after = before - counted;
  const uint32_t den = static_cast<uint32_t>(before) * max_count;
  const uint32_t num = static_cast<uint32_t>(after) * static_cast<uint32_t>(counted);
  const uint32_t quot = den == 0 || num < den ? 0 : num / den;
  return counted == 0 ? 1 : (after != 0) * (quot + 1);
}
// escape_formula for every `before` up to kSmallEscape: after × counted is at most before² / 4, below
// before × kSmallEscapeMax, so from that largest count on the quotient is 0 and one column serves.
inline constexpr int kSmallEscape = 16, kSmallEscapeMax = 5;
struct small_escapes {
  uint8_t count[kSmallEscape + 1][kSmallEscape + 1][kSmallEscapeMax + 1];
};
inline constexpr small_escapes kSmallEscapes = [] {
  small_escapes t{};
  for (int b = 0; b <= kSmallEscape; b++)
    for (int c = 0; c <= b; c++)
      for (int m = 0; m <= kSmallEscapeMax; m++) t.count[b][c][m] = static_cast<uint8_t>(escape_formula(b, c, static_cast<uint32_t>(m)));
  return t;
}();
static_assert([] {
  for (int b = 0; b <= kSmallEscape; b++)
    for (int c = 0; c <= b; c++)
      for (uint32_t m = kSmallEscapeMax; m < 512; m++)
        if (escape_formula(b, c, m) != escape_formula(b, c, kSmallEscapeMax)) return false;
  return true;
}(), "counts from kSmallEscapeMax on must share the table's last column");
// The largest escape count of the small alphabets.
inline constexpr int kSmallEscapeTop = [] {
  int top = 0;
  for (const auto& b : kSmallEscapes.count)
    for (const auto& c : b)
      for (const uint8_t v : c) top = v > top ? v : top;
  return top;
}();

// The statistics of one `model_s` table; its counts sit in the model's block.
struct table_s {
  uint32_t sum;         // of the counts
  uint16_t nonzero;     // symbols with a count
  uint16_t max_count;   // the largest count
  uint16_t max_symbol;  // one past the highest symbol with a count; a bound only (see halve)
  int16_t escape1;      // the escape's count with nothing excluded, less 1 (so a zero-filled table is new)
};

class model_s {
 public:
  static constexpr int kEscape = 0x20000000;

  model_s(int nsymbols, int ncontexts, int maxorder, int maxcount);
  ~model_s();
  model_s(const model_s&) = delete;
  model_s& operator=(const model_s&) = delete;

  // The interval of c in the current order, or of the escape: 0 when c was coded, 1 when the escape
  // was (the current order has dropped by one).
  int convert_int_to_symbol(int c, symbol* s) {
    if (current_order_ < 0) {
      // order -1 holds every symbol, each at count 1
      if (c < 0 || c >= nsymbols_) context_tree::damaged();
      s->scale = root_scale();
      uint32_t upto = 0;
      for (int i = 0; i <= c; i++) upto += scoreboard_[i] ? 0 : 1;
      s->low_count = static_cast<uint32_t>(sum_) - upto;
      s->high_count = s->low_count + (scoreboard_[c] ? 0 : 1);
      return 0;
    }
    const int t = tree_.table(current_order_);
    s->scale = table_scale(t);
    const uint16_t* cnt = counts_ + t * stride_;
    if (c >= 0 && c < nsymbols_ && cnt[c] != 0) {
      // higher values take the lower part of the scale
      uint32_t upto = 0;
      if (nexcluded_ == 0) {
        for (int i = 0; i <= c; i++) upto += cnt[i];
        s->low_count = static_cast<uint32_t>(sum_) - upto;
        s->high_count = s->low_count + cnt[c];
      } else {
        for (int i = 0; i <= c; i++) upto += cnt[i] * (scoreboard_[i] ^ 1u);
        s->low_count = static_cast<uint32_t>(sum_) - upto;
        s->high_count = s->low_count + (scoreboard_[c] ? 0 : cnt[c]);
      }
      return 0;
    }
    s->low_count = static_cast<uint32_t>(sum_);
    s->high_count = s->scale;
    escape(t);
    return 1;
  }
  // Decoder: the scale of the current order.
  void get_symbol_scale(symbol* s) {
    s->scale = current_order_ < 0 ? root_scale() : table_scale(tree_.table(current_order_));
  }
  // Decoder, after get_symbol_scale: the value whose interval holds count, or kEscape (the current
  // order drops by one).
  int convert_symbol_to_int(unsigned int count, symbol* s) { return locate(count, 1, s); }
  // Counts c (a negative value counts nothing) in every order from the one it was coded in up, and
  // prepares for the next event.
  void update_model(int c) {
    if (c >= 0 && c < nsymbols_) {
      for (int k = current_order_ < 0 ? 0 : current_order_; k <= tree_.maxorder(); k++) {
        const int t = tree_.table(k);
        uint16_t* cnt = counts_ + t * stride_;
        table_s& tb = tables_[t];
        uint16_t v = ++cnt[c];
        tb.sum++;
        if (v == 1) tb.nonzero++;
        tb.max_count = v > tb.max_count ? v : tb.max_count;
        if (c >= tb.max_symbol) tb.max_symbol = static_cast<uint16_t>(c + 1);
        if (v >= maxcount_) halve(t, 1);
        set_escape(tb);
      }
    }
    current_order_ = tree_.maxorder();
    if (nexcluded_ > 0) {
      if (nsymbols_ <= kBlock)
        std::memcpy(scoreboard_, fresh_, kBlock);
      else
        std::memset(scoreboard_, 0, static_cast<size_t>(excluded_top_));
      excluded_top_ = 0;
      nexcluded_ = 0;
      sb0_count_ = nsymbols_;
    }
  }
  [[gnu::always_inline]] void shift_context(int c) { tree_.shift(c); }
  [[gnu::always_inline]] void shift_context(int a, int b) { tree_.shift2(a, b); }
  // Divides every count of orders 0 to O by 2^n.
  void flush_model(int n);
  void cleanup();

  // Codes c (escapes included) and counts it.
  void encode(aricoder* enc, int c) {
    symbol s;
    int esc;
    do {
      esc = convert_int_to_symbol(c, &s);
      enc->encode(&s);
    } while (esc);
    update_model(c);
  }
  // Decodes a value and counts it (convert_symbol_to_int of decode_count, found by multiplications).
  // Every event starts in the top order with nothing excluded, and most end there: that first try is
  // inline and counts the value in the one table it touched; an escape goes on out of line, on a copy
  // of the decoder's values (so that a loop's own copy stays in registers).
  int decode(aricoder* dec) { return decode(dec->core()); }
  [[gnu::always_inline]] int decode(decoder_core& dec) {
    const int t = tree_.top();
    const table_s& tb = tables_[t];
    const uint32_t sum = tb.sum;
    const uint32_t scale = sum + static_cast<uint32_t>(tb.escape1 + 1);
    const uint32_t offset = dec.decode_offset_unclamped(scale);
    const uint32_t step = dec.step;
    if (sum * step <= offset) {
      sum_ = static_cast<int32_t>(sum);
      scale_ = static_cast<int32_t>(scale);
      decoder_core copy = dec;
      const int c = small_ ? decode_escaped_small(copy, t, sum, scale) : decode_escaped(copy, t);
      dec = copy;
      return c;
    }
    uint16_t* counts = counts_ + t * stride_;
    const uint32_t target = sum * step - offset;
    if (nsymbols_ <= kSearchSymbols) [[likely]] {
      uint32_t upto, width;
      const int c = search_scaled(counts, step, target, upto, width);
      count_top(t, counts, tables_[t], c, counts[c]);
      dec.decode_scaled(sum * step - upto, width);
      return c;
    }
    auto count = [counts](int i) { return static_cast<uint32_t>(counts[i]); };
    uint32_t below;
    const int c = find_count(counts_needed(target, step), count, below);
    const uint16_t v = counts[c];
    count_top(t, counts, tables_[t], c, v);
    dec.decode_range(sum - below - v, sum - below);
    return c;
  }
  int symbols() const { return nsymbols_; }

  // The first symbol whose counts up to it, times step, reach target (which the counts' sum times
  // step does), with that product in upto and its own count times step in width. Each product waits
  // only for the step, so the search's chain is one addition a symbol, and the interval falls out of
  // the sums.
  [[gnu::always_inline]] static int search_scaled(const uint16_t* counts, uint32_t step, uint32_t target,
                                                  uint32_t& upto, uint32_t& width) {
    upto = 0;
    int c = 0;
    for (;; c++) {
      width = counts[c] * step;
      upto += width;
      if (upto >= target) break;
    }
    return c;
  }

  // decode for a small alphabet over 16 context values in order 2 with the count limit MaxCount (the
  // main data's value and scalefactor models), given the event's two context values instead of a
  // shift: the table is a sum of the two, the model's block pointers sit in the decoder (a loop makes
  // one before it and keeps them in locals), the limit and the alphabet's kind are constants, and the
  // context tree is set only for an escape, which goes on out of line. The values must be 0 to 15 (the
  // callers' are bytes; anything else is refused as damaged, as the shift refuses it). Bmi: for the
  // main-data loop's copy for BMI, whose escapes take the slow path's copy for it.
  template <int MaxCount, bool Bmi = false>
  class pair_decoder {
   public:
    explicit pair_decoder(model_s& m)
        : m_(&m),
          counts_(m.counts_),
          tables_(m.tables_),
          n_(m.nsymbols_),
          shift_(std::countr_zero(static_cast<unsigned>(m.stride_))) {
      if (!m.small_ || m.nsymbols_ < 2 || m.maxcount_ != MaxCount || m.tree_.contexts() != 16 ||
          m.tree_.maxorder() != 2)
        throw std::logic_error("pair_decoder model");
    }
    [[gnu::always_inline]] int decode(decoder_core& dec, int a, int b) {
      if (static_cast<unsigned>(a | b) >= 16u) [[unlikely]] context_tree::damaged();
      return decode_row(dec, a << 4, b);
    }
    // decode given a × 16 (the caller's come from a table of such values, all below 256) for a.
    [[gnu::always_inline]] int decode_row(decoder_core& dec, int a16, int b) {
      if (static_cast<unsigned>(b) >= 16u) [[unlikely]] context_tree::damaged();
      const int t = a16 + b + kPairBase;
      table_s& tb = tables_[t];
      const uint32_t sum = tb.sum;
      const uint32_t scale = sum + static_cast<uint32_t>(tb.escape1 + 1);
      // the step for the scale; an empty table's scale 1 has the reciprocal 0, so its step 0 goes
      // to the slow path below as an escape does
      const uint32_t step = decoder_core::divide_small_or_zero(dec.range, scale);
      const uint32_t below = sum * step;
      // the escape, an empty table and a code beyond the scale (a damaged stream, where the code is
      // clamped) take the model's own decode out of line; below the sum the code needs no clamp
      if (dec.x >= below) [[unlikely]] {
        decoder_core copy = dec;
        const int c = Bmi ? m_->decode_pair_slow_bmi(copy, a16 >> 4, b) : m_->decode_pair_slow(copy, a16 >> 4, b);
        dec = copy;
        return c;
      }
      uint16_t* counts = counts_ + (t << shift_);
      const uint32_t target = below - dec.x;
      uint32_t upto, width;
      const int c = search_scaled(counts, step, target, upto, width);
      // count_top for a small alphabet
      const uint16_t v = static_cast<uint16_t>(counts[c] + 1);
      counts[c] = v;
      tb.sum = sum + 1;
      const uint16_t top = tb.max_count;
      tb.max_count = v > top ? v : top;
      // (a small alphabet's max_symbol bounds no pass: it is left as it was)
      // the escape moves only with a new symbol or a new largest count, and only while that count is
      // below the last column of kSmallEscapes
      if (v <= kSmallEscapeMax) [[unlikely]] {
        tb.nonzero = static_cast<uint16_t>(tb.nonzero + (v == 1));
        const uint16_t col = tb.max_count < kSmallEscapeMax ? tb.max_count : kSmallEscapeMax;
        if (v == 1 || v > top) tb.escape1 = static_cast<int16_t>(kSmallEscapes.count[n_][tb.nonzero][col] - 1);
      }
      if (v >= MaxCount) [[unlikely]] m_->halve(t, 1);
      dec.decode_scaled(below - upto, width);
      return c;
    }

   private:
    // the first table of order 2 (order 0's one and order 1's 16 come before it)
    static constexpr int kPairBase = 17;
    // every count stays below the limit, so a table's sum and escape stay within the reciprocals
    static_assert(kSmallEscape * (MaxCount - 1) + kSmallEscapeTop < kReciprocals);
    model_s* m_;
    uint16_t* counts_;
    table_s* tables_;
    int n_;
    int shift_;  // log2 of the stride
  };
  template <int MaxCount, bool Bmi = false>
  pair_decoder<MaxCount, Bmi> pairs() { return pair_decoder<MaxCount, Bmi>(*this); }

 private:
  // pair_decoder's slow path (on a copy of the loop's decoder values): the shift and decode.
  int decode_pair_slow(decoder_core& dec, int a, int b);
  // decode_pair_slow built for BMI1, BMI2 and LZCNT (where the main-data loop's copy for them runs).
  int decode_pair_slow_bmi(decoder_core& dec, int a, int b);
  [[gnu::always_inline]] inline int pair_slow(decoder_core& dec, int a, int b);
  // The symbols of table t that are not excluded share the scale with the escape, whose count falls
  // as fewer symbols remain unseen; sum_ and scale_ keep the two for the event.
  uint32_t table_scale(int t) {
    const table_s& tb = tables_[t];
    int32_t sum;
    int counted;
    if (nexcluded_ == 0) {
      sum = static_cast<int32_t>(tb.sum);
      counted = tb.nonzero;
    } else {
      const uint16_t* cnt = counts_ + t * stride_;
      sum = 0;
      counted = 0;
      // without branches, so that it vectorises; small alphabets over a whole block, whose symbols
      // past the alphabet are excluded
      if (nsymbols_ <= kBlock) {
        for (int i = 0; i < kBlock; i++) {
          const int32_t v = cnt[i] * (scoreboard_[i] ^ 1);
          sum += v;
          counted += v != 0;
        }
      } else {
        for (int i = 0; i < tb.max_symbol; i++) {
          const int32_t v = cnt[i] * (scoreboard_[i] ^ 1);
          sum += v;
          counted += v != 0;
        }
      }
    }
    sum_ = sum;
    scale_ = sum + static_cast<int32_t>(escape_count(sb0_count_, counted, tb.max_count));
    return static_cast<uint32_t>(scale_);
  }
  // The escape's count for `counted` symbols of `before` not excluded: 1 when no symbol is newly
  // counted, 0 when none is left unseen, else after (before - after) / (before max_count) + 1, whose
  // quotient is mostly 0 and then needs no division.
  // For up to kSmallEscape symbols the count comes from a table (see kSmallEscapes).
  static uint32_t escape_count(int before, int counted, uint32_t max_count) {
    if (before <= kSmallEscape)
      return kSmallEscapes.count[before][counted][max_count < kSmallEscapeMax ? max_count : kSmallEscapeMax];
    return escape_formula(before, counted, max_count);
  }
  // update_model for a value coded in the top order with nothing excluded: only its table t (counts
  // cnt, statistics tb) counts it; old is its count so far.
  [[gnu::always_inline]] void count_top(int t, uint16_t* cnt, table_s& tb, int c, uint16_t old) {
    const uint16_t v = static_cast<uint16_t>(old + 1);
    cnt[c] = v;
    tb.sum++;
    // the escape's count moves only with a new symbol or a new largest count, and for the small
    // alphabets only while that count is below kSmallEscapeMax: mostly it stays, and the next event's
    // scale then waits for no store of it
    const bool moved = v == 1 || (v > tb.max_count && (v <= kSmallEscapeMax || nsymbols_ > kSmallEscape));
    tb.nonzero = static_cast<uint16_t>(tb.nonzero + (v == 1));
    tb.max_count = v > tb.max_count ? v : tb.max_count;
    tb.max_symbol = static_cast<uint16_t>(c >= tb.max_symbol ? c + 1 : tb.max_symbol);
    if (moved) set_escape(tb);
    if (v >= maxcount_) halve(t, 1);
  }
  // The escape1 of a table whose counts changed.
  void set_escape(table_s& tb) const {
    tb.escape1 = static_cast<int16_t>(static_cast<int>(escape_count(nsymbols_, tb.nonzero, tb.max_count)) - 1);
  }
  // decode after the first try escaped from table t: codes the escape, then goes down the orders.
  int decode_escaped(decoder_core& dec, int t);
  // decode_escaped for the small alphabets (small_), the escape from table t taking [sum, scale): the
  // excluded symbols are a mask in a register and each order's sum and count of the symbols left
  // come from that mask, so the scoreboard and the event's sum_ and scale_ are never touched.
  int decode_escaped_small(decoder_core& dec, int t, uint32_t sum, uint32_t scale);
  [[gnu::always_inline]] inline int escaped_small(decoder_core& dec, int t, uint32_t sum, uint32_t scale);
  // update_model's step for one table t: counts c there.
  [[gnu::always_inline]] void count_in(int t, int c) {
    uint16_t* cnt = counts_ + t * stride_;
    count_top(t, cnt, tables_[t], c, cnt[c]);
  }
  // Order -1: every symbol not excluded at count 1, so no escape is left.
  uint32_t root_scale() {
    sum_ = sb0_count_;
    scale_ = sum_ == 0 ? 1 : sum_;
    return static_cast<uint32_t>(scale_);
  }
  // The value whose interval holds the count, given as an offset and a step: a count v is at most it
  // when v × step is at most offset (a count itself is the offset for the step 1). Answers kEscape when
  // the count is at least the sum of the symbols (the current order drops by one).
  int locate(uint32_t offset, uint32_t step, symbol* s) {
    const uint32_t sum = static_cast<uint32_t>(sum_);
    if (sum * step <= offset) {
      s->low_count = sum;
      s->high_count = static_cast<uint32_t>(scale_);
      // escaping below order -1 only a damaged stream can ask for
      if (current_order_ < 0) context_tree::damaged();
      escape(tree_.table(current_order_));
      return kEscape;
    }
    // the lowest value whose higher ones sum to at most the count: the values whose counts up to
    // them, times the step, stay below sum × step - offset lie under it
    const uint32_t target = sum * step - offset;
    int c;
    uint32_t below, v;
    const bool search = nsymbols_ <= kSearchSymbols;
    if (current_order_ < 0) {
      // every symbol not excluded counts 1: without exclusions the count itself names the symbol
      auto count = [this](int i) { return static_cast<uint32_t>(scoreboard_[i] ^ 1); };
      if (search) {
        c = find(target, step, count, below);
      } else if (nexcluded_ == 0) {
        c = static_cast<int>(counts_needed(target, step)) - 1;
        below = static_cast<uint32_t>(c);
      } else {
        c = find_count(counts_needed(target, step), count, below);
      }
      v = scoreboard_[c] ^ 1u;
    } else {
      const int t = tree_.table(current_order_);
      const uint16_t* counts = counts_ + t * stride_;
      if (nexcluded_ == 0) {
        auto count = [counts](int i) { return static_cast<uint32_t>(counts[i]); };
        c = search ? find(target, step, count, below) : find_count(counts_needed(target, step), count, below);
        v = counts[c];
      } else {
        auto count = [this, counts](int i) { return static_cast<uint32_t>(counts[i] * (scoreboard_[i] ^ 1)); };
        c = search ? find(target, step, count, below) : find_count(counts_needed(target, step), count, below);
        v = count(c);
      }
    }
    s->low_count = sum - below - v;
    s->high_count = sum - below;
    return c;
  }
  // The lowest symbol whose count and the ones below it, times step, reach target (at least 1, at most
  // the sum times step), and in below the counts under it.
  template <typename Count>
  static int find(uint32_t target, uint32_t step, Count count, uint32_t& below) {
    int c = 0;
    uint32_t upto = 0;
    for (;; c++) {
      const uint32_t v = count(c);
      if ((upto + v) * step >= target) break;
      upto += v;
    }
    below = upto;
    return c;
  }

  // Above this many symbols a search is one division and a pass over the counts alone.
  static constexpr int kSearchSymbols = 32;
  // The least sum of counts that times step reaches target (at least 1).
  static uint32_t counts_needed(uint32_t target, uint32_t step) { return (target + step - 1) / step; }
  // find for the counts up to a symbol reaching k instead of target: the same symbol, as a sum
  // times step reaches target exactly when the sum reaches counts_needed(target, step). Blocks of
  // 16 symbols that stay below are passed whole (their sum vectorises).
  template <typename Count>
  int find_count(uint32_t k, Count count, uint32_t& below) const {
    int c = 0;
    uint32_t upto = 0;
    for (; c + 16 <= nsymbols_; c += 16) {
      uint32_t block = 0;
      for (int j = 0; j < 16; j++) block += count(c + j);
      if (upto + block >= k) break;
      upto += block;
    }
    for (;; c++) {
      const uint32_t v = count(c);
      if (upto + v >= k) break;
      upto += v;
    }
    below = upto;
    return c;
  }

  void escape(int t);
  void halve(int t, int n);

  int nsymbols_, maxcount_;
  // up to kBlock symbols and counts below 4096, so that 16 of them sum in 16 bits
  bool small_;
  // between two tables' counts: for the small alphabets the power of two from the alphabet up, so a
  // table is a shift away (their passes over a whole block read past it, masked)
  int stride_;
  context_tree tree_;
  uint16_t* counts_ = nullptr;  // tables() × S
  table_s* tables_ = nullptr;
  // Alphabets up to kBlock symbols pass over whole blocks of kBlock counts (the count block has that
  // many more at its end) and scoreboard entries, those past the alphabet always excluded; fresh_ is
  // such a scoreboard with nothing excluded.
  static constexpr int kBlock = 16;
  unsigned char fresh_[kBlock] = {};
  unsigned char* scoreboard_ = nullptr;  // at least kBlock entries
  int excluded_top_ = 0;     // the scoreboard holds no exclusion from here on, to clear it
  int nexcluded_ = 0;        // symbols excluded since the last update
  int sb0_count_ = 0;        // symbols not excluded
  int current_order_ = 0;
  int32_t sum_ = 0, scale_ = 1;  // of the current event's table
};

class model_b {
 public:
  model_b(int ncontexts, int maxorder, int maxcount);
  ~model_b();
  model_b(const model_b&) = delete;
  model_b& operator=(const model_b&) = delete;

  int convert_int_to_symbol(int c, symbol* s) {
    const uint16_t* t = current();
    s->scale = static_cast<uint32_t>(t[0]) + t[1];
    if (c == 0) {
      s->low_count = 0;
      s->high_count = t[0];
    } else {
      s->low_count = t[0];
      s->high_count = s->scale;
    }
    return 0;
  }
  void get_symbol_scale(symbol* s) {
    const uint16_t* t = current();
    s->scale = static_cast<uint32_t>(t[0]) + t[1];
  }
  int convert_symbol_to_int(unsigned int count, symbol* s) {
    const uint16_t* t = current();
    if (count < t[0]) {
      s->low_count = 0;
      s->high_count = t[0];
      return 0;
    }
    s->low_count = t[0];
    s->high_count = static_cast<uint32_t>(t[0]) + t[1];
    return 1;
  }
  void update_model(int c) {
    if (c < 0 || c > 1) return;
    count(current(), c);
  }
  [[gnu::always_inline]] void shift_context(int c) { tree_.shift(c); }
  [[gnu::always_inline]] void shift_context(int a, int b) { tree_.shift2(a, b); }
  // Divides both counts of every table by 2^n, keeping each at least 1.
  void flush_model(int n);
  void cleanup();

  void encode(aricoder* enc, int bit) {
    symbol s;
    convert_int_to_symbol(bit, &s);
    enc->encode(&s);
    update_model(bit);
  }
  int decode(aricoder* dec) { return decode(dec->core()); }

  // decode for 16 context values in order 2 and the count limit MaxCount (the main data's sign and
  // count1 models), given the event's two context values (0 to 15, else refused as damaged) instead
  // of a shift, with the count block in the decoder; the context tree is left as it was.
  template <int MaxCount>
  class pair_decoder {
   public:
    explicit pair_decoder(model_b& m) : counts_(m.counts_) {
      if (m.maxcount_ != MaxCount || m.tree_.contexts() != 16 || m.tree_.maxorder() != 2)
        throw std::logic_error("pair_decoder model");
    }
    [[gnu::always_inline]] int decode(decoder_core& dec, int a, int b) {
      if (static_cast<unsigned>(a | b) >= 16u) [[unlikely]] context_tree::damaged();
      return decode_context(dec, (a << 4) + b);
    }
    // decode given the two values as one, a × 16 + b (so a byte is always in range).
    [[gnu::always_inline]] int decode_context(decoder_core& dec, unsigned char ab) {
      uint16_t* t = counts_ + 2 * ab;
      const uint16_t c0 = t[0], c1 = t[1];
      // decode_bit with the product of the step and count0 taken once for the bit and its interval
      const uint32_t step = decoder_core::divide_small(dec.range, static_cast<uint32_t>(c0) + c1);
      const uint32_t below0 = step * c0;
      const int bit = dec.x >= below0;
      if (++t[bit] >= MaxCount) [[unlikely]] halve_pair(t);
      // without a branch (the bit is as good as random): clang makes the choices conditional moves,
      // GCC a branch on the bit unless they are masks
      const uint32_t width1 = step * c1;
#ifdef __clang__
      dec.decode_scaled(bit ? below0 : 0, bit ? width1 : below0);
#else
      const uint32_t mask = 0u - static_cast<uint32_t>(bit);
      dec.decode_scaled(below0 & mask, below0 + ((width1 - below0) & mask));
#endif
      return bit;
    }

   private:
    uint16_t* counts_;
  };
  template <int MaxCount>
  pair_decoder<MaxCount> pairs() { return pair_decoder<MaxCount>(*this); }

  [[gnu::always_inline]] int decode(decoder_core& dec) {
    uint16_t* t = current();
    const uint16_t c0 = t[0], c1 = t[1];
    // counted before the coder moves on (its refill may touch memory)
    const int bit = dec.decode_bit_counted(c0, static_cast<uint32_t>(c0) + c1);
    count(t, bit);
    dec.decode_bit_step(c0, static_cast<uint32_t>(c0) + c1, bit);
    return bit;
  }

 private:
  // The counts of 0 and 1 in the order-O table (the scale is their sum).
  uint16_t* current() { return counts_ + 2 * tree_.top_local(); }
  // Counts the bit c in table t.
  [[gnu::always_inline]] void count(uint16_t* t, int c) {
    if (++t[c] >= maxcount_) halve_pair(t);
  }
  // Halves both counts of a table, keeping each at least 1.
  [[gnu::always_inline]] static void halve_pair(uint16_t* t) {
    t[0] = static_cast<uint16_t>(t[0] >> 1 ? t[0] >> 1 : 1);
    t[1] = static_cast<uint16_t>(t[1] >> 1 ? t[1] >> 1 : 1);
  }

  int maxcount_;
  context_tree tree_;
  uint16_t* counts_ = nullptr;  // top_tables() × 2, each starting at 1 and 1
};

}  // namespace qvmp3
