// The adaptive models of the MP3 engine: construction, the order -1 table, escapes, halving and
// flushing; the per-event steps are inline in QvMp3Models.h.
#include "QvPipeLib/LinkNodes/PackMP3/QvMp3Models.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "QvPipeLib/LinkNodes/PackMP3/QvMp3ErrorCodes.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    : nsymbols_(nsymbols),
      maxcount_(maxcount),
      small_(nsymbols >= 1 && nsymbols <= kBlock && maxcount >= 1 && maxcount < 4096),
      stride_(small_ ? static_cast<int>(std::bit_ceil(static_cast<unsigned>(nsymbols))) : nsymbols),
      tree_(ncontexts, maxorder) {
  if (static_cast<long long>(tree_.tables()) * stride_ > kMaxCounts) throw std::bad_alloc();
  try {
    counts_ = static_cast<uint16_t*>(fcalloc(
        static_cast<size_t>(tree_.tables()) * static_cast<size_t>(stride_) + kBlock, sizeof(uint16_t)));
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
  const uint16_t* cnt = counts_ + t * stride_;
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
    int s = 0;
#ifdef __SSE2__
    // 16 symbols a step (the scoreboard holds 0 or 1 a symbol): the byte loop above did not vectorise,
    // and the large alphabets' escapes passed over hundreds of symbols one by one
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi8(1);
    __m128i sum = zero;
    for (; s + 16 <= n; s += 16) {
      const __m128i empty = _mm_packs_epi16(
          _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cnt + s)), zero),
          _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cnt + s + 8)), zero));
      __m128i* sb = reinterpret_cast<__m128i*>(scoreboard_ + s);
      const __m128i old = _mm_loadu_si128(sb);
      const __m128i now = _mm_andnot_si128(empty, _mm_xor_si128(old, one));
      _mm_storeu_si128(sb, _mm_or_si128(old, now));
      sum = _mm_add_epi64(sum, _mm_sad_epu8(now, zero));
    }
    added = _mm_cvtsi128_si32(sum) + _mm_cvtsi128_si32(_mm_srli_si128(sum, 8));
#endif
    for (; s < n; s++) exclude(s);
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

namespace {
constexpr std::array<unsigned char, 256> kBits = [] {
  std::array<unsigned char, 256> a{};
  for (int i = 0; i < 256; i++) a[static_cast<size_t>(i)] = static_cast<unsigned char>(std::popcount(static_cast<unsigned>(i)));
  return a;
}();
// The bits set in a 16-bit mask (from a table: the baseline processor has no population count).
inline int bits16(unsigned m) { return kBits[m & 255] + kBits[m >> 8]; }

// The symbols among the 16 counts at cnt whose count is not 0, a bit each, symbol 0 lowest.
inline unsigned nonzero16(const uint16_t* cnt) {
#ifdef __SSE2__
  const __m128i z = _mm_setzero_si128();
  const __m128i a = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cnt)), z);
  const __m128i b = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cnt + 8)), z);
  return ~static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(a, b))) & 0xFFFFu;
#else
  unsigned m = 0;
  for (int i = 0; i < 16; i++) m |= static_cast<unsigned>(cnt[i] != 0) << i;
  return m;
#endif
}

// The sum of the counts at cnt whose bit is set in mask (16 counts below 4096 sum in 16 bits).
inline uint32_t masked_sum16(const uint16_t* cnt, unsigned mask) {
#ifdef __SSE2__
  const __m128i lo = _mm_setr_epi16(1, 2, 4, 8, 16, 32, 64, 128);
  const __m128i hi = _mm_setr_epi16(256, 512, 1024, 2048, 4096, 8192, 16384, static_cast<short>(0x8000));
  const __m128i m = _mm_set1_epi16(static_cast<short>(mask));
  const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cnt)),
                                  _mm_cmpeq_epi16(_mm_and_si128(m, lo), lo));
  const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cnt + 8)),
                                  _mm_cmpeq_epi16(_mm_and_si128(m, hi), hi));
  __m128i v = _mm_add_epi16(a, b);
  v = _mm_add_epi16(v, _mm_srli_si128(v, 8));
  v = _mm_add_epi16(v, _mm_srli_si128(v, 4));
  v = _mm_add_epi16(v, _mm_srli_si128(v, 2));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(v)) & 0xFFFFu;
#else
  uint32_t s = 0;
  for (int i = 0; i < 16; i++) s += (mask >> i & 1) ? cnt[i] : 0;
  return s;
#endif
}
}  // namespace

int model_s::decode_escaped_small(decoder_core& dec, int t, uint32_t sum, uint32_t scale) {
  return escaped_small(dec, t, sum, scale);
}

// decode_escaped_small's steps, inline in it and in both copies of the pair decoder's slow path.
[[gnu::always_inline]] inline int model_s::escaped_small(decoder_core& dec, int t, uint32_t sum, uint32_t scale) {
  const unsigned all = (1u << nsymbols_) - 1;
  dec.decode_range(sum, scale);
  // symbols seen above: excluded in every lower order
  unsigned excluded = nonzero16(counts_ + t * stride_) & all;
  int left = nsymbols_ - bits16(excluded);
  int k = tree_.maxorder() - 1, c;
  for (;; k--) {
    if (k < 0) {
      // order -1: every symbol left at count 1
      if (left == 0) context_tree::damaged();
      const uint32_t offset = dec.decode_offset_unclamped(static_cast<uint32_t>(left));
      const uint32_t step = dec.step;
      const uint32_t target = static_cast<uint32_t>(left) * step - offset;
      unsigned m = all & ~excluded;
      uint32_t upto = 0;
      for (;;) {
        c = __builtin_ctz(m);
        upto += step;
        if (upto >= target) break;
        m &= m - 1;
      }
      dec.decode_scaled(static_cast<uint32_t>(left) * step - upto, step);
      k = 0;
      break;
    }
    const int tk = tree_.table(k);
    const uint16_t* cnt = counts_ + tk * stride_;
    const unsigned avail = nonzero16(cnt) & all & ~excluded;
    // nothing left here: the escape takes the whole scale, which moves the coder nowhere
    if (avail == 0) continue;
    const uint32_t s = masked_sum16(cnt, avail);
    const int counted = bits16(avail);
    const uint16_t maxc = tables_[tk].max_count;
    const uint32_t sc = s + kSmallEscapes.count[left][counted][maxc < kSmallEscapeMax ? maxc : kSmallEscapeMax];
    const uint32_t offset = dec.decode_offset_unclamped(sc);
    const uint32_t step = dec.step;
    if (s * step <= offset) {
      dec.decode_range(s, sc);
      excluded |= avail;
      left -= counted;
      continue;
    }
    const uint32_t target = s * step - offset;
    unsigned m = avail;
    uint32_t upto = 0, width;
    for (;;) {
      c = __builtin_ctz(m);
      width = cnt[c] * step;
      upto += width;
      if (upto >= target) break;
      m &= m - 1;
    }
    dec.decode_scaled(s * step - upto, width);
    break;
  }
  for (; k <= tree_.maxorder(); k++) count_in(tree_.table(k), c);
  return c;
}

[[gnu::always_inline]] inline int model_s::pair_slow(decoder_core& dec, int a, int b) {
  tree_.shift2(a, b);
  // decode's first try, which here mostly escapes (a small alphabet's escape goes on on dec itself,
  // already a copy); a code beyond the scale of a table with no escape left is decode's to search
  const int t = tree_.top();
  const table_s& tb = tables_[t];
  const uint32_t sum = tb.sum;
  const uint32_t scale = sum + static_cast<uint32_t>(tb.escape1 + 1);
  const uint32_t offset = dec.decode_offset_unclamped(scale);
  if (sum * dec.step <= offset) return escaped_small(dec, t, sum, scale);
  return decode(dec);
}

int model_s::decode_pair_slow(decoder_core& dec, int a, int b) { return pair_slow(dec, a, b); }

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("bmi,bmi2,lzcnt"))) int model_s::decode_pair_slow_bmi(decoder_core& dec, int a, int b) {
  return pair_slow(dec, a, b);
}
#else
int model_s::decode_pair_slow_bmi(decoder_core& dec, int a, int b) { return pair_slow(dec, a, b); }
#endif

void model_s::halve(int t, int n) {
  uint16_t* cnt = counts_ + t * stride_;
  table_s& tb = tables_[t];
  // a table with no counts (most of them, when a whole model is flushed) stays as it is
  if (tb.sum == 0) return;
  int top = 0, nonzero = 0;
  uint32_t sum = 0;
  // a small alphabet's decoder keeps no max_symbol of its own (see pair_decoder)
  const int n_end = small_ ? nsymbols_ : tb.max_symbol;
  for (int i = 0; i < n_end; i++) {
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
