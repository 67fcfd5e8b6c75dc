// The decision steps of the log coder (see QvLogCoder.h) as one inline class, so that the coefficient
// model's inner loop codes a decision without a call. A LogSteps object holds the interval position A,
// the run threshold T, the decoder's limit L and the current context in locals for as long as it lives
// (the model makes one per block) and puts them back into the coder state when it goes; the rarer
// steps (bytes in or out, state changes) stay out of line. QvLogCoder.cpp's entry points are these same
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

template <bool kEncoder>
class LogSteps {
 public:
  explicit LogSteps(_acState* st) : m_St(st), m_Ctx(st->ctx.data()), m_A(st->A), m_T(st->T), m_L(st->L), m_Cur(st->cur) {}
  ~LogSteps() { Save(); }
  LogSteps(const LogSteps&) = delete;
  LogSteps& operator=(const LogSteps&) = delete;

  void Save() {
    m_St->A = m_A;
    m_St->T = m_T;
    m_St->L = m_L;
    m_St->cur = m_Cur;
  }

  // Encoder: codes bit in context x.
  inline void Encode(int x, int bit) {
    _acContext* c = SwitchTo(x);
    m_A += c->a;
    if (bit == c->m) {
      if (m_A < m_T) return;
      RunComplete(c);
      return;
    }
    EncodeLps(c);
  }

  // Decoder: the bit in context x.
  inline int Decode(int x) {
    _acContext* c = SwitchTo(x);
    m_A += c->a;
    int mps = c->m;
    if (m_A < std::min(m_T, m_L)) return mps;
    return DecodeSlow(c, mps);
  }

  // Leaves the current context, saving its distance to the end of its run.
  void Leave() {
    if (m_Cur >= 0) m_Ctx[m_Cur].v = static_cast<uint16_t>(m_T - m_A);
    m_Cur = -1;
  }

  // --- Encoder output ---

  void EmitUntilBelowByte() {
    while (m_A >= kByte) EmitByte();
  }

  void PassOn(int count) {
    _acState* st = m_St;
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

  void AddWithCarry(uint32_t add) {
    _acState* st = m_St;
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

  // --- Decoder input ---

  int TakeRaw() {
    _acState* st = m_St;
    int b = st->get(st->user) & 0xFF;
    st->last2 = st->last1;
    st->last1 = b;
    return b;
  }

  void ComputeL() {
    uint32_t d = m_St->D;
    if (d < 4096) {
      m_L = 8192;
      return;
    }
    int n = kCharTable[(d >> 12) & 511];
    // n is 9 only for offsets no valid stream holds (at least 2^21); any fixed answer will do there.
    uint32_t mant = n <= 8 ? d >> (8 - n) : d << 1;
    m_L = 1024 * n - kLogTable[mant & 4095];
  }

  void TakeUntilBelowByte() {
    if (m_A < kByte) return;
    while (m_A >= kByte) TakeByte();
    ComputeL();
  }

  int& A() { return m_A; }
  int& T() { return m_T; }

 private:
  void EmitByte() {
    _acState* st = m_St;
    if (st->held >= kBatch + 3) PassOn(st->held - 3);
    st->out[st->held++] = static_cast<uint8_t>(st->C >> 24);
    if (st->held >= 2 && st->out[st->held - 1] == 0xFF && st->out[st->held - 2] == 0xFF) st->out[st->held++] = 0;
    st->C <<= 8;
    m_A -= kByte;
  }

  void TakeByte() {
    _acState* st = m_St;
    if (st->last1 == 0xFF && st->last2 == 0xFF) st->D += static_cast<uint32_t>(TakeRaw());
    st->D = (st->D << 8) + static_cast<uint32_t>(TakeRaw());
    m_A -= kByte;
  }

  void Normalize() {
    if constexpr (kEncoder)
      EmitUntilBelowByte();
    else
      TakeUntilBelowByte();
  }

  inline _acContext* SwitchTo(int x) {
    _acContext* c = m_Ctx + x;
    if (x == m_Cur) return c;
    if (m_Cur >= 0) m_Ctx[m_Cur].v = static_cast<uint16_t>(m_T - m_A);
    m_Cur = x;
    m_T = m_A + c->v;
    if (m_T >= 32768 && m_A >= kByte) [[unlikely]] {
      Normalize();
      m_T = m_A + c->v;
    }
    return c;
  }

  static void SetState(_acContext* c, int s) {
    c->s = static_cast<uint8_t>(s);
    c->a = kLogStateTable[s].a;
  }

  // An MPS run is complete: move the state up (further when the run had few LPS) and start a new run.
  [[gnu::noinline]] void RunComplete(_acContext* c) {
    int s = c->s, k = c->k;
    if (k <= 5 && s <= 46) {
      ++s;
      if (k <= 1) s += kLogStateTable[s].d;
      if (k == 0) s += kLogStateTable[s].d;
    }
    SetState(c, s);
    c->k = 0;
    m_T = m_A + kLogStateTable[s].c;
    if (m_T >= 32768 && m_A >= kByte) {
      Normalize();
      m_T = m_A + kLogStateTable[s].c;
    }
  }

  // After an LPS (A already advanced by the LPS cost): keep the run, or after 11 LPS move the state down.
  void AfterLps(_acContext* c, int remain) {
    if (c->k < 11) {
      m_T = m_A + std::max(remain, 0);
      return;
    }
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
    m_T = m_A + kLogStateTable[s].c;
  }

  [[gnu::noinline]] void EncodeLps(_acContext* c) {
    ++c->k;
    int remain = m_T - m_A;
    EmitUntilBelowByte();
    AddWithCarry(Width(m_A));
    m_A += kLogStateTable[c->s].b;
    AfterLps(c, remain);
  }

  [[gnu::noinline]] int DecodeSlow(_acContext* c, int mps) {
    if (m_L > m_A) {
      RunComplete(c);
      return mps;
    }
    int remain = m_T - m_A;
    TakeUntilBelowByte();
    if (m_L > m_A) {
      m_T = m_A + remain;
      if (remain <= 0) RunComplete(c);
      return mps;
    }
    ++c->k;
    m_St->D -= Width(m_A);
    ComputeL();
    m_A += kLogStateTable[c->s].b;
    AfterLps(c, remain);
    return 1 - mps;
  }

  _acState* m_St;
  _acContext* m_Ctx;
  int m_A, m_T, m_L;
  int m_Cur;
};

}  // namespace QvPipeLib::logsteps
