// The decision steps of the log coder (see QvLogCoder.h) as one inline class, so that the coefficient
// model's inner loop codes a decision without a call. A LogSteps object holds the interval position A,
// the run threshold T, the decoder's limit L and the current context in locals for as long as it lives
// (the model makes one per block) and puts them back into the coder state when it goes; the rarer
// steps (bytes in or out, state changes) stay out of line, as functions of the coder state and a copy
// of those registers. QvLogCoder.cpp's entry points are these same
// steps.
#pragma once

#include <algorithm>
#include <cstring>

#include "QvPipeLib/LinkNodes/Jzip/QvLogCoder.h"
#include "QvPipeLib/LinkNodes/Jzip/QvLogTables.h"

namespace QvPipeLib::logsteps {

constexpr int kByte = 8192;
constexpr int kBatch = 256;

inline uint32_t Width(int a) { return static_cast<uint32_t>(kAlogTable[a & 1023]) << (7 - (a >> 10)); }

// The coder registers a LogSteps object keeps in locals. The out-of-line steps take a copy of them
// by pointer rather than the object itself: its address never escapes, so the registers stay in
// machine registers across the inline steps instead of going through memory at every decision.
struct Regs {
  int A, T, L, cur;
  uint32_t D;  // decoder only
};

// --- Encoder output ---

inline void PassOn(_acState* st, int count) {
  for (int i = 0; i < count; ++i) {
    if (st->skip > 0) {
      --st->skip;
      continue;
    }
    st->put(st->user, st->out[i]);
  }
  std::memmove(st->out, st->out + count, static_cast<size_t>(st->held - count));
  st->held -= count;
}

inline void AddWithCarry(_acState* st, uint32_t add) {
  uint32_t sum = st->C + add;
  bool carry = sum < st->C;
  st->C = sum;
  if (!carry || st->held == 0) return;
  uint8_t* b = st->out;
  int n = st->held;
  if (++b[n - 1] == 0) {
    // The last byte was 0xFF; the one before it cannot be, so the carry stops there.
    if (n >= 2) {
      ++b[n - 2];
      if (n >= 3 && b[n - 2] == 0xFF && b[n - 3] == 0xFF) st->out[st->held++] = 0;
    }
  } else if (b[n - 1] == 0xFF && n >= 2 && b[n - 2] == 0xFF) {
    st->out[st->held++] = 0;
  }
}

inline void EmitByte(_acState* st, Regs* r) {
  if (st->held >= kBatch + 3) PassOn(st, st->held - 3);
  st->out[st->held++] = static_cast<uint8_t>(st->C >> 24);
  if (st->held >= 2 && st->out[st->held - 1] == 0xFF && st->out[st->held - 2] == 0xFF) st->out[st->held++] = 0;
  st->C <<= 8;
  r->A -= kByte;
}

inline void EmitUntilBelowByte(_acState* st, Regs* r) {
  while (r->A >= kByte) EmitByte(st, r);
}

// --- Decoder input ---

inline int TakeRaw(_acState* st) {
  QvLogByteWindow* w = st->window;
  int b = w != nullptr && w->pos != w->end ? *w->pos++ : st->get(st->user) & 0xFF;
  st->last2 = st->last1;
  st->last1 = b;
  return b;
}

// L, the log position at which code offset d would be an LPS.
inline int LimitOf(uint32_t d) {
  if (d < 4096) return 8192;
  int n = kCharTable[(d >> 12) & 511];
  // n is 9 only for offsets no valid stream holds (at least 2^21); any fixed answer will do there.
  uint32_t mant = n <= 8 ? d >> (8 - n) : d << 1;
  return 1024 * n - kLogTable[mant & 4095];
}

inline void ComputeL(Regs* r) { r->L = LimitOf(r->D); }

inline void TakeByte(_acState* st, Regs* r) {
  if (st->last1 == 0xFF && st->last2 == 0xFF) r->D += static_cast<uint32_t>(TakeRaw(st));
  r->D = (r->D << 8) + static_cast<uint32_t>(TakeRaw(st));
  r->A -= kByte;
}

inline void TakeUntilBelowByte(_acState* st, Regs* r) {
  if (r->A < kByte) return;
  while (r->A >= kByte) TakeByte(st, r);
  ComputeL(r);
}

// --- State changes ---

template <bool kEncoder>
inline void Normalize(_acState* st, Regs* r) {
  if constexpr (kEncoder)
    EmitUntilBelowByte(st, r);
  else
    TakeUntilBelowByte(st, r);
}

template <bool kEncoder>
[[gnu::noinline]] void NormalizeOutOfLine(_acState* st, Regs* r) {
  Normalize<kEncoder>(st, r);
}

inline void SetState(_acContext* c, int s) {
  c->s = static_cast<uint8_t>(s);
  c->a = kLogStateTable[s].a;
}

// An MPS run is complete: move the state up (further when the run had few LPS) and start a new run.
template <bool kEncoder>
[[gnu::noinline]] void RunComplete(_acState* st, _acContext* c, Regs* r) {
  int s = c->s, k = c->k;
  if (k <= 5 && s <= 46) {
    ++s;
    if (k <= 1) s += kLogStateTable[s].d;
    if (k == 0) s += kLogStateTable[s].d;
  }
  SetState(c, s);
  c->k = 0;
  r->T = r->A + kLogStateTable[s].c;
  if (r->T >= 32768 && r->A >= kByte) {
    Normalize<kEncoder>(st, r);
    r->T = r->A + kLogStateTable[s].c;
  }
}

// After the 11th LPS of a run (A already advanced by the LPS cost): move the state down, flipping the
// MPS at the bottom.
[[gnu::noinline]] inline void LpsStateDown(_acContext* c, int remain, Regs* r) {
  int s = c->s;
  if (s <= 47) {
    int w = kLogStateTable[s].c;
    int next;
    if (remain < (w >> 1)) {
      next = s - (remain < (w >> 2) ? 1 : 2);
    } else {
      next = s - kLogStateTable[s].e;
      if (w - remain <= (w >> 2)) next -= kLogStateTable[next].e;
    }
    if (next <= 0) {
      c->m = static_cast<uint8_t>(1 - c->m);
      s = -next;
    } else {
      s = next;
    }
  }
  SetState(c, s);
  c->k = 0;
  r->T = r->A + kLogStateTable[s].c;
}

// After an LPS (A already advanced by the LPS cost): keep the run, or after 11 LPS move the state down.
inline void AfterLps(_acContext* c, int remain, Regs* r) {
  if (c->k < 11) {
    r->T = r->A + std::max(remain, 0);
    return;
  }
  LpsStateDown(c, remain, r);
}

[[gnu::noinline]] inline void EncodeLps(_acState* st, _acContext* c, Regs* r) {
  ++c->k;
  int remain = r->T - r->A;
  EmitUntilBelowByte(st, r);
  AddWithCarry(st, Width(r->A));
  r->A += kLogStateTable[c->s].b;
  AfterLps(c, remain, r);
}

// A reached T or L: a run completed, bytes are due, or an LPS.
[[gnu::noinline]] inline int DecodeSlow(_acState* st, _acContext* c, int mps, Regs* r) {
  if (r->L > r->A) {
    RunComplete<false>(st, c, r);
    return mps;
  }
  int remain = r->T - r->A;
  TakeUntilBelowByte(st, r);
  if (r->L > r->A) {
    r->T = r->A + remain;
    if (remain <= 0) RunComplete<false>(st, c, r);
    return mps;
  }
  ++c->k;
  r->D -= Width(r->A);
  ComputeL(r);
  r->A += kLogStateTable[c->s].b;
  AfterLps(c, remain, r);
  return 1 - mps;
}

template <bool kEncoder>
class LogSteps {
 public:
  explicit LogSteps(_acState* st)
      : m_St(st), m_Ctx(st->ctx.data()), m_A(st->A), m_T(st->T), m_L(st->L), m_Cur(st->cur), m_D(st->D) {}
  ~LogSteps() { Save(); }
  LogSteps(const LogSteps&) = delete;
  LogSteps& operator=(const LogSteps&) = delete;

  void Save() {
    m_St->A = m_A;
    m_St->T = m_T;
    m_St->L = m_L;
    m_St->cur = m_Cur;
    m_St->D = m_D;
  }

  // Encoder: codes bit in context x.
  inline void Encode(int x, int bit) {
    _acContext* c = SwitchTo(x);
    m_A += c->a;
    if (bit == c->m) {
      if (m_A < m_T) return;
      OutOfLine([&](Regs* r) { RunComplete<true>(m_St, c, r); });
      return;
    }
    OutOfLine([&](Regs* r) { EncodeLps(m_St, c, r); });
  }

  // Decoder: the bit in context x.
  inline int Decode(int x) {
    _acContext* c = SwitchTo(x);
    m_A += c->a;
    int mps = c->m;
    if (m_A < std::min(m_T, m_L)) return mps;
    if (m_A >= m_L && m_A < kByte) {
      // An LPS with no byte to take, the common case of DecodeSlow.
      int remain = m_T - m_A;
      ++c->k;
      m_D -= Width(m_A);
      m_L = LimitOf(m_D);
      m_A += kLogStateTable[c->s].b;
      if (c->k < 11)
        m_T = m_A + std::max(remain, 0);
      else
        OutOfLine([&](Regs* r) { LpsStateDown(c, remain, r); });
      return 1 - mps;
    }
    int bit;
    OutOfLine([&](Regs* r) { bit = DecodeSlow(m_St, c, mps, r); });
    return bit;
  }

  // Leaves the current context, saving its distance to the end of its run.
  void Leave() {
    if (m_Cur >= 0) m_Ctx[m_Cur].v = static_cast<uint16_t>(m_T - m_A);
    m_Cur = -1;
  }

  void EmitUntilBelowByte() {
    OutOfLine([&](Regs* r) { logsteps::EmitUntilBelowByte(m_St, r); });
  }
  void PassOn(int count) { logsteps::PassOn(m_St, count); }
  int TakeRaw() { return logsteps::TakeRaw(m_St); }
  void ComputeL() { m_L = LimitOf(m_D); }
  uint32_t& D() { return m_D; }
  void TakeUntilBelowByte() {
    OutOfLine([&](Regs* r) { logsteps::TakeUntilBelowByte(m_St, r); });
  }

  int& A() { return m_A; }
  int& T() { return m_T; }

 private:
  // Runs f on a copy of the registers and takes them back, field by field, so that the members
  // themselves never have their address taken.
  template <class F>
  inline void OutOfLine(F f) {
    Regs r{m_A, m_T, m_L, m_Cur, m_D};
    f(&r);
    m_A = r.A;
    m_T = r.T;
    m_L = r.L;
    m_Cur = r.cur;
    m_D = r.D;
  }

  inline _acContext* SwitchTo(int x) {
    _acContext* c = m_Ctx + x;
    if (x == m_Cur) return c;
    if (m_Cur >= 0) m_Ctx[m_Cur].v = static_cast<uint16_t>(m_T - m_A);
    m_Cur = x;
    m_T = m_A + c->v;
    if (m_T >= 32768 && m_A >= kByte) [[unlikely]] {
      OutOfLine([&](Regs* r) { NormalizeOutOfLine<kEncoder>(m_St, r); });
      m_T = m_A + c->v;
    }
    return c;
  }

  _acState* m_St;
  _acContext* m_Ctx;
  int m_A, m_T, m_L, m_Cur;
  uint32_t m_D;
};

}  // namespace QvPipeLib::logsteps
