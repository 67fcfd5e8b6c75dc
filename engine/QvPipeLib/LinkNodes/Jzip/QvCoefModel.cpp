// The coefficient context model (see QvCoefModel.h). Encoder and decoder share every step through one
// template whose Code(context, bit) either codes the given bit or answers the decoded one, so the two
// directions cannot drift apart.
#include "QvPipeLib/LinkNodes/Jzip/QvCoefModel.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "QvPipeLib/LinkNodes/Jzip/QvLogCoderSteps.h"
#include "QvPipeLib/LinkNodes/Jzip/QvLogTables.h"

namespace QvPipeLib {

namespace {

// Natural position (row * 8 + column) of each zigzag position, and back.
constexpr std::array<int, 64> kZzToNat = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
    41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
    30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The slot of a block's neighbour magnitudes (see NeighbourMags) that stands for a missing neighbour:
// always zero.
constexpr int kNoNeighbour = 64;

struct Tables {
  std::array<int, 64> natToZz{};
  std::array<int, 64> clearTo{};     // sums entries CodeBlock must clear when the last non-zero is k
  // Avg neighbours of each position (zigzag), kNoNeighbour for none.
  std::array<std::array<int, 3>, 64> avgNb{};
  std::array<int, 64> avgCount{};    // 1 + the neighbours listed in avgNb
  std::array<int, 64> grid{};        // row * 9 + column: the position in CodeBlock's 9 x 9 sum grid
  std::array<int, 64> bdrPartner{};  // Bdr's q: (1, c) in the first row, (r, 1) in the first column
  std::array<int, 64> bitsGroup{};   // B = bit length of k - 4 for positions off the first row/column
  constexpr Tables() {
    for (int k = 0; k < 64; ++k) natToZz[kZzToNat[k]] = k;
    // Positions up to k read the grid one row below their own at most (and the block sum rows 0 and 1).
    int rows = 0;
    for (int k = 0; k < 64; ++k) {
      rows = std::max(rows, kZzToNat[k] / 8 + 2);
      clearTo[k] = std::min(rows, 9) * 9;
    }
    for (int k = 0; k < 64; ++k) {
      int r = kZzToNat[k] / 8, c = kZzToNat[k] % 8;
      avgNb[k] = {kNoNeighbour, kNoNeighbour, kNoNeighbour};
      if (r >= 1 && c >= 1) {
        int i = 0;
        const int cand[3][2] = {{r - 1, c}, {r, c - 1}, {r - 1, c - 1}};
        for (const auto& p : cand)
          if (p[0] != 0 || p[1] != 0) avgNb[k][i++] = natToZz[p[0] * 8 + p[1]];
        avgCount[k] = 1 + i;
      }
      grid[k] = r * 9 + c;
      bdrPartner[k] = r == 0 && c >= 1 ? natToZz[8 + c] : (c == 0 && r >= 1 ? natToZz[r * 8 + 1] : -1);
      int b = 0;
      while (k > 4 && ((k - 4) >> b) != 0) ++b;
      bitsGroup[k] = b;
    }
  }
};

// Constant, so that the loops over fixed positions fold the lookups into their code.
constexpr Tables kTables;

// Sign buckets by natural position, -1 for none.
constexpr int kSignBucket[64] = {
    -1, 0,  1,  2,  3,  4,  5,  6,   //
    7,  14, 15, 16, 17, 18, 19, 20,  //
    8,  21, -1, -1, -1, -1, -1, -1,  //
    9,  22, -1, -1, -1, -1, -1, -1,  //
    10, 23, -1, -1, -1, -1, -1, -1,  //
    11, 24, -1, -1, -1, -1, -1, -1,  //
    12, 25, -1, -1, -1, -1, -1, -1,  //
    13, 26, -1, -1, -1, -1, -1, -1};

const Block kNullBlk = {};

inline int BitLen(uint64_t v) { return static_cast<int>(std::bit_width(v)); }

inline int Sign(int v) { return (v > 0) - (v < 0); }

// The unary decoders stop after these many decisions whatever the last one was; the encoder is only
// given values that fit (the scan decoder refuses the rest).
constexpr int kMaxAcUnary = 15;
constexpr int kMaxDcUnary = 16;

// floor(n / q[k]) for n below 2^32 by one multiplication with q[k]'s inverse (exact: see MakeInverses).
inline uint32_t DivQ(const acModel* m, uint32_t n, int k) {
  return static_cast<uint32_t>((static_cast<unsigned __int128>(n) * m->qInv[k]) >> 56);
}

// qInv[k] = floor(2^56 / d) + 1 = 2^56 / d + e with 0 < e <= 1, so n * qInv / 2^56 = n / d + n e / 2^56,
// less than 2^-24 above n / d, whose fraction is at most 1 - 1/d with d below 2^16: the floor is n / d's.
// A table no DQT defined holds zeros; no block is coded with it (the scan is refused first).
void MakeInverses(acModel* m) {
  for (int k = 0; k < 64; ++k) m->qInv[k] = m->q[k] != 0 ? (uint64_t{1} << 56) / m->q[k] + 1 : 0;
}

struct Neighbours {
  const Block* c;
  const Block* l;
  const Block* a;
};

Neighbours Advance(acModel* m) {
  if (++m->x == m->width) {
    std::swap(m->prev, m->cur);
    ++m->y;
    m->x = 0;
  }
  Neighbours n;
  n.a = m->y > 0 ? &m->prev[m->x] : &kNullBlk;
  n.l = m->x > 0 ? &m->cur[m->x - 1] : &kNullBlk;
  m->cur[m->x].sum = 0;
  n.c = &m->cur[m->x];
  return n;
}

int PredictedActivity(const acModel* m, const Neighbours& n) {
  if (m->x == 0 && m->y == 0) return 0;
  if (m->y == 0) return n.l->sum;
  if (m->x == 0) return n.a->sum;
  return (n.a->sum + n.l->sum + 1) / 2;
}

// mags[k] = |l[k]| + |a[k]| for positions 0 up to at least last (in groups of eight), and
// mags[kNoNeighbour] = 0: what Avg weighs, worked out once for the block instead of per position.
inline void NeighbourMags(const Neighbours& n, int last, uint32_t* mags) {
  mags[kNoNeighbour] = 0;
#ifdef __SSE2__
  for (int k = 0; k <= last; k += 8) {
    __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n.l->c + k));
    __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n.a->c + k));
    // Widened to 32 bits with their signs, then |x| = (x ^ s) - s.
    __m128i l0 = _mm_srai_epi32(_mm_unpacklo_epi16(l, l), 16), l1 = _mm_srai_epi32(_mm_unpackhi_epi16(l, l), 16);
    __m128i u0 = _mm_srai_epi32(_mm_unpacklo_epi16(u, u), 16), u1 = _mm_srai_epi32(_mm_unpackhi_epi16(u, u), 16);
    auto abs32 = [](__m128i x) {
      __m128i s = _mm_srai_epi32(x, 31);
      return _mm_sub_epi32(_mm_xor_si128(x, s), s);
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mags + k), _mm_add_epi32(abs32(l0), abs32(u0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mags + k + 4), _mm_add_epi32(abs32(l1), abs32(u1)));
  }
#else
  for (int k = 0; k <= last; ++k) mags[k] = static_cast<uint32_t>(std::abs(n.l->c[k]) + std::abs(n.a->c[k]));
#endif
}

inline int64_t Avg(const acModel* m, const uint32_t* mags, int k) {
  const auto& nb = kTables.avgNb[k];
  uint64_t s = mags[k];
  // Below 2^32: a table entry times the sum of two magnitudes. Zero sums (and missing neighbours) are
  // not tested for: they come unpredictably, and a mispredicted branch costs more than the division.
  for (int q : nb) s += DivQ(m, static_cast<uint32_t>(m->q[q & 63]) * mags[q], k);
  // Three or four neighbours: 1 + 2 at (1, 1), 1 + 3 elsewhere.
  return static_cast<int64_t>(kTables.avgCount[k] == 4 ? (s + 4) / 8 : (s + 3) / 6);
}

inline int64_t Bdr(const acModel* m, const Neighbours& n, int k, bool firstRow) {
  int q = kTables.bdrPartner[k];
  const Block* nb = firstRow ? n.a : n.l;
  int64_t edge = static_cast<int64_t>(nb->c[q]) + n.c->c[q];
  // The quotient truncates toward zero: the magnitude's, signed. |edge| * q[q] stays below 2^32.
  // Computed for a zero edge too, without a branch, as in Avg.
  int64_t across = DivQ(m, static_cast<uint32_t>(edge < 0 ? -edge : edge) * m->q[q], k);
  return nb->c[k] - (edge < 0 ? -across : across);
}

inline int SignContext(const Neighbours& n, int k, int64_t e) {
  unsigned nat = static_cast<unsigned>(kZzToNat[k]), r = nat / 8, c = nat % 8;
  int b = kSignBucket[nat];
  if (b < 0) return -1;
  int s;
  if (r == c) {
    int v = Sign(n.a->c[k]) + Sign(n.l->c[k]);
    if (v == 0) return -1;
    s = v < 0;
  } else if (r == 0 || c == 0) {
    if (e == 0) return -1;
    s = e < 0;
  } else if (r < c) {
    if (n.a->c[k] == 0) return -1;
    s = n.a->c[k] < 0;
  } else {
    if (n.l->c[k] == 0) return -1;
    s = n.l->c[k] < 0;
  }
  return 2 * b + s;
}

int64_t Round10000(int64_t x) { return (x + (x >= 0 ? 5000 : -5000)) / 10000; }
int64_t Clamp16k(int64_t v) { return std::clamp<int64_t>(v, -16384, 16383); }

int64_t DcPrediction(const acModel* m, const Neighbours& n) {
  const uint16_t* q = m->q;
  const Block* c = n.c;
  int64_t pl = Clamp16k(Round10000(10000 * static_cast<int64_t>(n.l->c[0]) -
                                   11038 * static_cast<int64_t>(q[1]) * (n.l->c[1] + c->c[1]) / q[0]));
  int64_t pa = Clamp16k(Round10000(10000 * static_cast<int64_t>(n.a->c[0]) -
                                   11038 * static_cast<int64_t>(q[2]) * (n.a->c[2] + c->c[2]) / q[0]));
  if (m->x == 0 && m->y == 0) return 0;
  if (m->y == 0) return pl;
  if (m->x == 0) return pa;
  int64_t gh = 0, gv = 0;
  for (int i = 1; i < 8; ++i) {
    int zh = kTables.natToZz[i], zv = kTables.natToZz[i * 8];
    gh += std::abs(static_cast<int16_t>(n.l->c[zh] - c->c[zh]));
    gv += std::abs(static_cast<int16_t>(n.a->c[zv] - c->c[zv]));
  }
  int64_t p;
  if (gh > gv) {
    int s = static_cast<int>(std::min<int64_t>(gh - gv, 31));
    p = ((pa << s) + pl) / ((int64_t{1} << s) + 1);
  } else {
    int s = static_cast<int>(std::min<int64_t>(gv - gh, 31));
    p = (pa + (pl << s)) / ((int64_t{1} << s) + 1);
  }
  return Clamp16k(p);
}

// The unary and binary codes of the model over a Self whose Code(context, bit) answers the bit it
// coded (encoder) or decoded (decoder).
template <class Self, bool kEncoder>
struct CoderBase {
  // n in unary: n decisions 1, then a 0 (the decoder stops after max decisions).
  int Unary(int n, int base, int cap, int max) {
    int j = 0;
    for (; j < max; ++j) {
      int more = self().Code(base + std::min(j, cap), kEncoder ? (j < n) : 0);
      if (!more) break;
    }
    return j;
  }
  // The bits n - 2 .. 0 of a value whose top bit n - 1 is implied.
  uint32_t Bits(uint32_t v, int n, int base) {
    if (n == 0) return 0;
    uint32_t out = 1;
    for (int j = n - 2; j >= 0; --j) out = (out << 1) | static_cast<uint32_t>(self().Code(base + j, (v >> j) & 1));
    return out;
  }
  Self& self() { return static_cast<Self&>(*this); }
};

// One direction of the model over the log coder.
template <bool kEncoder>
struct Coder : CoderBase<Coder<kEncoder>, kEncoder> {
  explicit Coder(_acState* st) : steps(st) {}
  logsteps::LogSteps<kEncoder> steps;
  int Code(int ctx, int bit) {
    if constexpr (kEncoder) {
      steps.Encode(ctx, bit);
      return bit;
    } else {
      return steps.Decode(ctx);
    }
  }
};

// The encoder's model without a coder: writes each decision as context * 2 + bit.
struct Recorder : CoderBase<Recorder, true> {
  explicit Recorder(std::vector<uint16_t>* o) : out(o) {}
  std::vector<uint16_t>* out;
  int Code(int ctx, int bit) {
    out->push_back(static_cast<uint16_t>(ctx * 2 + bit));
    return bit;
  }
};

// The coder is made here, from arg, rather than passed in: a local whose address never escapes keeps
// its registers in machine registers.
template <bool kEncoder, class Cd, class Arg>
void CodeBlock(acModel* m, const Neighbours& n, Arg arg) {
  Cd cd(arg);
  Block* c = const_cast<Block*>(n.c);
  int act = PredictedActivity(m, n);
  int g = act == 0 ? 0 : std::min(BitLen(static_cast<uint32_t>(act)), 12);

  // Last non-zero position, six bits in the tree of its activity group.
  int a = 0;
  if constexpr (kEncoder)
    for (int k = 63; k >= 1; --k)
      if (c->c[k] != 0) {
        a = k;
        break;
      }
  int tree = 321 + 63 * g;
  int got = 0;
  for (int t = 0; t < 6; ++t) {
    int bit = cd.Code(tree + (1 << t) - 1 + (got), (a >> (5 - t)) & 1);
    got = (got << 1) | bit;
  }
  a = got;
  if constexpr (!kEncoder) std::memset(&c->c[a + 1], 0, sizeof(int16_t) * static_cast<size_t>(63 - a));

  // sums[row * 9 + column]: the magnitudes at and below-right of a position, filled from a down
  // (everything past a is zero), so each position's sum excluding itself is three lookups.
  int sums[81];
  std::memset(sums, 0, sizeof(int) * static_cast<size_t>(kTables.clearTo[a]));
  if (a > 0) {
    uint32_t mags[72];
    NeighbourMags(n, a, mags);
    int64_t e = 0;
    const Tables& tb = kTables;
    for (int k = a; k >= 1; --k) {
      int* g = &sums[tb.grid[k]];
      int f = g[9] + g[1] - g[10];
      int l = BitLen(static_cast<uint32_t>(f));
      unsigned nat = static_cast<unsigned>(kZzToNat[k]);
      int r = static_cast<int>(nat / 8), col = static_cast<int>(nat % 8);
      int64_t pred;
      if (r >= 1 && col >= 1) {
        pred = Avg(m, mags, k);
      } else {
        pred = Bdr(m, n, k, r == 0);
        e = pred;
      }
      int p = BitLen(static_cast<uint64_t>(pred < 0 ? -pred : pred));
      int v = c->c[k];
      int nz = 1;
      if (k != a) nz = cd.Code(1122 + 18 * k + 6 * std::min(p, 2) + std::min(l, 5), v != 0);
      if (!nz) {
        if constexpr (!kEncoder) c->c[k] = 0;
        *g = f;
        continue;
      }
      uint32_t mag = static_cast<uint32_t>(v < 0 ? -v : v);
      int ge2 = cd.Code(2221 + 35 * k + 7 * std::min(p, 4) + std::min(l, 6), mag >= 2);
      if (!ge2) {
        mag = 1;
      } else {
        uint32_t w = mag - 2;
        int nb = BitLen(w);
        int gg = 9 * std::min(p, 8) + std::min(l, 8);
        int base = r == 0 ? 4461 + 9 * gg : (col == 0 ? 5281 + 9 * gg : 6101 + 9 * gg);
        nb = cd.Unary(nb, base, 8, kMaxAcUnary);
        int bitsBase = r == 0 ? 5177 + 13 * col : (col == 0 ? 5997 + 13 * r : 6830 + 13 * tb.bitsGroup[k]);
        mag = cd.Bits(w, nb, bitsBase) + 2;
      }
      int sc = SignContext(n, k, e);
      int neg = cd.Code(sc < 0 ? 0 : 6921 + 3 * sc + std::min(BitLen(mag) >> 1, 2), v < 0);
      if constexpr (!kEncoder) c->c[k] = static_cast<int16_t>(neg ? -static_cast<int>(mag) : static_cast<int>(mag));
      *g = f + std::abs(c->c[k]);
    }
  }
  // Every AC position is at or below-right of (0, 1) or (1, 0); (1, 1)'s quadrant is counted twice.
  int sum = sums[1] + sums[9] - sums[10];
  c->sum = sum;

  // DC residual against the prediction.
  int64_t pr = DcPrediction(m, n);
  int u = std::min(BitLen(static_cast<uint32_t>(sum)), 12);
  int64_t d = static_cast<int64_t>(c->c[0]) - pr;
  uint32_t ad = static_cast<uint32_t>(d < 0 ? -d : d);
  int nd = cd.Unary(BitLen(ad), 1 + 10 * u, 9, kMaxDcUnary);
  ad = cd.Bits(ad, nd, 131 + 14 * u);
  if (ad != 0) {
    int ctx = 313 + 4 * (pr > n.l->c[0]) + 2 * (pr > n.a->c[0]) + (pr < 0);
    int neg = cd.Code(ctx, d < 0);
    if constexpr (!kEncoder) c->c[0] = static_cast<int16_t>(neg ? pr - ad : pr + ad);
  } else if constexpr (!kEncoder) {
    c->c[0] = static_cast<int16_t>(pr);
  }
}

acModel* Make(const uint16_t* q, int width, _acState* coder) {
  if (coder == nullptr) return nullptr;
  auto* m = new (std::nothrow) acModel;
  Block* rows = new (std::nothrow) Block[2 * static_cast<size_t>(width)]();
  if (m == nullptr || rows == nullptr) {
    delete m;
    delete[] rows;
    delenc(coder);
    return nullptr;
  }
  setstate(coder, 0, kLogEqualState, 0);
  *m = acModel{coder, q, width, rows, rows, rows + width, -1, 0, {}};
  MakeInverses(m);
  return m;
}

void Free(acModel* m) {
  if (m == nullptr) return;
  delenc(m->coder);
  delete[] m->rows;
  delete m;
}

}  // namespace

acModel* EncodeInit(const uint16_t* q, int width, QvLogPutByte put, void* user) {
  return Make(q, width, createnc(put, user, kCoefContexts));
}
acModel* DecodeInit(const uint16_t* q, int width, QvLogGetByte get, void* user, QvLogByteWindow* window) {
  return Make(q, width, creatdec(get, user, kCoefContexts, window));
}
void EncodeSetup(acModel* m) { initenc(m->coder); }
void DecodeSetup(acModel* m) { initdec(m->coder); }

void EncodeBlock(acModel* m, const int16_t* coef) {
  Neighbours n = Advance(m);
  std::memcpy(m->cur[m->x].c, coef, sizeof(int16_t) * 64);
  CodeBlock<true, Coder<true>>(m, n, m->coder);
}

void DecodeBlock(acModel* m, int16_t* coef) {
  Neighbours n = Advance(m);
  CodeBlock<false, Coder<false>>(m, n, m->coder);
  std::memcpy(coef, m->cur[m->x].c, sizeof(int16_t) * 64);
}

void EncodeRecordRows(const acModel* proto, int firstRow, int rows, QvBlockAt at, const void* user,
                      std::vector<uint16_t>* out) {
  const int w = proto->width;
  std::vector<Block> rowBuf(2 * static_cast<size_t>(w));
  acModel m = *proto;
  m.coder = nullptr;
  m.rows = m.prev = rowBuf.data();
  m.cur = m.rows + w;
  // The row above the first one stands in the current row, as if it had just been coded: the first
  // Advance makes it the previous row. Its sums are those CodeBlock would have left.
  if (firstRow > 0)
    for (int x = 0; x < w; ++x) {
      Block& b = m.cur[x];
      std::memcpy(b.c, at(user, firstRow - 1, x), sizeof(int16_t) * 64);
      int sum = 0;
      for (int k = 1; k < 64; ++k) sum += std::abs(static_cast<int>(b.c[k]));
      b.sum = sum;
    }
  m.x = w - 1;
  m.y = firstRow - 1;
  for (int r = 0; r < rows; ++r)
    for (int x = 0; x < w; ++x) {
      Neighbours n = Advance(&m);
      std::memcpy(m.cur[m.x].c, at(user, firstRow + r, x), sizeof(int16_t) * 64);
      CodeBlock<true, Recorder>(&m, n, out);
    }
}

void EncodeReplay(acModel* m, const uint16_t* decisions, size_t n) {
  logsteps::LogSteps<true> steps(m->coder);
  for (size_t i = 0; i < n; ++i) steps.Encode(decisions[i] >> 1, decisions[i] & 1);
}

void EncodeFlush(acModel* m) { flushenc(m->coder); }
void DecodeFlush(acModel* m) { flushdec(m->coder); }
void EncodeTerm(acModel* m) { Free(m); }
void DecodeTerm(acModel* m) { Free(m); }
void EncodeEq(acModel* m, int bit) { encode(m->coder, 0, bit); }
int DecodeEq(acModel* m) { return decode(m->coder, 0); }

}  // namespace QvPipeLib
