// The decision steps of the log coder (see QvLogCoder.h) as inline functions, so that the coefficient
// model's inner loop codes a decision without a call. QvLogCoder.cpp's entry points are these same steps.
#pragma once

#include <algorithm>
#include <cstring>

#include "QvPipeLib/LinkNodes/Jzip/QvLogCoder.h"
#include "QvPipeLib/LinkNodes/Jzip/QvLogTables.h"

namespace QvPipeLib::logsteps {

constexpr int kByte = 8192;
constexpr int kBatch = 256;

inline uint32_t Width(int a) { return static_cast<uint32_t>(kAlogTable[a & 1023]) << (7 - (a >> 10)); }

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

inline void Append(_acState* st, int byte) {
  st->out[st->held++] = static_cast<uint8_t>(byte);
  if (st->held >= 2 && st->out[st->held - 1] == 0xFF && st->out[st->held - 2] == 0xFF)
    st->out[st->held++] = 0;
}

inline void EmitByte(_acState* st) {
  if (st->held >= kBatch + 3) PassOn(st, st->held - 3);
  Append(st, static_cast<int>(st->C >> 24));
  st->C <<= 8;
  st->A -= kByte;
}

inline void EmitUntilBelowByte(_acState* st) {
  while (st->A >= kByte) EmitByte(st);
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

// --- Decoder input ---

inline int TakeRaw(_acState* st) {
  int b = st->get(st->user) & 0xFF;
  st->last2 = st->last1;
  st->last1 = b;
  return b;
}

inline void TakeByte(_acState* st) {
  if (st->last1 == 0xFF && st->last2 == 0xFF) st->D += static_cast<uint32_t>(TakeRaw(st));
  st->D = (st->D << 8) + static_cast<uint32_t>(TakeRaw(st));
  st->A -= kByte;
}

inline void ComputeL(_acState* st) {
  uint32_t d = st->D;
  if (d < 4096) {
    st->L = 8192;
    return;
  }
  int n = kCharTable[(d >> 12) & 511];
  // n is 9 only for offsets no valid stream holds (at least 2^21); any fixed answer will do there.
  uint32_t mant = n <= 8 ? d >> (8 - n) : d << 1;
  st->L = 1024 * n - kLogTable[mant & 4095];
}

inline void TakeUntilBelowByte(_acState* st) {
  if (st->A < kByte) return;
  while (st->A >= kByte) TakeByte(st);
  ComputeL(st);
}

// --- Both directions ---

template <bool kEncoder>
inline void Normalize(_acState* st) {
  if constexpr (kEncoder)
    EmitUntilBelowByte(st);
  else
    TakeUntilBelowByte(st);
}

template <bool kEncoder>
inline void SwitchTo(_acState* st, int x) {
  if (x == st->cur) return;
  if (st->cur >= 0) st->ctx[st->cur].v = static_cast<uint16_t>(st->T - st->A);
  st->cur = x;
  const _acContext& c = st->ctx[x];
  st->s = c.s;
  st->k = c.k;
  st->m = c.m;
  st->cost = kLogStateTable[st->s].a;
  st->T = st->A + c.v;
  if (st->T >= 32768 && st->A >= kByte) {
    Normalize<kEncoder>(st);
    st->T = st->A + c.v;
  }
}

inline void Store(_acState* st) {
  _acContext& c = st->ctx[st->cur];
  c.s = static_cast<uint8_t>(st->s);
  c.k = static_cast<uint8_t>(st->k);
  c.m = static_cast<uint8_t>(st->m);
}

// An MPS run is complete: move the state up (further when the run had few LPS) and start a new run.
template <bool kEncoder>
inline void RunComplete(_acState* st) {
  if (st->k <= 5 && st->s <= 46) {
    ++st->s;
    if (st->k <= 1) st->s += kLogStateTable[st->s].d;
    if (st->k == 0) st->s += kLogStateTable[st->s].d;
  }
  st->cost = kLogStateTable[st->s].a;
  st->k = 0;
  st->T = st->A + kLogStateTable[st->s].c;
  if (st->T >= 32768 && st->A >= kByte) {
    Normalize<kEncoder>(st);
    st->T = st->A + kLogStateTable[st->s].c;
  }
  Store(st);
}

// After an LPS (A already advanced by the LPS cost): keep the run, or after 11 LPS move the state down.
inline void AfterLps(_acState* st, int remain) {
  if (st->k < 11) {
    st->T = st->A + std::max(remain, 0);
    Store(st);
    return;
  }
  if (st->s <= 47) {
    int c = kLogStateTable[st->s].c;
    int next;
    if (remain < (c >> 1)) {
      next = st->s - (remain < (c >> 2) ? 1 : 2);
    } else {
      next = st->s - kLogStateTable[st->s].e;
      if (c - remain <= (c >> 2)) next -= kLogStateTable[next].e;
    }
    if (next <= 0) {
      st->m = 1 - st->m;
      st->s = -next;
    } else {
      st->s = next;
    }
  }
  st->cost = kLogStateTable[st->s].a;
  st->k = 0;
  st->T = st->A + kLogStateTable[st->s].c;
  Store(st);
}

inline void Encode(_acState* st, int context, int bit) {
  SwitchTo<true>(st, context);
  st->A += st->cost;
  if (bit == st->m) {
    if (st->A < st->T) return;
    RunComplete<true>(st);
    return;
  }
  ++st->k;
  int remain = st->T - st->A;
  EmitUntilBelowByte(st);
  AddWithCarry(st, Width(st->A));
  st->A += kLogStateTable[st->s].b;
  AfterLps(st, remain);
}

inline int Decode(_acState* st, int context) {
  SwitchTo<false>(st, context);
  st->A += st->cost;
  int mps = st->m;
  if (st->A < std::min(st->T, st->L)) return mps;
  if (st->L > st->A) {
    RunComplete<false>(st);
    return mps;
  }
  int remain = st->T - st->A;
  TakeUntilBelowByte(st);
  if (st->L > st->A) {
    st->T = st->A + remain;
    if (remain <= 0) RunComplete<false>(st);
    return mps;
  }
  ++st->k;
  st->D -= Width(st->A);
  ComputeL(st);
  st->A += kLogStateTable[st->s].b;
  AfterLps(st, remain);
  return 1 - mps;
}

}  // namespace QvPipeLib::logsteps
