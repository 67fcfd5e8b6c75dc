// The adaptive models of the MP3 engine: construction, the order -1 table, escapes, halving and
// flushing; the per-event steps are inline in QvMp3Models.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Models.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

namespace qvmp3 {

namespace {
constexpr long long kMaxCounts = 1 << 24;  // far above what any section's models need

// Zero-filled allocation; std::bad_alloc when memory is exhausted.
void* fcalloc(size_t n, size_t size) {
  void* p = std::calloc(n == 0 ? 1 : n, size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
}  // namespace

// ---------------------------------------------------------------- context_tree

context_tree::context_tree(int ncontexts, int maxorder)
    : ncontexts_(ncontexts < 1 ? 1 : ncontexts), maxorder_(maxorder) {
  if (maxorder_ < 0 || maxorder_ > kMaxOrder) throw std::bad_alloc();
  long long n = 1;
  for (int k = 0; k <= maxorder_; k++) {
    if (base_[k] + n > kMaxCounts) throw std::bad_alloc();
    base_[k + 1] = base_[k] + static_cast<int>(n);
    n *= ncontexts_;
  }
  // before any shift every order's context is the chain through value 0
  for (int k = 1; k <= maxorder_; k++) {
    offset_[k] = base_[k] - ncontexts_ * base_[k - 1];
    index_[k] = base_[k];
  }
  top_ = index_[maxorder_];
  pair_offset_ = maxorder_ >= 2 ? offset_[1] * ncontexts_ + offset_[2] : 0;
  if (maxorder_ == 2 && std::has_single_bit(static_cast<unsigned>(ncontexts_)))
    pair_shift_ = std::countr_zero(static_cast<unsigned>(ncontexts_));
  top_base_ = base_[maxorder_];
}

void context_tree::damaged() { throw errorinfo{kDamaged, 2}; }

// ---------------------------------------------------------------- model_s

model_s::model_s(int nsymbols, int ncontexts, int maxorder, int maxcount)
    : nsymbols_(nsymbols), maxcount_(maxcount), tree_(ncontexts, maxorder) {
  if (static_cast<long long>(tree_.tables()) * nsymbols_ > kMaxCounts) throw std::bad_alloc();
  try {
    counts_ = static_cast<uint16_t*>(fcalloc(
        static_cast<size_t>(tree_.tables()) * static_cast<size_t>(nsymbols_) + kBlock, sizeof(uint16_t)));
    tables_ = static_cast<table_s*>(fcalloc(static_cast<size_t>(tree_.tables()), sizeof(table_s)));
    scoreboard_ = static_cast<unsigned char*>(fcalloc(static_cast<size_t>(nsymbols_ > kBlock ? nsymbols_ : kBlock), 1));
  } catch (...) {
    cleanup();
    throw;
  }
  for (int i = nsymbols_ < 0 ? 0 : nsymbols_; i < kBlock; i++) fresh_[i] = 1;
  std::memcpy(scoreboard_, fresh_, kBlock);
  sb0_count_ = nsymbols_;
  current_order_ = tree_.maxorder();
}

model_s::~model_s() { cleanup(); }

void model_s::cleanup() {
  std::free(counts_);
  std::free(tables_);
  std::free(scoreboard_);
  counts_ = nullptr;
  tables_ = nullptr;
  scoreboard_ = nullptr;
}

void model_s::escape(int t) {
  const uint16_t* cnt = counts_ + t * nsymbols_;
  const int n = tables_[t].max_symbol;
  int added = 0;
  // without branches: whether a symbol is newly excluded is as good as random (see kBlock)
  auto exclude = [&](int s) __attribute__((always_inline)) {
    const unsigned char now = static_cast<unsigned char>((scoreboard_[s] ^ 1) & (cnt[s] != 0));
    scoreboard_[s] = static_cast<unsigned char>(scoreboard_[s] | now);
    added += now;
  };
  if (nsymbols_ <= kBlock) {
    for (int s = 0; s < kBlock; s++) exclude(s);
  } else {
    for (int s = 0; s < n; s++) exclude(s);
  }
  nexcluded_ += added;
  sb0_count_ -= added;
  if (n > excluded_top_) excluded_top_ = n;
  current_order_--;
}

int model_s::decode_escaped(decoder_core& dec, int t) {
  symbol s;
  s.low_count = static_cast<uint32_t>(sum_);
  s.high_count = static_cast<uint32_t>(scale_);
  escape(t);
  dec.decode(&s);
  int c;
  do {
    get_symbol_scale(&s);
    const uint32_t offset = dec.decode_offset(s.scale);
    c = locate(offset, dec.step, &s);
    dec.decode(&s);
  } while (c == kEscape);
  update_model(c);
  return c;
}

void model_s::halve(int t, int n) {
  uint16_t* cnt = counts_ + t * nsymbols_;
  table_s& tb = tables_[t];
  int top = 0, nonzero = 0;
  uint32_t sum = 0;
  for (int i = 0; i < tb.max_symbol; i++) {
    cnt[i] = static_cast<uint16_t>(cnt[i] >> n);
    if (cnt[i] != 0) {
      top = i + 1;
      nonzero++;
      sum += cnt[i];
    }
  }
  tb.sum = sum;
  tb.nonzero = static_cast<uint16_t>(nonzero);
  tb.max_count = static_cast<uint16_t>(tb.max_count >> n);
  tb.max_symbol = static_cast<uint16_t>(top);
  set_escape(tb);
}

void model_s::flush_model(int n) {
  for (int t = 0; t < tree_.tables(); t++) halve(t, n);
}

// ---------------------------------------------------------------- model_b

model_b::model_b(int ncontexts, int maxorder, int maxcount) : maxcount_(maxcount), tree_(ncontexts, maxorder) {
  // two counts of at least 1 and at most the limit: a scale that decode_bit divides by a reciprocal
  if (maxcount_ < 2 || 2 * maxcount_ >= kReciprocals) throw std::invalid_argument("model_b count limit");
  const size_t n = 2 * static_cast<size_t>(tree_.top_tables());
  counts_ = static_cast<uint16_t*>(fcalloc(n, sizeof(uint16_t)));
  for (size_t i = 0; i < n; i++) counts_[i] = 1;
}

model_b::~model_b() { cleanup(); }

void model_b::cleanup() {
  std::free(counts_);
  counts_ = nullptr;
}

void model_b::flush_model(int n) {
  for (int i = 0; i < 2 * tree_.top_tables(); i++)
    counts_[i] = static_cast<uint16_t>(counts_[i] >> n ? counts_[i] >> n : 1);
}

}  // namespace qvmp3
